#include "dev_server.h"
#include "server_options.h"

#include <csignal>
#include <iostream>
#include <pthread.h>
#include <thread>

using namespace kelvora::server;

int main(int argc, char **argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    ParseResult parsed = parseCommandLine(args);
    if (parsed.helpRequested) {
        std::cout << usageText();
        return 0;
    }
    if (!parsed.config) {
        std::cerr << "kelvora-devserver: " << parsed.error << "\n" << usageText();
        return 2;
    }

    // SIGINT and SIGTERM are taken by one waiting thread; every other thread has them blocked.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    try {
        DevServer server(std::move(*parsed.config));
        server.start();
        std::cout << "listening on " << server.origin() << std::endl;
        std::thread waiter([&] {
            int received = 0;
            sigwait(&stopSignals, &received);
            std::cerr << "stopping on signal " << received << std::endl;
            server.requestStop();
        });
        server.wait();
        if (waiter.joinable()) {
            // The server stopped for another reason: wake the waiter so it can end.
            pthread_kill(waiter.native_handle(), SIGTERM);
            waiter.join();
        }
    } catch (const std::exception &error) {
        std::cerr << "kelvora-devserver: " << error.what() << std::endl;
        return 1;
    }
    return 0;
}
