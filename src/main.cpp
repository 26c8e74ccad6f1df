// One value per option: a --set value may hold commas (a JSON list), and a path may too.
#define CXXOPTS_VECTOR_DELIMITER '\0'
#include <cxxopts.hpp>
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/Game.h"
#include "app/HeadlessRunner.h"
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
        "blocks", "developer option: start the block game at once")(
        "trace-startup", "print the start-up timeline (startup: <phase> <ms> ms) on stderr")(
        "h,help", "show this help");
    cxxopts::ParseResult args;
    try {
        args = opts.parse(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n" << opts.help() << "\n";
        return 2;
    }
    if (args.count("help")) {
        std::cout << opts.help() << "\n";
        return 0;
    }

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
        go.settings.push_back("dev.level=" + std::to_string(level));
    }
    if (args.count("blocks")) go.settings.push_back("dev.blocks=true");
    if (args.count("size")) {
        const auto s = args["size"].as<std::string>();
        char tail = 0;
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

    std::vector<ScriptStep> steps;
    if (args.count("script")) {
        std::ifstream in(args["script"].as<std::string>());
        if (!in) {
            std::cerr << "cannot read script " << args["script"].as<std::string>() << "\n";
            return 2;
        }
        std::stringstream ss;
        ss << in.rdbuf();
        std::string error;
        if (!ParseScript(ss.str(), steps, error)) {
            std::cerr << "script: " << error << "\n";
            return 2;
        }
    }

    Game game(go);
    if (game.app().dataDirInUse()) {
        std::cerr << "Pebblix is already running on the data directory " << game.app().dataDir()
                  << "; close it first (or pass another --data-dir).\n";
        return 3;
    }
    if (!game.settingErrors().empty()) {
        for (const auto& e : game.settingErrors()) std::cerr << "--set: " << e << "\n";
        return 2;
    }
    if (!go.headless) {
        if (game.app().platform().headless()) {
            std::cerr << "no window could be opened (is a display available?); try --headless\n";
            return 1;
        }
        return game.app().Run();
    }
    HeadlessRunner runner(game, args.count("shots") ? args["shots"].as<std::string>() : std::string());
    return args.count("script") ? runner.Run(steps) : runner.RunDefault();
}
