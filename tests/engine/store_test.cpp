#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "engine/log.h"
#include "engine/store.h"

namespace pebblix::engine {
namespace {

namespace fs = std::filesystem;

struct Dir {
    fs::path path;
    Dir() {
        std::random_device rd;
        path =
            fs::temp_directory_path() / ("pebblix-store-" + std::to_string(rd()) + std::to_string(getpid()));
        fs::create_directories(path);
        Log::SetQuiet(true);
    }
    ~Dir() { fs::remove_all(path); }
    std::string db() const { return (path / "prefs.db").string(); }
};

TEST(KeyValueStore, ReadsYourWritesAndPersistsOnlyWhatWasSaved) {
    Dir d;
    {
        KeyValueStore s(d.db());
        s.SetInt("coins", 100);
        s.SetString("lge", "ru");
        s.SetInt("gone", 1);
        EXPECT_EQ(s.GetInt("coins"), 100) << "visible before the save";
        EXPECT_EQ(s.GetString("lge"), "ru");
        EXPECT_EQ(s.GetString("coins", "x"), "x") << "an int read as a string gives the default";
        EXPECT_EQ(s.GetInt("lge", -1), -1);
        ASSERT_TRUE(s.Save());
        s.DeleteKey("gone");
        EXPECT_FALSE(s.HasKey("gone"));
        s.SetInt("coins", 250);
    }  // the destructor saves the rest
    KeyValueStore s(d.db());
    EXPECT_EQ(s.GetInt("coins"), 250);
    EXPECT_EQ(s.GetString("lge"), "ru");
    EXPECT_FALSE(s.HasKey("gone"));
    EXPECT_TRUE(s.quarantinedPath().empty());
}

TEST(KeyValueStore, SurvivesAKillInTheMiddleOfAWriteLoop) {
    Dir d;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        KeyValueStore s(d.db());
        for (int i = 1;; ++i) {
            s.SetInt("a", i);
            s.SetString("s", std::string(static_cast<size_t>(i % 500 + 1), 'x'));
            s.SetInt("b", i);
            if (!s.Save()) _exit(3);
            if (write(fds[1], &i, sizeof i) != sizeof i) _exit(4);
        }
    }
    close(fds[1]);
    int last = 0, v = 0;
    while (last < 300 && read(fds[0], &v, sizeof v) == sizeof v) last = v;
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    close(fds[0]);
    ASSERT_GE(last, 300);

    KeyValueStore s(d.db());
    EXPECT_TRUE(s.quarantinedPath().empty()) << "a killed writer must not leave a corrupt file";
    const int a = s.GetInt("a");
    EXPECT_GE(a, last) << "every committed batch is there";
    EXPECT_EQ(s.GetInt("b"), a) << "no batch is half written";
    EXPECT_EQ(s.GetString("s").size(), static_cast<size_t>(a % 500 + 1));
}

TEST(KeyValueStore, CorruptFilesAreMovedAsideAndReplaced) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> spoil;
    };
    const std::vector<Case> cases = {
        {"random bytes",
         [](const std::string& p) {
             std::mt19937 rng(7);
             std::ofstream out(p, std::ios::binary);
             for (int i = 0; i < 8192; ++i) out.put(static_cast<char>(rng()));
         }},
        {"truncated database",
         [](const std::string& p) {
             {
                 KeyValueStore s(p);
                 for (int i = 0; i < 2000; ++i) s.SetString("k" + std::to_string(i), std::string(100, 'v'));
                 s.Save();
             }
             // Fold the log into the main file first so the truncation hits real pages.
             fs::remove(p + "-wal");
             fs::remove(p + "-shm");
             const auto size = fs::file_size(p);
             fs::resize_file(p, size / 3);
             std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
             f.seekp(100);
             f << std::string(4000, '\x7f');
         }},
    };
    for (const auto& c : cases) {
        Dir d;
        c.spoil(d.db());
        KeyValueStore s(d.db());
        EXPECT_FALSE(s.quarantinedPath().empty()) << c.name;
        EXPECT_TRUE(fs::exists(s.quarantinedPath())) << c.name;
        EXPECT_FALSE(s.HasKey("k1")) << c.name;
        s.SetInt("fresh", 1);
        EXPECT_TRUE(s.Save()) << c.name;
        KeyValueStore again(d.db());
        EXPECT_EQ(again.GetInt("fresh"), 1) << c.name;
        EXPECT_TRUE(again.quarantinedPath().empty()) << c.name;
    }
}

TEST(KeyValueStore, MemoryOnlyStoreWorksWithoutAFile) {
    KeyValueStore s("");
    s.SetInt("x", 5);
    EXPECT_TRUE(s.Save());
    EXPECT_EQ(s.GetInt("x"), 5);
}

}  // namespace
}  // namespace pebblix::engine
