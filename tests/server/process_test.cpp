#include <httplib.h>
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <poll.h>
#include <random>
#include <regex>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// The program as the README runs it: a child process whose standard output is read line by line.
class Child {
public:
    explicit Child(const std::vector<std::string> &args) {
        int fds[2];
        if (pipe(fds) != 0)
            throw std::runtime_error("pipe");
        _pid = fork();
        if (_pid == 0) {
            dup2(fds[1], STDOUT_FILENO);
            close(fds[0]);
            close(fds[1]);
            std::vector<char *> argv;
            static std::string program = KELVORA_DEVSERVER_PATH;
            argv.push_back(program.data());
            for (const auto &a : args)
                argv.push_back(const_cast<char *>(a.c_str()));
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        close(fds[1]);
        _out = fds[0];
    }
    ~Child() {
        if (_pid > 0 && !_reaped) {
            kill(_pid, SIGKILL);
            waitpid(_pid, nullptr, 0);
        }
        close(_out);
    }

    // The next line of output, or "" after the time-out or at end of output.
    std::string readLine(int timeoutMs = 5000) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (true) {
            const size_t nl = _buffer.find('\n');
            if (nl != std::string::npos) {
                std::string line = _buffer.substr(0, nl);
                _buffer.erase(0, nl + 1);
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  deadline - std::chrono::steady_clock::now())
                                  .count();
            if (left <= 0)
                return "";
            pollfd p{_out, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left)) <= 0)
                return "";
            char chunk[512];
            const ssize_t n = read(_out, chunk, sizeof chunk);
            if (n <= 0)
                return "";
            _buffer.append(chunk, static_cast<size_t>(n));
        }
    }

    // Exit status after the signal, or -1 when it does not end within the time-out.
    int stopWith(int signal, int timeoutMs = 5000) {
        kill(_pid, signal);
        return waitExit(timeoutMs);
    }

    int waitExit(int timeoutMs = 5000) {
        for (int waited = 0; waited < timeoutMs; waited += 10) {
            int status = 0;
            if (waitpid(_pid, &status, WNOHANG) == _pid) {
                _reaped = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    }

private:
    pid_t _pid = -1;
    int _out = -1;
    bool _reaped = false;
    std::string _buffer;
};

std::filesystem::path freshDir() {
    std::random_device random;
    return std::filesystem::temp_directory_path() /
           ("kelvora-process-test-" + std::to_string(random()) + "/nested");
}

} // namespace

TEST(Program, PrintsAddressAndCodesAndStopsOnSignals) {
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        const auto dir = freshDir();
        Child child({"--port", "0", "--data-dir", dir.string(), "--seed"});
        const std::string first = child.readLine();
        std::smatch match;
        ASSERT_TRUE(
            std::regex_match(first, match, std::regex(R"(listening on http://127\.0\.0\.1:(\d+))")))
            << first;
        EXPECT_TRUE(std::filesystem::is_directory(dir)); // created with its parents
        const int port = std::stoi(match[1]);

        httplib::Client client("127.0.0.1", port);
        auto res = client.Post("/api/auth/send-otp", R"({"phoneNumber":"09121112233"})",
                               "application/json");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200);
        const std::string otp = child.readLine();
        EXPECT_TRUE(std::regex_match(otp, std::regex("otp 09121112233 [0-9]{5}"))) << otp;

        EXPECT_EQ(child.stopWith(signal), 0);
        std::filesystem::remove_all(dir.parent_path());
    }
}

TEST(Program, RefusesRemoteHostWithoutPermissionAndBadOptions) {
    for (const std::vector<std::string> &args : {std::vector<std::string>{"--host", "0.0.0.0"},
                                                 {"--port", "70000"},
                                                 {"--faults", "2"},
                                                 {"--unknown"}}) {
        SCOPED_TRACE(args[0]);
        Child child(args);
        EXPECT_EQ(child.readLine(2000), "");
        EXPECT_EQ(child.waitExit(), 2);
    }
}
