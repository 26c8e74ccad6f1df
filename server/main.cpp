// pebblix-collector: receives the game's usage records and error uploads, keeps them in SQLite and
// shows the daily figures and the errors on a page.
#include <httplib.h>
#include <signal.h>

#include <cxxopts.hpp>
#include <iostream>
#include <thread>

#include "Collector.h"
#include "engine/command_line.h"

int main(int argc, char** argv) {
    cxxopts::Options opts("pebblix-collector", "Collects Pebblix usage records and error uploads.");
    opts.add_options()("port", "port to listen on (0 = any free port, printed at start)",
                       cxxopts::value<int>())("db", "SQLite database file", cxxopts::value<std::string>())(
        "bind", "address to listen on", cxxopts::value<std::string>()->default_value("127.0.0.1"))(
        "h,help", "show this help");
    cxxopts::ParseResult args;
    if (const auto end = pebblix::engine::ParseCommandLine(opts, argc, argv, args)) return *end;
    if (!args.count("port") || !args.count("db")) {
        std::cerr << "--port and --db are required\n" << opts.help() << "\n";
        return 2;
    }
    const int port = args["port"].as<int>();
    if (port < 0 || port > 65535) {
        std::cerr << "--port wants 0 to 65535, got " << port << "\n";
        return 2;
    }

    pebblix::collector::Store store(args["db"].as<std::string>());
    if (!store.ok()) {
        std::cerr << "cannot open the database " << args["db"].as<std::string>() << ": " << store.error()
                  << "\n";
        return 1;
    }

    // Stopped by SIGINT or SIGTERM; the signals wait for a thread of their own, so the stop is not
    // made inside a signal handler.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    httplib::Server server;
    server.set_read_timeout(5, 0);
    server.set_write_timeout(5, 0);
    server.set_payload_max_length(1024 * 1024);
    pebblix::collector::Route(server, store);

    const std::string bind = args["bind"].as<std::string>();
    int bound = port;
    if (port == 0) {
        bound = server.bind_to_any_port(bind);
    } else if (!server.bind_to_port(bind, port)) {
        bound = -1;
    }
    if (bound <= 0) {
        std::cerr << "cannot listen on " << bind << ":" << port << "\n";
        return 1;
    }
    std::cout << "listening on http://" << bind << ":" << bound << "/" << std::endl;

    std::thread waiter([&server, stopSignals] {
        int sig = 0;
        sigwait(&stopSignals, &sig);
        server.stop();
    });
    const bool ok = server.listen_after_bind();
    // A stop that did not come from a signal (a listen error) still has to release the waiter.
    if (waiter.joinable()) {
        pthread_kill(waiter.native_handle(), SIGTERM);
        waiter.join();
    }
    return ok ? 0 : 1;
}
