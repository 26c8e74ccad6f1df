// pebblix-monkey: random taps and drags over the headless game. Exit code 0 when no screen got stuck and
// no error line was logged; otherwise the seed and the last inputs say how to get there again.
#include <cxxopts.hpp>
#include <filesystem>
#include <iostream>

#include "Monkey.h"
#include "app/Game.h"

using namespace pebblix;

int main(int argc, char** argv) {
    cxxopts::Options opts("pebblix-monkey", "Random taps over the headless game.");
    opts.add_options()("seed", "seed of the inputs and the game",
                       cxxopts::value<uint32_t>()->default_value("1"))(
        "seconds", "virtual seconds to play", cxxopts::value<double>()->default_value("600"))(
        "data-dir", "player data directory (default: a fresh one)", cxxopts::value<std::string>())(
        "set", "configuration override key=value (repeatable)", cxxopts::value<std::vector<std::string>>())(
        "trace", "a line for every input")("h,help", "show this help");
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
    Monkey::Options mo;
    mo.seed = args["seed"].as<uint32_t>();
    mo.seconds = args["seconds"].as<double>();
    mo.verbose = args.count("trace") > 0;
    if (!(mo.seconds > 0 && mo.seconds <= 7 * 24 * 3600.0)) {
        std::cerr << "--seconds wants a time up to a week\n";
        return 2;
    }
    GameOptions go;
    go.headless = true;
    go.width = 640;
    go.height = 1136;
    go.seed = mo.seed;
    std::filesystem::path own;
    if (args.count("data-dir")) {
        go.dataDir = args["data-dir"].as<std::string>();
    } else {
        own = std::filesystem::temp_directory_path() / ("pebblix-monkey-" + std::to_string(mo.seed));
        std::filesystem::remove_all(own);
        std::filesystem::create_directories(own);
        go.dataDir = own.string();
    }
    // The same seed is the same run: a fixed start of the wall clock, and nobody to answer the consent.
    go.settings = {"native.consent=PERSONALIZED", "dev.clockStartMs=1767225600000"};
    if (args.count("set"))
        for (const auto& s : args["set"].as<std::vector<std::string>>()) go.settings.push_back(s);
    Monkey::Result r;
    {
        Game game(go);
        r = Monkey(game, mo).Run();
    }
    if (!own.empty()) std::filesystem::remove_all(own);
    std::cerr << "monkey: seed " << mo.seed << ", " << r.inputs << " inputs, " << r.virtualSeconds
              << " s virtual, " << r.screens.size() << " screens, " << r.errors << " error lines"
              << (r.stuck ? ", STUCK on " : "") << r.stuckScreen << "\n";
    if (!r.ok())
        for (const auto& i : r.lastInputs) std::cerr << "monkey:   " << i << "\n";
    return r.ok() ? 0 : 1;
}
