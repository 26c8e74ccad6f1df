#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/current.h"
#include "engine/scene.h"

namespace pebblix {

namespace engine {
class KeyValueStore;
}

struct DataKeyInt {
    std::string key;
    int value = 0;
    bool changed = false;  // queued for the next flush
};

struct DataKeyString {
    std::string key;
    std::string value;
    bool changed = false;
};

// Write-behind cache in front of the preference store, a component of the object "main". Each key is
// read from the store once; changes collect here and reach the store at most once a second, and at
// once when the app is paused, loses focus or goes away, so closing the game keeps the last second.
// The game uses the static operations, which act on the one live instance.
class PrefsCacheMgr : public engine::Component, public engine::Current<PrefsCacheMgr> {
  public:
    static constexpr float MaxUpdate = 1.0f;  // seconds between flushes

    // `store` = nullptr: the running app's store.
    explicit PrefsCacheMgr(engine::KeyValueStore* store = nullptr);
    ~PrefsCacheMgr() override;
    PrefsCacheMgr(const PrefsCacheMgr&) = delete;
    PrefsCacheMgr& operator=(const PrefsCacheMgr&) = delete;

    void Awake() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool focused) override;

    // Advances the flush clock by `seconds` of real time; Update feeds it the frame time.
    void Tick(double seconds);
    // Writes every changed entry to the store and commits it in one transaction.
    void Flush();

    float time = MaxUpdate;  // seconds until the next flush

    // The live cache, or null before it exists and after it is gone.
    static PrefsCacheMgr* inst() { return Get(); }

    // The first request of a key reads the store (or takes the default) and caches it; later
    // requests answer the cached value whatever default they pass.
    static int GetInt(std::string_view key, int defultInt = 0);
    // RightNowChange_: flush on the next frame rather than within the second.
    static void SetInt(std::string_view key, int value, bool RightNowChange_ = false);
    static std::string GetString(std::string_view key);
    static void SetString(std::string_view key, std::string_view value, bool RightNowChange_ = false);

    // Writes every changed value to disk now, in one transaction: for grants, which must be whole
    // on disk before the player sees them, and survive a kill the moment after.
    static void SaveNow();

    // The store behind the cache, for the keys that are read and written directly. Null without a
    // cache and without a running app.
    static engine::KeyValueStore* Store();

    size_t pendingCount() const { return PoolKeyInt_.size() + PoolKeyString_.size(); }

    // Runs after the store's content arrived late (it was out of reach at start-up, so start-up read
    // defaults): the cache has been emptied, and this loads the player's values again. Set by app/.
    static inline std::function<void()> OnStoreReloaded;

  private:
    int GetIntImpl(std::string_view key, int defultInt);
    void SetIntImpl(std::string_view key, int value, bool now);
    const std::string& GetStringImpl(std::string_view key);
    void SetStringImpl(std::string_view key, std::string_view value, bool now);
    void MarkNow();

    engine::KeyValueStore* store_ = nullptr;
    uint32_t seenReloads_ = 0;
    bool closing_ = false;
    std::map<std::string, DataKeyInt, std::less<>> CacheInt_;
    std::map<std::string, DataKeyString, std::less<>> CacheString_;
    // Entries changed since the last flush, each once, in the order of their first change. Map nodes
    // never move, so the pointers stay valid.
    std::vector<DataKeyInt*> PoolKeyInt_;
    std::vector<DataKeyString*> PoolKeyString_;
};

}  // namespace pebblix
