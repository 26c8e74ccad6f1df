#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/IMgr.h"
#include "core/LifeGuard.h"
#include "core/MessagerBase.h"
#include "platform/UserSDK.h"

namespace pebblix {

// The live comparison of the block game's best score with the players around it on the leaderboard:
// a tip each time the best passes the next better player, and the rank line of the game-over window.
class PhbRealTime {
  public:
    static constexpr int kMoreRows = 25;

    PhbRealTime();
    ~PhbRealTime();

    // Signs in silently and loads the page around the player of board `id`.
    void Begin(const std::string& id);
    // A page arrived (null: none).
    void LoadScore(const PhbPage* page);
    void UpdateScore(int64_t v);
    // The page above, once every target on this one has been passed.
    void Refash();
    int64_t PreScore() const;
    int64_t Rank() const;
    int64_t MyRank() const;

    std::optional<PhbPage> leaderboard;
    std::vector<PhbEntry> Scores_;
    std::optional<PhbEntry> myScore;
    int SuperIndex_ = -1;
    int64_t myCurScore = 0;
    std::string URL_;
    // Shows the short tip of a passed rank (the tip window unless a test listens).
    std::function<void(int rank)> onBeyond;

  private:
    PhbPageCb LoadScore_;  // the page callback of the current start
    std::shared_ptr<int> generation_ = std::make_shared<int>(0);
};

// One row of a downloaded leaderboard.
class IPhbUserData {
  public:
    virtual ~IPhbUserData() = default;
};
class BigDataPhbUser final : public IPhbUserData {
  public:
    std::string UserID_, Name_, Icon_;
    int Rank_ = 0;
    int64_t Score_ = 0;
};

// One data set of a board (top scores of a period), requested every minute while requests are on.
class PhbData {
  public:
    static constexpr int kPeriodMs = 60000;
    using Consumer =
        std::function<bool(PHB_TIME_SPAN, const BigDataPhbUser*, const std::vector<BigDataPhbUser>&)>;
    PhbData(std::string id, PHB_START start, PHB_TIME_SPAN span)
        : PHBID_(std::move(id)), StartType_(start), TimeSpanType_(span) {}
    virtual ~PhbData() = default;
    void Update(int tick);
    void RequestNow();
    void ResetTime() { Time_ = kPeriodMs; }
    virtual void Request() = 0;

    std::string PHBID_;
    PHB_START StartType_;
    PHB_TIME_SPAN TimeSpanType_;
    std::optional<BigDataPhbUser> MyData_;
    std::vector<BigDataPhbUser> Datas_;
    Consumer Cb_;
    int Time_ = 0;
};

class ArcadePhbData final : public PhbData {
  public:
    using PhbData::PhbData;
    void Request() override;
    std::vector<std::string> UserIds_;

  private:
    void Fill(const PhbPage& page);
    LifeGuard life_;
};

class PhbDataGroup {
  public:
    explicit PhbDataGroup(std::string id);
    void Update(int tick);
    void ReportScore(int64_t value);
    std::string URL_;
    std::vector<std::unique_ptr<PhbData>> Datas_;
};

class PhbDataMgr {
  public:
    explicit PhbDataMgr(const std::vector<std::string>& ids);
    // The periodic download is off.
    static constexpr bool CloseRequest_ = true;
    void Update(int tick);
    void ReportScore(const std::string& id, int64_t value);
    std::map<std::string, std::unique_ptr<PhbDataGroup>> PhbGroups_;
};

class PhbWnd;

// Leaderboards: the score reports, the live comparison of the block game and the rank answers of its
// game-over window, and the leaderboard screens.
class PhbMrg : public MessagerBase, public IMgr, public ITime {
  public:
    static constexpr int kRank1 = 1;
    // The block game's board id (configuration).
    static inline std::string BlocksBoard;

    PhbMrg();
    ~PhbMrg() override;
    void InitMgr() override;
    void OnUpdate(int tick) override;

    PhbRealTime* RealTime() const { return PhbRealTime_.get(); }
    PhbDataMgr* DataMgr() const { return DataMgr_.get(); }

    // The handlers, also called directly by tests.
    void BeginRealTimeScore(const std::string& id);
    void OnCompareScore(int64_t v);
    int64_t GetRank() const { return PhbRealTime_ ? PhbRealTime_->Rank() : 0; }
    int64_t GetMyRank() const { return PhbRealTime_ ? PhbRealTime_->MyRank() : 0; }
    int64_t GetPreScore() const { return PhbRealTime_ ? PhbRealTime_->PreScore() : 0; }
    void OnRefash();
    static void OpenPhb();
    static void OpenSourcePhb();

  private:
    std::unique_ptr<PhbDataMgr> DataMgr_;
    std::unique_ptr<PhbRealTime> PhbRealTime_;
};

}  // namespace pebblix
