/*
 * Checks that a game started while its save file is locked runs on defaults without writing them
 * over the save. A second SQLite connection holds the lock during start-up and lets go while the
 * game is running, after which the saved values must replace the defaults and the notice must go.
 * Progress made from then on has to reach the file.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>

#include "data/MyData.h"
#include "engine/store.h"
#include "harness/GameHarness.h"
#include "link/catalogue/ImgMgr.h"
#include "toolkit/GComponent.h"
#include "ui/SaveNotice.h"

namespace pebblix {
namespace {

// Another process holding the save file: nothing else can read it until it lets go.
struct Holder {
    sqlite3* db = nullptr;
    explicit Holder(const std::string& path) {
        sqlite3_open(path.c_str(), &db);
        // In exclusive locking mode SQLite keeps the lock after COMMIT, until the connection
        // closes. The update changes no value, but it needs the kv table, so a save must exist
        // first.
        sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; UPDATE kv SET ival=ival; COMMIT",
                     nullptr, nullptr, nullptr);
    }
    ~Holder() { sqlite3_close(db); }
};

SaveNotice* Notice(test::GameHarness& h) {
    auto* main = h.app().scene().Find("main");
    return main ? main->GetComponent<SaveNotice>() : nullptr;
}

TEST(UnreachableSave, StartUpDefaultsNeverReplaceTheSaveAndTheSaveIsLoadedWhenItComesBack) {
    test::TempDir dir;
    const std::string db = (dir.path() / "prefs.db").string();
    {
        engine::KeyValueStore s(db);
        s.SetInt("MyDataCoinNum", 137240);
        s.SetInt("LLKMaxNum", 44);
        s.SetInt("Bom_Num", 9);
        ASSERT_TRUE(s.Save());
    }
    GameOptions o;
    o.dataDir = dir.str();
    {
        // Taken before the game starts, and held by pointer so that it can be released while the
        // game lives on.
        auto holder = std::make_unique<Holder>(db);
        test::GameHarness h(o);
        h.Run(3);
        EXPECT_EQ(MyData::CoinNum(), 100) << "the game starts on defaults while the save is out of reach";
        ASSERT_NE(Notice(h), nullptr);
        EXPECT_TRUE(Notice(h)->shown()) << "the player is told progress is not being saved";

        holder.reset();
        h.Run(2);
        EXPECT_EQ(MyData::CoinNum(), 137240) << "the save is loaded once it can be read";
        EXPECT_EQ(MyData::Bom_Num, 9);
        EXPECT_EQ(ImgMgr::MaxLv(), 44);
        EXPECT_FALSE(Notice(h)->shown());
        MyData::SetCoin(60);  // real progress after the file came back is kept
        h.Run(2);
    }
    // The game has ended, so this reads what it left: 137240 + 60 = 137300. Coins added to the
    // defaults would have given 160.
    engine::KeyValueStore s(db);
    EXPECT_EQ(s.GetInt("MyDataCoinNum"), 137300);
    EXPECT_EQ(s.GetInt("LLKMaxNum"), 44);
    EXPECT_EQ(s.GetInt("Bom_Num"), 9);
}

}  // namespace
}  // namespace pebblix
