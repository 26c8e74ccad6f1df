#pragma once
#include <span>
#include <string_view>

#include "data/Localization.h"

namespace pebblix {

// One built-in text in all ten languages. The texts live in "cfg/LgeLib.json" (one entry per text, named
// like the field, with one member per language code), read on first use; this only names the entry.
struct LgeText {
    std::string_view key;

    // The text in language `code`; English for a code outside the ten.
    std::string_view operator[](std::string_view code) const { return At(LanguageIndexOf(code)); }
    // The text in the language of index 0-9; English for any other index, and for a language the file
    // lacks; the key itself when the file has no English either (or no file could be read).
    std::string_view At(int index) const;
    // The text in the current language.
    std::string_view Current() const { return (*this)[CurrentLanguage()]; }
};

// Language code → index 0-9, as the settings window needs it to pick a flag.
struct LgeIndexTable {
    // 0 (English) for a code outside the ten, so a bad code still picks a valid flag.
    int operator[](std::string_view code) const {
        const int i = LanguageIndexOf(code);
        return i < 0 ? 0 : i;
    }
};

// The game's built-in texts. {0}, {1}, {2} are placeholders for FormatText; \n is a line break.
struct LgeLib {
    LgeLib() = delete;

    static constexpr std::string_view kPath = "cfg/LgeLib.json";

    static constexpr LgeText ScoreContext{"ScoreContext"};
    static constexpr LgeText ScoreDesc{"ScoreDesc"};
    static constexpr LgeText SoundOff{"SoundOff"};
    static constexpr LgeText Matching{"Matching"};
    static constexpr LgeText MATCHING_SUCCESS{"MATCHING_SUCCESS"};
    static constexpr LgeText Free{"Free"};
    static constexpr LgeText Use{"Use"};
    static constexpr LgeText SaveUnavailable{"SaveUnavailable"};
    static constexpr LgeText Inuse{"Inuse"};
    static constexpr LgeText Lv{"Lv"};
    static constexpr LgeText LEVEL{"LEVEL"};
    static constexpr LgeText HomeName{"HomeName"};
    static constexpr LgeText Replay{"Replay"};
    static constexpr LgeText feedback{"feedback"};
    static constexpr LgeText email{"email"};
    static constexpr LgeText Share{"Share"};
    static constexpr LgeText beyond{"beyond"};
    static constexpr LgeText shareContent{"shareContent"};
    static constexpr LgeText UpScore{"UpScore"};
    static constexpr LgeText PHB{"PHB"};
    static constexpr LgeText Rank{"Rank"};
    static constexpr LgeText Player{"Player"};
    static constexpr LgeText Entry{"Entry"};
    static constexpr LgeText LevelUp{"LevelUp"};
    static constexpr LgeText SUCCESS{"SUCCESS"};
    static constexpr LgeText TIPS{"TIPS"};
    static constexpr LgeText PlaysNow{"PlaysNow"};
    static constexpr LgeText PlayNow{"PlayNow"};
    static constexpr LgeText Play2{"Play2"};
    static constexpr LgeText Claim{"Claim"};
    static constexpr LgeText Limit{"Limit"};
    static constexpr LgeText Task{"Task"};
    // Each language's own name, for the language picker.
    static constexpr LgeText Lge{"Lge"};
    static constexpr LgeIndexTable LgeIndex{};
    static constexpr LgeText Novice{"Novice"};
    static constexpr LgeText Simple{"Simple"};
    static constexpr LgeText Normal{"Normal"};
    static constexpr LgeText Medium{"Medium"};
    static constexpr LgeText Advanced{"Advanced"};
    static constexpr LgeText Expert{"Expert"};
    static constexpr LgeText Master{"Master"};
    static constexpr LgeText Crazy{"Crazy"};
    static constexpr LgeText Invincible{"Invincible"};
    static constexpr LgeText special{"special"};
    static constexpr LgeText NotOpen{"NotOpen"};
    static constexpr LgeText CLASSICS{"CLASSICS"};
    static constexpr LgeText JIGSAW{"JIGSAW"};
    static constexpr LgeText ToolsModel{"ToolsModel"};
    static constexpr LgeText Score{"Score"};
    static constexpr LgeText Score2{"Score2"};
    static constexpr LgeText Best{"Best"};
    static constexpr LgeText Best2{"Best2"};
    static constexpr LgeText Please{"Please"};
    static constexpr LgeText MoveBlock{"MoveBlock"};
    static constexpr LgeText ClickBom{"ClickBom"};
    static constexpr LgeText EmailError{"EmailError"};
    static constexpr LgeText UnlockTips{"UnlockTips"};
    static constexpr LgeText UnlockDesc{"UnlockDesc"};
    static constexpr LgeText UnlockDescAds{"UnlockDescAds"};
    static constexpr LgeText YinDaoTip3{"YinDaoTip3"};
    static constexpr LgeText YinDaoTip{"YinDaoTip"};
    static constexpr LgeText YOUWIN{"YOUWIN"};
    static constexpr LgeText YOU_CLOSE{"YOU_CLOSE"};
    static constexpr LgeText NextCoin{"NextCoin"};
    static constexpr LgeText Next{"Next"};
    static constexpr LgeText ReStar{"ReStar"};
    static constexpr LgeText AddTime{"AddTime"};
    static constexpr LgeText AddBomTime{"AddBomTime"};
    static constexpr LgeText TipLink{"TipLink"};
    static constexpr LgeText Last{"Last"};
    static constexpr LgeText LookAds{"LookAds"};
    static constexpr LgeText BlockPuzzle{"BlockPuzzle"};
    static constexpr LgeText NewGame{"NewGame"};
    static constexpr LgeText NewGame2{"NewGame2"};
    static constexpr LgeText Badger{"Badger"};
    static constexpr LgeText BadgerDesc{"BadgerDesc"};

    struct Field {
        std::string_view name;
        const LgeText* text;
    };
    // The 73 texts (all fields but Lge and LgeIndex) in declaration order.
    static std::span<const Field> Texts();

    // The texts come from kPath through the running app's resources the first time one is asked for
    // (without an app nothing is read and the keys stand in). A file that is missing or not JSON is
    // one error; an entry the game does not have, or a text it lacks, one warning.
    // Load reads `json` instead, as if it were the file `source`; Reset forgets what was read.
    static void Load(std::string_view json, std::string_view source = kPath);
    static void Reset();
};

}  // namespace pebblix
