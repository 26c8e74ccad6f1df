#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pebblix::engine {
class KeyValueStore;
}

namespace pebblix::sdk {

// One row of a leaderboard.
struct ScoreEntry {
    std::string userId;
    int rank = 0;  // 1 = top
    int64_t value = 0;
};

// One page of a leaderboard: its rows best first, the player's own row wherever it is, and the token
// of the page above (empty at the top).
struct ScorePage {
    static constexpr int kValid = 1;
    int status = kValid;
    std::vector<ScoreEntry> entries;
    std::optional<ScoreEntry> own;
    std::string prevToken;
};

struct PlayerProfile {
    std::string id, name, image;
};

// Another player of the local board, with a value per leaderboard id.
struct SeedPlayer {
    std::string id, name;
    std::map<std::string, int64_t> scores;
};

struct LocalGameServicesConfig {
    bool signInEnabled = true;  // false: every sign-in fails, for the signed-out paths
    std::string playerId = "local-player";
    std::string playerName = "You";
    std::vector<SeedPlayer> seeds;
};

// The phone's game-services account on the desktop: a signed-in player, leaderboards and achievements
// kept in the game's key-value store, with seeded neighbours so that a board is not empty. Answers
// arrive later through `later` (a delayed call of the app), as the real services' would.
class LocalGameServices {
  public:
    enum class Start { TopScores = 1, PlayerCentered = 2 };
    using Later = std::function<void(double seconds, std::function<void()>)>;
    static constexpr double kAnswerDelay = 0.2;

    LocalGameServices(engine::KeyValueStore& store, LocalGameServicesConfig config, Later later);
    ~LocalGameServices();

    void SignIn(bool interactive, std::function<void(bool)> done);
    void SignOut();
    bool SignedIn() const;
    const std::string& PlayerId() const { return config_.playerId; }
    const std::string& PlayerName() const { return config_.playerName; }

    // Keeps the better of the stored and the reported value; nothing while signed out.
    void ReportScore(const std::string& board, int64_t value);
    // `rows` rows of `board`, from the top or around the player; none for an unknown board.
    void LoadScores(const std::string& board, Start start, int rows,
                    std::function<void(std::optional<ScorePage>)> done);
    // The `rows` rows above the page that gave `token`.
    void LoadMore(const std::string& token, int rows, std::function<void(std::optional<ScorePage>)> done);
    void LoadUsers(const std::vector<std::string>& ids, std::function<void(std::vector<PlayerProfile>)> done);

    void SetAchievement(const std::string& id, int percent);
    void IncrementAchievement(const std::string& id, int steps);
    int AchievementProgress(const std::string& id) const;

    // The services' own screens; the game draws them.
    std::function<void()> onShowLeaderboards, onShowAchievements;
    void ShowLeaderboards();
    void ShowAchievements();

    // Every row of a board, best first (ties by id), the player's stored best among them.
    std::vector<ScoreEntry> Board(const std::string& board) const;

  private:
    std::optional<ScorePage> Page(const std::string& board, int begin, int end) const;
    void Answer(std::function<void()> fn);

    engine::KeyValueStore& store_;
    LocalGameServicesConfig config_;
    Later later_;
    bool signedIn_ = false;
    std::shared_ptr<char> alive_ = std::make_shared<char>(0);
};

}  // namespace pebblix::sdk
