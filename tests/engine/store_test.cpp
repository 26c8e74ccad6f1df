/*
 * Exercises KeyValueStore against real SQLite files: reads before and after a save, a writer
 * killed in its loop, damaged files, locked or missing files, and the growth of the log. The usual
 * path is to put some state on disk, open a store, change it, and then open a second store on the
 * same path, since the first one also answers from changes it has not saved yet. Dir has to be
 * declared before the stores, so that they save and close before the directory goes. ErrorLines
 * has to exist before the step whose error lines are counted. Raw plays the outside process that
 * holds locks, adds a trigger or builds a foreign table.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

#include "engine/log.h"
#include "engine/store.h"

namespace pebblix::engine {
namespace {

namespace fs = std::filesystem;

// A scratch directory for one test, removed with everything in it at the end. The random number
// and the process id in its name keep parallel test runs apart.
struct Dir {
    fs::path path;
    Dir() {
        std::random_device rd;
        path = fs::temp_directory_path() /
               ("pebblix-store-" + std::to_string(rd()) + "-" + std::to_string(getpid()));
        fs::create_directories(path);
        Log::SetQuiet(true);
    }
    ~Dir() { fs::remove_all(path); }
    std::string db() const { return (path / "prefs.db").string(); }
};

// Collects the error lines logged while it lives; other log types are dropped. The subscribed
// callback holds this, so the object must stay where it was built until the destructor
// unsubscribes it.
struct ErrorLines {
    std::vector<std::string> lines;
    int handle;
    ErrorLines() {
        handle = Log::Subscribe([this](const std::string& m, const std::string&, LogType t) {
            if (t == LogType::Error) lines.push_back(m);
        });
    }
    ~ErrorLines() { Log::Unsubscribe(handle); }
};

// A second connection to the same file, as another process would have.
struct Raw {
    sqlite3* db = nullptr;
    explicit Raw(const std::string& path) { sqlite3_open(path.c_str(), &db); }
    ~Raw() { sqlite3_close(db); }
    // Hands back the SQLite result code, so a test can assert on the statements its scenario
    // depends on.
    int Exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }
};

TEST(KeyValueStore, ReadsYourWritesAndPersistsOnlyWhatWasSaved) {
    Dir d;
    // The length is given because building from a plain C string would stop at the NUL and keep
    // only "a". The round trip below must return all 3 bytes.
    const std::string withNul("a\0b", 3);
    {
        KeyValueStore s(d.db());
        s.SetInt("coins", 100);
        s.SetString("lge", "ru");
        s.SetInt("gone", 1);
        s.SetInt("neg", -7);
        s.SetString("nul", withNul);
        // The same key gets an int and then a string before any save. The last type must win, and
        // the reopened store checks that no int is left behind under the key.
        s.SetInt("kind", 3);
        s.SetString("kind", "now a string");
        EXPECT_EQ(s.GetInt("coins"), 100) << "visible before the save";
        EXPECT_EQ(s.GetString("lge"), "ru");
        EXPECT_EQ(s.GetString("coins", "x"), "x") << "an int read as a string gives the default";
        EXPECT_EQ(s.GetInt("lge", -1), -1) << "a string read as an int gives the default";
        EXPECT_EQ(s.GetInt("missing", 9), 9);
        EXPECT_TRUE(s.HasKey("lge"));
        ASSERT_TRUE(s.Save());
        EXPECT_EQ(s.pendingCount(), 0u);
        // Deletes a key that is already on disk and leaves the deletion unsaved. It has to hide
        // the stored row at once and still reach the file through the destructor.
        s.DeleteKey("gone");
        EXPECT_FALSE(s.HasKey("gone"));
        s.SetInt("coins", 250);
    }  // the destructor saves the rest
    {
        KeyValueStore s(d.db());
        EXPECT_EQ(s.GetInt("coins"), 250);
        EXPECT_EQ(s.GetString("lge"), "ru");
        EXPECT_EQ(s.GetInt("neg"), -7);
        EXPECT_EQ(s.GetString("nul"), withNul);
        EXPECT_EQ(s.GetString("kind"), "now a string");
        EXPECT_EQ(s.GetInt("kind", -1), -1);
        EXPECT_FALSE(s.HasKey("gone"));
        EXPECT_TRUE(s.quarantinedPath().empty());
        // The wipe and the write after it are both unsaved when the block ends, so their order
        // counts: the old keys must vanish while "after" survives.
        s.DeleteAll();
        EXPECT_FALSE(s.HasKey("coins"));
        s.SetInt("after", 1);
    }
    KeyValueStore s(d.db());
    EXPECT_FALSE(s.HasKey("coins")) << "DeleteAll reaches the disk";
    EXPECT_FALSE(s.HasKey("lge"));
    EXPECT_EQ(s.GetInt("after"), 1);
}

TEST(KeyValueStore, SurvivesAKillInTheMiddleOfAWriteLoop) {
    // Several rounds, each killed after a different number of batches, so the kill lands at
    // different points of the loop (often inside a transaction).
    for (int round = 0; round < 6; ++round) {
        Dir d;
        // The child reports a batch number through the pipe only after Save succeeded, so the last
        // number the parent reads is a lower bound for what must be on disk.
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        // The child leaves this branch only through a signal or _exit. Neither runs destructors,
        // so its inherited copy of Dir cannot remove the directory the parent is about to inspect.
        if (child == 0) {
            close(fds[0]);
            KeyValueStore s(d.db());
            for (int i = 1;; ++i) {
                s.SetInt("a", i);
                s.SetInt("b", i);
                // The length follows from the batch number and runs from 1 to 500: batch 499
                // writes 500 characters, batch 500 writes 1. The parent can thus check the string
                // against "a" alone.
                s.SetString("s", std::string(static_cast<size_t>(i % 500 + 1), 'x'));
                // The two exit codes tell a failed save (3) from a failed report (4) in the
                // parent's assertion message.
                if (!s.Save()) _exit(3);
                if (write(fds[1], &i, sizeof i) != sizeof i) _exit(4);
            }
        }
        // The parent must drop its own write end, or read would block for good instead of
        // reporting end of file if the child died early.
        close(fds[1]);
        // Gives 150, 220, 290, 360, 430 and 500 batches over the six rounds.
        const int stopAt = 150 + 70 * round;
        int last = 0, v = 0;
        while (last < stopAt && read(fds[0], &v, sizeof v) == sizeof v) last = v;
        // Odd rounds wait another 150, 450 or 750 microseconds, which moves the kill away from the
        // moment just after a report.
        if (round % 2) usleep(static_cast<useconds_t>(round * 150));
        kill(child, SIGKILL);
        int status = 0;
        // Reaping the child makes sure it is gone, and its file locks with it, before the store is
        // opened again.
        waitpid(child, &status, 0);
        close(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the writer stopped by itself (exit " << WEXITSTATUS(status) << ")";
        ASSERT_GE(last, stopAt);

        KeyValueStore s(d.db());
        ASSERT_TRUE(s.quarantinedPath().empty()) << "a killed writer must not leave a corrupt file";
        const int a = s.GetInt("a");
        // The child may have committed further batches after the last number read, so "a" can be
        // larger than last but never smaller. The other two values are then compared with "a", not
        // with last.
        EXPECT_GE(a, last) << "every batch the writer saw committed is there";
        EXPECT_EQ(s.GetInt("b"), a) << "no batch is half written";
        EXPECT_EQ(s.GetString("s").size(), static_cast<size_t>(a % 500 + 1));
    }
}

TEST(KeyValueStore, CorruptFilesAreMovedAsideAndReplaced) {
    // Writes the healthy database that two cases damage afterwards: keys k0 to k1999 with 100
    // characters each. The store is closed on return, so the damage is done to a file nobody has
    // open.
    const auto realDb = [](const std::string& p) {
        KeyValueStore s(p);
        for (int i = 0; i < 2000; ++i) s.SetString("k" + std::to_string(i), std::string(100, 'v'));
        ASSERT_TRUE(s.Save());
    };  // closing the last connection folds the log into the main file
    // One kind of damage. spoil prepares the file while no store is open; check looks at the store
    // that opened it and at the single error line this produced.
    struct Case {
        const char* name;
        std::function<void(const std::string&)> spoil;
        std::function<void(KeyValueStore&, const std::string& line)> check;
    };
    const auto nothingSaved = [](KeyValueStore& s, const std::string&) {
        EXPECT_EQ(s.salvagedCount(), 0u);
        EXPECT_FALSE(s.HasKey("k1"));
    };
    const std::vector<Case> cases = {
        {"random bytes",
         [](const std::string& p) {
             // The fixed seed gives the same 8192 bytes on every run, so a failure can be
             // repeated.
             std::mt19937 rng(7);
             std::ofstream out(p, std::ios::binary);
             for (int i = 0; i < 8192; ++i) out.put(static_cast<char>(rng()));
             std::ofstream(p + "-wal") << "stale log";
             std::ofstream(p + "-shm") << "stale index";
         },
         nothingSaved},
        {"truncated database",
         [&](const std::string& p) {
             realDb(p);
             fs::resize_file(p, fs::file_size(p) / 3);
         },
         [](KeyValueStore& s, const std::string& line) {
             // What lies in the first third is still there; the rest is counted as lost.
             EXPECT_GT(s.salvagedCount(), 100u);
             EXPECT_LT(s.salvagedCount(), 2000u);
             EXPECT_TRUE(s.HasKey("k0"));
             EXPECT_NE(line.find("lost"), std::string::npos) << line;
         }},
        {"pages overwritten",
         [&](const std::string& p) {
             realDb(p);
             // Opening for both reading and writing keeps the existing content; an output stream
             // alone would empty the file first.
             std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
             // Skips the first 12288 bytes and overwrites the next 16384, leaving intact pages on
             // both sides of the damage. At some 35 rows a page about 140 rows are lost, so
             // roughly 1860 of 2000 remain, above the limit of 1800 checked below.
             f.seekp(4096 * 3);
             f << std::string(4096 * 4, '\x7f');
         },
         [](KeyValueStore& s, const std::string& line) {
             // Four damaged pages cost the rows on them, no more: some 35 rows a page.
             EXPECT_GT(s.salvagedCount(), 1800u);
             EXPECT_LT(s.salvagedCount(), 2000u);
             EXPECT_TRUE(s.HasKey("k1999")) << "rows past the damage are read from the other end";
             EXPECT_EQ(s.GetString("k1999"), std::string(100, 'v'));
             EXPECT_NE(line.find("lost"), std::string::npos) << line;
         }},
        {"foreign schema",
         [](const std::string& p) {
             // The table has the expected name but other columns. The int and the text can still
             // be carried over by their types, while the blob is neither and is left out.
             Raw r(p);
             r.Exec("CREATE TABLE kv (name TEXT, value BLOB)");
             r.Exec("INSERT INTO kv VALUES ('coins', 5), ('lge', 'ru'), ('pic', x'00ff')");
         },
         [](KeyValueStore& s, const std::string&) {
             EXPECT_EQ(s.GetInt("coins"), 5);
             EXPECT_EQ(s.GetString("lge"), "ru");
             EXPECT_FALSE(s.HasKey("pic")) << "a value of neither kind is not guessed at";
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Dir d;
        c.spoil(d.db());
        std::string quarantined;
        size_t salvaged = 0;
        {
            // Subscribed before the store is built, because the file is moved aside and reported
            // during construction.
            ErrorLines errors;
            KeyValueStore s(d.db());
            quarantined = s.quarantinedPath();
            ASSERT_FALSE(quarantined.empty());
            EXPECT_EQ(errors.lines.size(), 1u) << "one clear line";
            EXPECT_NE(errors.lines.front().find(quarantined), std::string::npos) << errors.lines.front();
            EXPECT_TRUE(fs::exists(quarantined));
            // Searching backwards from position 0 can match only at the start, so this tests for a
            // prefix.
            EXPECT_EQ(quarantined.rfind(d.db() + ".corrupt-", 0), 0u) << quarantined;
            c.check(s, errors.lines.front());
            // The count further down covers only the numbered "k" keys, so the two named ones are
            // taken out here. For the foreign schema 2 rescued rows minus 2 leaves 0.
            salvaged = s.salvagedCount() - (s.HasKey("coins") ? 1 : 0) - (s.HasKey("lge") ? 1 : 0);
            s.SetInt("fresh", 1);
            EXPECT_TRUE(s.Save());
        }
        // Only this case plants its own log and index files, so only here can their content be
        // followed to the new name.
        if (std::string(c.name) == "random bytes") {
            std::ifstream wal(quarantined + "-wal");
            std::string text;
            std::getline(wal, text);
            EXPECT_EQ(text, "stale log") << "the log moves with its database";
            EXPECT_TRUE(fs::exists(quarantined + "-shm"));
        }
        // The second opening must find an ordinary database: nothing to move aside, nothing to
        // salvage, and the rescued rows stored like any others.
        KeyValueStore again(d.db());
        EXPECT_EQ(again.GetInt("fresh"), 1);
        EXPECT_TRUE(again.quarantinedPath().empty());
        EXPECT_EQ(again.salvagedCount(), 0u);
        int rescued = 0;
        for (int i = 0; i < 2000; ++i) rescued += again.HasKey("k" + std::to_string(i)) ? 1 : 0;
        EXPECT_EQ(static_cast<size_t>(rescued), salvaged) << "the rescued rows were written to the new file";
    }
}

TEST(KeyValueStore, RefusedSaveKeepsTheBatchWholeAndPending) {
    Dir d;
    KeyValueStore s(d.db());
    s.SetInt("kept", 1);
    ASSERT_TRUE(s.Save());

    ErrorLines errors;
    {
        // Another writer holds the lock: the save gives up quickly and keeps everything.
        Raw other(d.db());
        // Takes the write lock at once, without waiting for a first write, so the saves below are
        // refused until the rollback.
        ASSERT_EQ(other.Exec("BEGIN IMMEDIATE"), SQLITE_OK);
        s.SetInt("coins", 5);
        EXPECT_FALSE(s.Save());
        EXPECT_FALSE(s.Save());
        // "kept" was committed earlier, so only "coins" is pending; the two failed saves neither
        // drop it nor count it twice.
        EXPECT_EQ(s.pendingCount(), 1u);
        EXPECT_EQ(s.GetInt("coins"), 5);
        EXPECT_EQ(errors.lines.size(), 1u) << "a run of failed saves is one line, not one per save";
        other.Exec("ROLLBACK");
    }
    {
        // A refusal in the middle of a batch must not leave its first half on disk.
        Raw other(d.db());
        // The trigger refuses a single key, so other rows of the same batch can be inserted before
        // the error strikes.
        ASSERT_EQ(other.Exec("CREATE TRIGGER no_poison BEFORE INSERT ON kv WHEN NEW.key = 'poison' "
                             "BEGIN SELECT RAISE(ABORT, 'refused'); END"),
                  SQLITE_OK);
        s.SetInt("good", 2);
        s.SetInt("poison", 3);
        EXPECT_FALSE(s.Save());
        // "coins" from the first refusal plus "good" and "poison".
        EXPECT_EQ(s.pendingCount(), 3u);
        {
            // A second store sees only committed rows, whereas s would answer from its pending
            // changes and hide a half-written batch.
            KeyValueStore peek(d.db());
            EXPECT_FALSE(peek.HasKey("good")) << "the failed batch was rolled back as a whole";
            EXPECT_FALSE(peek.HasKey("coins"));
            EXPECT_EQ(peek.GetInt("kept"), 1);
        }
        // With the trigger gone, the next Save must send all three pending keys without their
        // being set again.
        ASSERT_EQ(other.Exec("DROP TRIGGER no_poison"), SQLITE_OK);
    }
    EXPECT_TRUE(s.Save());
    EXPECT_EQ(s.pendingCount(), 0u);
    KeyValueStore reopened(d.db());
    EXPECT_EQ(reopened.GetInt("coins"), 5);
    EXPECT_EQ(reopened.GetInt("good"), 2);
    EXPECT_EQ(reopened.GetInt("poison"), 3);
}

TEST(KeyValueStore, UnreachableFileIsReadBeforeAnythingIsWrittenToIt) {
    Dir d;
    // The parent directory does not exist yet, so the file can be neither opened nor created.
    const fs::path later = d.path / "not-yet";
    const std::string path = (later / "prefs.db").string();
    {
        ErrorLines errors;
        KeyValueStore s(path);
        EXPECT_TRUE(s.quarantinedPath().empty()) << "there was nothing to move aside";
        EXPECT_EQ(errors.lines.size(), 1u);
        EXPECT_FALSE(s.loaded());
        // What a game does on a store it cannot read: takes the defaults and writes them back.
        s.SetInt("coins", s.GetInt("coins", 100));
        s.SetInt("level", s.GetInt("level", 1));
        s.SetString("BoxData3", "fresh board");
        EXPECT_FALSE(s.Save()) << "nothing reached the disk, and that is not success";
        EXPECT_TRUE(s.failing());
        EXPECT_EQ(s.pendingCount(), 3u);

        // From here on the path works, but s has not read the file yet and still holds three
        // pending values based on defaults.
        fs::create_directories(later);
        {
            KeyValueStore other(path);  // the real save appears
            other.SetInt("coins", 137240);
            other.SetInt("level", 44);
        }
        // This save has to load the file before writing. The stored 137240 and 44 replace the
        // pending 100 and 1, and only "BoxData3", which the file lacks, is written.
        EXPECT_TRUE(s.Save());
        EXPECT_FALSE(s.failing());
        EXPECT_TRUE(s.loaded());
        EXPECT_EQ(s.reloads(), 1u);
        EXPECT_EQ(s.GetInt("coins"), 137240) << "the defaults never overwrite what the file holds";
        EXPECT_EQ(s.GetInt("level"), 44);
        EXPECT_EQ(s.GetString("BoxData3"), "fresh board") << "keys the file lacks are still written";
        // Left to the destructor. Now that the file has been read, a pending value wins over the
        // stored one again.
        s.SetInt("coins", 137300);  // from here on changes are real ones
    }
    KeyValueStore s(path);
    EXPECT_EQ(s.GetInt("coins"), 137300);
    EXPECT_EQ(s.GetInt("level"), 44);
    EXPECT_EQ(s.GetString("BoxData3"), "fresh board");
}

TEST(KeyValueStore, BusyFileAtStartUpIsNotOverwrittenWithDefaults) {
    Dir d;
    {
        KeyValueStore s(d.db());
        s.SetInt("coins", 137240);
        ASSERT_TRUE(s.Save());
    }
    // Held by pointer so that the test can close the connection, and release its lock, in
    // mid-test.
    auto other = std::make_unique<Raw>(d.db());
    ASSERT_EQ(other->Exec("PRAGMA locking_mode=EXCLUSIVE"), SQLITE_OK);
    // In exclusive locking mode SQLite keeps its locks after the commit until the connection
    // closes. The update sets the column to itself, so the stored 137240 is unchanged.
    ASSERT_EQ(other->Exec("BEGIN EXCLUSIVE; UPDATE kv SET ival=ival; COMMIT"), SQLITE_OK);
    KeyValueStore s(d.db());
    ASSERT_FALSE(s.loaded()) << "the lock makes the file unreadable for now";
    EXPECT_TRUE(s.quarantinedPath().empty()) << "a busy file is not a broken one";
    s.SetInt("coins", s.GetInt("coins", 100));
    EXPECT_FALSE(s.Save());
    // Closing the connection frees the file; the next Save can read it and must drop the default
    // of 100 in favour of the stored value.
    other.reset();
    EXPECT_TRUE(s.Save());
    EXPECT_EQ(s.GetInt("coins"), 137240);
    KeyValueStore peek(d.db());
    EXPECT_EQ(peek.GetInt("coins"), 137240);
}

TEST(KeyValueStore, LogStaysSmallUnderASaveEverySecond) {
    Dir d;
    KeyValueStore s(d.db());
    for (int i = 0; i < 300; ++i) s.SetString("BoxData" + std::to_string(i), std::string(100, 'b'));
    ASSERT_TRUE(s.Save());
    uintmax_t largest = 0;
    for (int i = 0; i < 3000; ++i) {
        s.SetInt("coins", i);
        // Walks through the 300 keys ten times with lengths from 100 to 106, so that saves keep
        // rewriting rows all over the table.
        s.SetString("BoxData" + std::to_string(i % 300), std::string(100 + i % 7, 'c'));
        ASSERT_TRUE(s.Save());
        std::error_code ec;
        // The log is measured after every save and the peak kept, because a later checkpoint could
        // hide an earlier bulge. If the size cannot be read, the call returns the largest possible
        // value and the limit below fails.
        largest = std::max(largest, fs::file_size(d.db() + "-wal", ec));
    }
    const uintmax_t db = fs::file_size(d.db());
    EXPECT_LT(largest, 200u * 1024) << "database " << db << " bytes";
    KeyValueStore again(d.db());
    EXPECT_EQ(again.GetInt("coins"), 2999);
}

TEST(KeyValueStore, MemoryOnlyStoreWorksWithoutAFile) {
    KeyValueStore s("");
    s.SetInt("x", 5);
    // Save reports success and clears the pending count here too, so callers need no special case
    // for a store without a file.
    EXPECT_TRUE(s.Save());
    EXPECT_EQ(s.pendingCount(), 0u);
    EXPECT_EQ(s.GetInt("x"), 5);
    s.DeleteKey("x");
    EXPECT_FALSE(s.HasKey("x"));
}

}  // namespace
}  // namespace pebblix::engine
