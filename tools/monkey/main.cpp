// pebblix_monkey [--seed N] [--seconds S] [--stuck S] [--data-dir DIR]: plays the game headless by
// seeded random taps and drags; exits 1 when a screen offers no way out for --stuck seconds (--shot
// FILE keeps a picture of it).
#include <cstdio>
#include <cstdlib>
#include <cxxopts.hpp>
#include <filesystem>
#include <iostream>

#include "Monkey.h"
#include "engine/log.h"

using namespace pebblix;

int main(int argc, char** argv) {
    cxxopts::Options opts("pebblix_monkey", "Random taps on the real game, reproducible by seed.");
    opts.add_options()("seed", "random seed", cxxopts::value<uint32_t>()->default_value("1"))(
        "seconds", "virtual seconds to play", cxxopts::value<double>()->default_value("120"))(
        "stuck", "seconds without a way out that fail the run",
        cxxopts::value<double>()->default_value("60"))(
        "data-dir", "player data directory (default: a fresh temporary one)", cxxopts::value<std::string>())(
        "shot", "PNG of the screen the run got stuck on", cxxopts::value<std::string>())("h,help",
                                                                                         "show this help");
    cxxopts::ParseResult args;
    try {
        args = opts.parse(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 2;
    }
    if (args.count("help")) {
        std::cout << opts.help() << "\n";
        return 0;
    }
    MonkeyOptions mo;
    mo.seed = args["seed"].as<uint32_t>();
    mo.seconds = std::clamp(args["seconds"].as<double>(), 0.0, 24 * 3600.0);
    mo.stuckSeconds = std::clamp(args["stuck"].as<double>(), 1.0, 3600.0);

    namespace fs = std::filesystem;
    fs::path dir;
    bool own = false;
    if (args.count("data-dir")) {
        dir = args["data-dir"].as<std::string>();
    } else {
        dir = fs::temp_directory_path() / ("pebblix-monkey-" + std::to_string(mo.seed) + "-" +
                                           std::to_string(static_cast<long>(::getpid())));
        own = true;
    }
    engine::Log::SetQuiet(true);
    int errors = 0;
    const int handle =
        engine::Log::Subscribe([&](const std::string& m, const std::string&, engine::LogType t) {
            if (t == engine::LogType::Error || t == engine::LogType::Exception) {
                if (++errors <= 5) std::cerr << "error line: " << m << "\n";
            }
        });
    MonkeyResult r;
    {
        GameOptions go;
        go.headless = true;
        go.dataDir = dir.string();
        go.seed = mo.seed;
        go.width = 640;
        go.height = 1136;
        go.settings = {"ads.demoVideoSeconds=1", "ads.demoInterstitialSeconds=1"};
        Game game(go);
        if (game.app().dataDirInUse()) return 3;
        r = RunMonkey(game, mo);
        if (r.stuck && args.count("shot")) game.app().renderer().SavePng(args["shot"].as<std::string>());
    }
    engine::Log::Unsubscribe(handle);
    if (own) {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::printf("monkey seed %u: %.0f s played, %d taps, %d drags, %d screen changes, %d error lines\n",
                mo.seed, r.played, r.taps, r.drags, r.screens, errors);
    if (r.stuck) {
        std::printf("stuck for %.0f s on \"%s\" (seed %u)\n", mo.stuckSeconds, r.stuckOn.c_str(), mo.seed);
        return 1;
    }
    return 0;
}
