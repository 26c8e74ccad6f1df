/*
 * Turns the command line into game options, builds the game and hands control to one of three
 * drivers: the windowed main loop, the headless bot or the headless script runner. Arguments, the
 * script included, are checked before the game is built, so a mistake there ends the program
 * early. The checks made here return 2 for a bad argument, 3 when the data directory is in use and
 * 1 when no window could be opened; otherwise the exit code is the driver's.
 */
#include <algorithm>
// One value per option: a --set value may hold commas (a JSON list), and a path may too.
#define CXXOPTS_VECTOR_DELIMITER '\0'
#include <cxxopts.hpp>
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/AutoPlay.h"
#include "app/Game.h"
#include "app/HeadlessRunner.h"
#include "engine/command_line.h"
#include "engine/log.h"
#include "engine/perf.h"

using namespace pebblix;

int main(int argc, char** argv) {
    cxxopts::Options opts("pebblix", "Pebblix: link tiles, place blocks.");
    opts.add_options()("headless", "run without a display on a virtual clock")(
        "script", "headless script file", cxxopts::value<std::string>())("shots", "directory for screenshots",
                                                                         cxxopts::value<std::string>())(
        "seed", "random seed", cxxopts::value<uint32_t>())("data-dir", "player data directory",
                                                           cxxopts::value<std::string>())(
        "lang", "language code to start in", cxxopts::value<std::string>())(
        "size", "window or surface size WxH", cxxopts::value<std::string>())(
        "assets", "asset root (repeatable, first wins)", cxxopts::value<std::vector<std::string>>())(
        "set", "configuration override key=value (repeatable)", cxxopts::value<std::vector<std::string>>())(
        "level", "developer option: start link level N at once", cxxopts::value<int>())(
        "blocks", "developer option: start the block game at once")("autoplay", "a bot plays: link or blocks",
                                                                    cxxopts::value<std::string>())(
        "moves", "with --autoplay: quit after N moves (headless default 1000)", cxxopts::value<int>())(
        "trace", "with --autoplay: a line for every window button the bot taps")(
        "report", "with --autoplay: a progress line every N moves", cxxopts::value<int>())(
        "tour", "with --autoplay: moves between two rounds of the windows (default 150)",
        cxxopts::value<int>())("trace-startup",
                               "print the start-up timeline (startup: <phase> <ms> ms) on stderr")(
        "h,help", "show this help");
    cxxopts::ParseResult args;
    // A value here is the exit code to end with at once; an empty result lets the start-up go on.
    if (const auto end = pebblix::engine::ParseCommandLine(opts, argc, argv, args)) return *end;

    // Switched on ahead of all other option handling, so that the "main" mark stands before the
    // game is built.
    if (args.count("trace-startup")) {
        engine::StartupTrace::Enable(true);
        engine::StartupTrace::Mark("main");
    }

    GameOptions go;
    go.headless = args.count("headless") > 0;
    if (args.count("data-dir")) go.dataDir = args["data-dir"].as<std::string>();
    if (args.count("seed")) go.seed = args["seed"].as<uint32_t>();
    if (args.count("lang")) go.lang = args["lang"].as<std::string>();
    if (args.count("assets")) go.assetRoots = args["assets"].as<std::vector<std::string>>();
    if (args.count("set")) go.settings = args["set"].as<std::vector<std::string>>();
    if (args.count("level")) {
        const int level = args["level"].as<int>();
        if (level < 1) {
            std::cerr << "--level wants a level number from 1, got " << level << "\n";
            return 2;
        }
        // Developer options travel as ordinary settings. They are appended behind the --set
        // values, and since a later entry wins, as the consent default below relies on, --level
        // overrides a dev.level given through --set.
        go.settings.push_back("dev.level=" + std::to_string(level));
    }
    if (args.count("blocks")) go.settings.push_back("dev.blocks=true");
    if (args.count("size")) {
        const auto s = args["size"].as<std::string>();
        char tail = 0;
        // The extra %c catches trailing characters: "800x600" fills two fields and passes,
        // "800x600a" fills three and "800" just one, so both are refused.
        if (std::sscanf(s.c_str(), "%dx%d%c", &go.width, &go.height, &tail) != 2) {
            std::cerr << "--size wants WxH, got " << s << "\n";
            return 2;
        }
        std::string why;
        if (!Game::CheckSize(go.width, go.height, why)) {
            std::cerr << "--size " << s << ": " << why << "\n";
            return 2;
        }
    }

    std::unique_ptr<AutoPlay> bot;
    AutoPlay::Options ap;
    const bool autoplay = args.count("autoplay") > 0;
    if (autoplay) {
        if (!AutoPlay::ParseMode(args["autoplay"].as<std::string>(), ap.mode)) {
            std::cerr << "--autoplay wants link or blocks, got " << args["autoplay"].as<std::string>()
                      << "\n";
            return 2;
        }
        // Without --moves a headless bot gets 1000 moves and a windowed one 0. An explicit 0 is
        // accepted too; a negative count is not.
        ap.moves = args.count("moves") ? args["moves"].as<int>() : (go.headless ? 1000 : 0);
        if (ap.moves < 0) {
            std::cerr << "--moves wants a count from 0, got " << ap.moves << "\n";
            return 2;
        }
        // The bot shares the game's seed, so one --seed sets both; a seed of 0 becomes 1 for the
        // bot.
        ap.seed = go.seed ? go.seed : 1;
        ap.verbose = args.count("trace") > 0;
        // Intervals below 1 are raised to 1 instead of being refused, here and for --tour.
        if (args.count("report")) ap.reportEvery = std::max(1, args["report"].as<int>());
        if (args.count("tour")) ap.tourEvery = std::max(1, args["tour"].as<int>());
        // A bot has no one to answer the consent question; an explicit --set still wins.
        go.settings.insert(go.settings.begin(), "native.consent=PERSONALIZED");
    }
    std::vector<ScriptStep> steps;
    if (args.count("script")) {
        std::ifstream in(args["script"].as<std::string>());
        if (!in) {
            std::cerr << "cannot read script " << args["script"].as<std::string>() << "\n";
            return 2;
        }
        // The whole file is read into memory and parsed now; the steps wait until the headless
        // runner takes them at the end.
        std::stringstream ss;
        ss << in.rdbuf();
        std::string error;
        if (!ParseScript(ss.str(), steps, error)) {
            std::cerr << "script: " << error << "\n";
            return 2;
        }
    }

    Game game(go);
    // Tested before the setting errors, so a second copy on the same player data stops here with
    // its own exit code.
    if (game.app().dataDirInUse()) {
        std::cerr << "Pebblix is already running on the data directory " << game.app().dataDir()
                  << "; close it first (or pass another --data-dir).\n";
        return 3;
    }
    // All the faulty settings are printed, not just the first, before the program gives up.
    if (!game.settingErrors().empty()) {
        for (const auto& e : game.settingErrors()) std::cerr << "--set: " << e << "\n";
        return 2;
    }
    // Created after the checks above, as it needs a working game to play on.
    if (autoplay) bot = std::make_unique<AutoPlay>(game, ap);
    if (!go.headless) {
        // Headless was not asked for, yet the platform came up without a display, so the program
        // ends with a hint instead of running unseen.
        if (game.app().platform().headless()) {
            std::cerr << "no window could be opened (is a display available?); try --headless\n";
            return 1;
        }
        return game.app().Run();
    }
    // About ten virtual minutes a move at the most: a bot that makes no headway stops.
    if (bot) return bot->RunHeadless(60.0 + 600.0 * std::max(ap.moves, 1));
    // Without --shots the runner gets an empty directory name, and without --script it plays its
    // default run.
    HeadlessRunner runner(game, args.count("shots") ? args["shots"].as<std::string>() : std::string());
    return args.count("script") ? runner.Run(steps) : runner.RunDefault();
}
