#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace pebblix {

// The player's wallet and settings: coins, the four link-game props, volumes, the piggy bank, the
// best stars per link level and today's free-coin claims. Constructed once at start-up, which loads
// everything; all state is static. Values are written through the preference cache except the star
// map, which goes straight to the store.
class MyData {
  public:
    static constexpr int CONTINUE_COIN = 150;     // price of one continue
    static constexpr int GoldenPigMax2 = 600;     // coins shown for a full piggy bank
    static constexpr int GoldenPigBoxMax2 = 750;  // counter value of a full piggy bank
    static constexpr int PropPrice = 150;         // a bomb, reshuffle or hint bought with coins
    static constexpr int ImgPropPrice = 55;       // a picture change bought with coins

    // Loads the saved values (see Load).
    MyData();

    static inline int Coin_ = 0;
    static inline int Sound_ = 50;  // percent
    static inline int Music_ = 40;  // percent
    static inline int Bom_Num = 1;
    static inline int Refash_Num = 1;
    static inline int Tip_Num = 1;
    static inline int Img_Num = 1;
    static inline int _box = 0;
    static inline int LookAdsNum_ = 0;  // memory only
    static inline int FreeCoinsTime_ = 0;
    static inline std::map<uint16_t, uint8_t> StarLv_;

    // Reads every value from the preferences and stores the values in force back, so that the first
    // flush writes them. Also applies both volumes.
    static void Load();

    static int CoinNum() { return Coin_; }
    static void SetCoinNum(int v);
    static int CurBox() { return _box; }
    static void SetCurBox(int v);

    // Adds `num` (negative to spend) and refreshes the coin displays. No lower bound: callers check.
    static void SetCoin(int num);

    // A reward: coins and props given together.
    struct Grant {
        int coins = 0, bombs = 0, reshuffles = 0, hints = 0, tiles = 0;
    };
    // Gives `g` and writes it to disk at once, all of it in one transaction: a kill a moment later
    // leaves the whole grant or, before this call, none of it. The props count at once; the coins
    // are on their way (a coin flight) and join the balance the player sees with Land(g.coins).
    static void Give(const Grant& g);
    // The coins of a Give arrive: the balance and its displays show them (they are on disk already).
    static void Land(int coins);
    // Coins given but not yet landed: counted in the saved balance, not in CoinNum().
    static int Flying() { return Flying_; }
    // Writes every changed value to disk now (after a grant made of several changes).
    static void SaveNow();
    static void SetBom(int v);
    static void SetRefash(int v);
    static void SetTip(int v);
    static void SetImg(int v);
    // Use one prop, or buy it with coins when none is left; false when neither is possible.
    static bool Bom();
    static bool Refash();
    static bool OnTip();
    static bool ChangeImg();
    static bool Unlock(int num);
    static bool LookAdsBorn(int count);
    static void AddTaskReward(int coin);

    // Store the current volume and apply it.
    static void SetSound();
    static void SetMusic();
    // The toolkit's sound player takes the effect volume (0..1) through this; set at once with the
    // value in force when the data is already loaded.
    static void BindSoundVolume(std::function<void(float)> apply);

    static int GetStar(int temp);
    // Records `temp` stars for `level`; returns the stars gained over the old best.
    static int OverGame(int temp, int level);
    // The stars the last OverGame added to the total (0 when it was no better), so that a result
    // shown after the record knows the total before it.
    static inline int LastStarGain_ = 0;
    static int GetSumStar();

    static bool CanShowFreeCoin();
    static void AddFreeCoin();

    static int BoxShow();
    static int Bfb(int v);
    static void AddBox();
    static void SetLookAdsNum();
    static void ClearLookAdsNum();

    // Local date as year, month and day run together without padding: 15 January 2024 → "2024115".
    static std::string TimeYMD();
    // The same day as yyyymmdd, never ambiguous: the key of the day's free-coin claims.
    static std::string PaddedYMD();

  private:
    static void SaveProps();
    static void SaveStars();
    static bool UseProp(int& count, int price);
    static void RefreshFreeCoinDay();

    static inline std::function<void(float)> applySound_;
    static inline std::string freeCoinDay_;  // the date whose claims FreeCoinsTime_ counts
    static inline bool loaded_ = false;
    static inline int Flying_ = 0;
};

}  // namespace pebblix
