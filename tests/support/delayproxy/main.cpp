// delayproxy: the test suite's delaying TCP proxy as a command, for measuring
// the program by hand against a back office "far away".
//
//   delayproxy --target HOST:PORT [--listen PORT] [--delay MS]
//              [--mode forward|hole|refuse] [--control FIFO]
//
// It prints "listening on PORT" once it accepts connections, then reads
// commands, one a line, from standard input and, with --control, from the
// named pipe (reopened after each writer, so `echo hole > FIFO` works):
//   delay MS        hold each chunk MS ms each way from now on
//   forward | hole | refuse
//                   switch the mode (see tests/support/delayproxy.h)
//   cut             close every open connection (a server restart)
//   status          print mode, delay and counters
//   quit            stop
// Without commands it runs until it is interrupted or terminated.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

#include "tests/support/delayproxy.h"

using testsupport::DelayProxy;

namespace {

std::mutex outputLock;

void say(const std::string& line) {
    std::lock_guard<std::mutex> guard(outputLock);
    std::cout << line << std::endl;
}

bool parseMode(const std::string& word, DelayProxy::Mode* mode) {
    if (word == "forward") *mode = DelayProxy::Mode::Forward;
    else if (word == "hole") *mode = DelayProxy::Mode::BlackHole;
    else if (word == "refuse") *mode = DelayProxy::Mode::Refuse;
    else return false;
    return true;
}

// Runs one command line; false for quit.
bool command(DelayProxy& proxy, const std::string& line) {
    std::istringstream in(line);
    std::string word;
    if (!(in >> word)) return true;
    DelayProxy::Mode mode;
    if (word == "quit") return false;
    if (word == "delay") {
        int ms = -1;
        if (!(in >> ms) || ms < 0) {
            say("error: delay needs a number of milliseconds");
            return true;
        }
        proxy.setDelayMs(ms);
        say("delay " + std::to_string(ms));
    } else if (parseMode(word, &mode)) {
        proxy.setMode(mode);
        say(std::string("mode ") + DelayProxy::modeName(mode));
    } else if (word == "cut") {
        proxy.cutAll();
        say("cut");
    } else if (word == "status") {
        say(std::string("mode ") + DelayProxy::modeName(proxy.mode()) + " delay " + std::to_string(proxy.delayMs()) +
            " open " + std::to_string(proxy.openConnections()) + " accepted " +
            std::to_string(proxy.acceptedConnections()) + " to-target " + std::to_string(proxy.bytesToTarget()) +
            " to-clients " + std::to_string(proxy.bytesToClients()));
    } else {
        say("error: unknown command " + word);
    }
    return true;
}

int usage() {
    std::cerr << "usage: delayproxy --target HOST:PORT [--listen PORT] [--delay MS] "
                 "[--mode forward|hole|refuse] [--control FIFO]\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    DelayProxy::Options options;
    std::string control;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
        if (arg == "--target") {
            std::string target = value();
            auto colon = target.rfind(':');
            if (colon == std::string::npos) return usage();
            options.targetHost = target.substr(0, colon);
            options.targetPort = static_cast<uint16_t>(std::atoi(target.c_str() + colon + 1));
        } else if (arg == "--listen") {
            options.listenPort = static_cast<uint16_t>(std::atoi(value().c_str()));
        } else if (arg == "--delay") {
            options.delayMs = std::atoi(value().c_str());
        } else if (arg == "--mode") {
            if (!parseMode(value(), &options.mode)) return usage();
        } else if (arg == "--control") {
            control = value();
        } else {
            return usage();
        }
    }
    if (options.targetPort == 0) return usage();

    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    DelayProxy proxy(options);
    std::string error;
    if (!proxy.start(&error)) {
        std::cerr << "delayproxy: " << error << "\n";
        return 1;
    }
    say("listening on " + std::to_string(proxy.port()));

    auto quit = [] { kill(getpid(), SIGTERM); };
    std::thread([&proxy, quit] {
        std::string line;
        while (std::getline(std::cin, line)) {
            if (!command(proxy, line)) return quit();
        }
    }).detach();
    if (!control.empty()) {
        std::thread([&proxy, control, quit] {
            for (;;) {
                FILE* pipe = std::fopen(control.c_str(), "r");
                if (!pipe) {
                    say("error: cannot open " + control + ": " + std::strerror(errno));
                    return;
                }
                char buffer[512];
                while (std::fgets(buffer, sizeof buffer, pipe)) {
                    if (!command(proxy, buffer)) {
                        std::fclose(pipe);
                        return quit();
                    }
                }
                std::fclose(pipe);
            }
        }).detach();
    }
    int signal = 0;
    sigwait(&signals, &signal);
    return 0;
}
