#pragma once
#include <cxxopts.hpp>
#include <iostream>
#include <optional>

namespace pebblix::engine {

// Reads a program's options (which hold "h,help"). A bad option prints the error and the help, --help
// the help; then the program ends with the returned code (2 or 0). Nothing is returned when it runs on.
inline std::optional<int> ParseCommandLine(cxxopts::Options& opts, int argc, char** argv,
                                           cxxopts::ParseResult& args) {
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
    return std::nullopt;
}

}  // namespace pebblix::engine
