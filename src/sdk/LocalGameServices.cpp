/*
 * Keeps a local player's scores and achievements in the key-value store and reports results
 * through callbacks. Loads do their work at the time of the call: the page is cut from a freshly
 * sorted Board, and Answer then delivers the finished copy. Scores and achievements are written
 * only while signedIn_ is set, which happens when a successful SignIn answers, not when it is
 * called. Ranks are never stored, since Board numbers the rows each time.
 */
#include "sdk/LocalGameServices.h"

#include <algorithm>
#include <charconv>

#include "engine/log.h"
#include "engine/store.h"

namespace pebblix::sdk {

namespace {
constexpr const char* kSignedInKey = "gs.signedIn";

std::string ScoreKey(const std::string& board) {
    return "gs.score." + board;
}
std::string AchievementKey(const std::string& id) {
    return "gs.achievement." + id;
}

// The whole text has to be a number in range: "", "12a" and an overflowing value all give nullopt.
std::optional<int64_t> ParseLong(std::string_view s) {
    int64_t v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
    return v;
}
}  // namespace

LocalGameServices::LocalGameServices(engine::KeyValueStore& store, LocalGameServicesConfig config,
                                     Later later)
    : store_(store), config_(std::move(config)), later_(std::move(later)) {}

LocalGameServices::~LocalGameServices() = default;

void LocalGameServices::Answer(std::function<void()> fn) {
    // alive_ goes away with this object, so an answer that comes due after its destruction is
    // dropped instead of using a dead `this`. The weak pointer does not prolong the life of
    // alive_.
    std::weak_ptr<char> alive = alive_;
    auto run = [alive, fn = std::move(fn)] {
        if (!alive.expired()) fn();
    };
    // Without `later_` the callback runs before the calling method returns.
    if (later_)
        later_(kAnswerDelay, std::move(run));
    else
        run();
}

void LocalGameServices::SignIn(bool interactive, std::function<void(bool)> done) {
    // A silent sign-in only restores a player who signed in before (or who never signed out).
    const bool ok = config_.signInEnabled && (interactive || store_.GetInt(kSignedInKey, 1) == 1);
    // The stored flag changes at once, signedIn_ only with the answer. A score reported in between
    // by a signed-out player is dropped.
    if (ok) store_.SetInt(kSignedInKey, 1);
    Answer([this, done = std::move(done), ok] {
        if (ok) signedIn_ = true;
        if (done) done(ok);
    });
}

void LocalGameServices::SignOut() {
    signedIn_ = false;
    store_.SetInt(kSignedInKey, 0);
}

bool LocalGameServices::SignedIn() const {
    return signedIn_;
}

void LocalGameServices::ReportScore(const std::string& board, int64_t value) {
    if (!signedIn_ || board.empty()) return;
    // A missing or unreadable stored score counts as none, so the first report is kept even when
    // it is negative. Text holds the full 64-bit range.
    const auto old = ParseLong(store_.GetString(ScoreKey(board)));
    if (old && *old >= value) return;
    store_.SetString(ScoreKey(board), std::to_string(value));
}

// Seeds that carry the player's own id are left out, so the player has at most one row, taken from
// the store.
std::vector<ScoreEntry> LocalGameServices::Board(const std::string& board) const {
    std::vector<ScoreEntry> rows;
    for (const SeedPlayer& p : config_.seeds)
        if (auto it = p.scores.find(board); it != p.scores.end() && p.id != config_.playerId)
            rows.push_back({p.id, 0, it->second});
    if (const auto own = ParseLong(store_.GetString(ScoreKey(board))))
        rows.push_back({config_.playerId, 0, *own});
    std::stable_sort(rows.begin(), rows.end(), [](const ScoreEntry& a, const ScoreEntry& b) {
        return a.value != b.value ? a.value > b.value : a.userId < b.userId;
    });
    // Ranks follow position, so equal values still get different ranks: two rows of 500 at the top
    // are 1 and 2.
    for (size_t i = 0; i < rows.size(); ++i) rows[i].rank = static_cast<int>(i) + 1;
    return rows;
}

// Takes a zero-based range without its end. `begin` is clamped first because it is the lower bound
// for `end`.
std::optional<ScorePage> LocalGameServices::Page(const std::string& board, int begin, int end) const {
    const std::vector<ScoreEntry> rows = Board(board);
    ScorePage page;
    begin = std::clamp(begin, 0, static_cast<int>(rows.size()));
    end = std::clamp(end, begin, static_cast<int>(rows.size()));
    page.entries.assign(rows.begin() + begin, rows.begin() + end);
    for (const ScoreEntry& e : rows)
        if (e.userId == config_.playerId) page.own = e;
    // The token names the board and the first row of this page, which is where the page above has
    // to stop.
    if (begin > 0) page.prevToken = board + "\n" + std::to_string(begin);
    return page;
}

void LocalGameServices::LoadScores(const std::string& board, Start start, int rows,
                                   std::function<void(std::optional<ScorePage>)> done) {
    std::optional<ScorePage> page;
    // An empty name or a row count below 1 answers nullopt; a board without scores answers a page
    // with no rows.
    if (!board.empty() && rows > 0) {
        const std::vector<ScoreEntry> all = Board(board);
        const int n = static_cast<int>(all.size());
        int begin = 0;
        // Puts the player in the middle, but keeps the page full at the bottom. With 20 rows and
        // pages of 5, index 10 starts at 8, index 19 at 15 instead of 17, and index 1 at 0. A
        // player without a score gets the top.
        if (start == Start::PlayerCentered)
            for (int i = 0; i < n; ++i)
                if (all[i].userId == config_.playerId) begin = std::max(0, std::min(i - rows / 2, n - rows));
        page = Page(board, begin, begin + rows);
    } else {
        engine::Log::Warn("game services: a page of no leaderboard asked for");
    }
    Answer([done = std::move(done), page = std::move(page)] {
        if (done) done(page);
    });
}

void LocalGameServices::LoadMore(const std::string& token, int rows,
                                 std::function<void(std::optional<ScorePage>)> done) {
    std::optional<ScorePage> page;
    // Cut at the last line break, so a board name may contain one itself.
    const size_t cut = token.rfind('\n');
    const auto end =
        cut == std::string::npos ? std::nullopt : ParseLong(std::string_view(token).substr(cut + 1));
    if (end && *end > 0 && rows > 0) {
        // Limited before the cast to int. Token "b\n8" with 5 rows gives rows 3 to 7 and the token
        // "b\n3"; the next page is rows 0 to 2 and has no token.
        const int e = static_cast<int>(std::min<int64_t>(*end, 1 << 30));
        page = Page(token.substr(0, cut), std::max(0, e - rows), e);
    } else {
        engine::Log::Warn("game services: a page token that names no page");
    }
    Answer([done = std::move(done), page = std::move(page)] {
        if (done) done(page);
    });
}

// Profiles come in the order of `ids`. Unknown ids are skipped, so the result can be shorter than
// the request.
void LocalGameServices::LoadUsers(const std::vector<std::string>& ids,
                                  std::function<void(std::vector<PlayerProfile>)> done) {
    std::vector<PlayerProfile> found;
    for (const std::string& id : ids) {
        if (id == config_.playerId) found.push_back({id, config_.playerName, ""});
        for (const SeedPlayer& p : config_.seeds)
            if (p.id == id && id != config_.playerId) found.push_back({id, p.name, ""});
    }
    Answer([done = std::move(done), found = std::move(found)] {
        if (done) done(found);
    });
}

void LocalGameServices::SetAchievement(const std::string& id, int percent) {
    if (!signedIn_ || id.empty()) return;
    const int v = std::clamp(percent, 0, 100);
    // Progress only rises: 40 after 60 changes nothing.
    if (v > AchievementProgress(id)) store_.SetInt(AchievementKey(id), v);
}

// Adds to the same stored number that SetAchievement writes, so 30 and then 2 steps read as 32.
void LocalGameServices::IncrementAchievement(const std::string& id, int steps) {
    if (!signedIn_ || id.empty() || steps <= 0) return;
    store_.SetInt(AchievementKey(id), AchievementProgress(id) + steps);
}

int LocalGameServices::AchievementProgress(const std::string& id) const {
    return store_.GetInt(AchievementKey(id), 0);
}

void LocalGameServices::ShowLeaderboards() {
    if (onShowLeaderboards) onShowLeaderboards();
}

void LocalGameServices::ShowAchievements() {
    if (onShowAchievements) onShowAchievements();
}

}  // namespace pebblix::sdk
