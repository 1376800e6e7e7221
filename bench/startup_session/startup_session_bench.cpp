// Start-up with a stored session: signs a user in once against the reference server (the
// client's own services store the session, the token in the credential store), then starts the
// kelvora program again and again and measures, from fork to the "shell-painted" line on its
// stderr, how long it takes to paint the signed-in shell.
//   bench_startup_session [--runs N] [KELVORA DEVSERVER]
// (the two programs default to the ones beside this one). The session's token needs a real
// credential store: the benchmark runs itself again inside its own D-Bus session with a keyring
// daemon and a throw-away home folder, so it never touches the user's own keyring.
#include "../common/figure_line.h"

#include "features/remote/remote_app_config.h"
#include "models/user/verify_otp_request.h"
#include "platform/keychain_secret_store.h"
#include "platform/secret_store.h"
#include "services/StorageServices/user_storage_service.h"
#include "services/api/auth_api.h"
#include "services/api/user_api_service.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <qcorotask.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace kelvora;

namespace {

const QString phone = QStringLiteral("09127770011");
const QString deviceId = QStringLiteral("bench-startup-session");

// The reference server on a free loopback port with sample data; the codes it sends are read
// from its output.
class Server {
public:
    bool start(const QString &binary, const QString &dataDir) {
        _process.setProcessChannelMode(QProcess::MergedChannels);
        _process.start(binary, {QStringLiteral("--port"), QStringLiteral("0"),
                                QStringLiteral("--data-dir"), dataDir, QStringLiteral("--seed")});
        if (!_process.waitForStarted(5000))
            return false;
        static const QRegularExpression listening(QStringLiteral("listening on (\\S+)"));
        return !(_origin = _waitFor(listening)).isEmpty();
    }
    QString otp(const QString &number) {
        const QRegularExpression line(QStringLiteral("otp %1 (\\d+)").arg(number));
        return _waitFor(line);
    }
    QString origin() const { return _origin; }
    QString output() const { return _output; }
    ~Server() {
        _process.terminate();
        if (!_process.waitForFinished(5000)) {
            _process.kill();
            _process.waitForFinished(2000);
        }
    }

private:
    QString _waitFor(const QRegularExpression &pattern) {
        QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired()) {
            const QRegularExpressionMatch match = pattern.match(_output, _searchFrom);
            if (match.hasMatch()) {
                _searchFrom = match.capturedEnd();
                return match.captured(1);
            }
            _process.waitForReadyRead(50);
            _output += QString::fromUtf8(_process.readAll());
            // The client's requests run on this thread's event loop.
            QCoreApplication::processEvents();
        }
        return QString();
    }

    QProcess _process;
    QString _output;
    QString _origin;
    qsizetype _searchFrom = 0;
};

// Tasks that report failure by value, so waiting on them never meets an exception.
QCoro::Task<bool> sendCode() {
    try {
        AuthApi auth;
        if (!co_await RemoteAppConfig::instance().load())
            co_return false;
        const auto sent = co_await auth.sendOtp(phone, deviceId);
        co_return sent.isSuccess;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "sending the code failed: %s\n", error.what());
        co_return false;
    }
}

QCoro::Task<bool> verifyAndName(QString code) {
    try {
        AuthApi auth;
        VerifyOtpRequest request{phone, code, deviceId, std::nullopt};
        const auto verified = co_await auth.verifyOtp(request);
        if (!verified.isSuccess)
            co_return false;
        // Names complete, so a start goes straight to the shell.
        const bool named = co_await UserApiService().updateUserProfile(QStringLiteral("مریم"),
                                                                       QStringLiteral("احمدی"));
        if (!named)
            co_return false;
        const std::optional<UserInfoModel> stored = co_await UserStorageService().getUser();
        co_return stored && !stored->token.isEmpty();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "signing in failed: %s\n", error.what());
        co_return false;
    }
}

bool startsWith(const std::string &text, const char *prefix) {
    return text.rfind(prefix, 0) == 0;
}

// One start of the program; false when it did not paint the shell within the time limit.
bool runOnce(const char *program, double &milliseconds, double &inProcess) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return false;
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0) {
        dup2(pipeEnds[1], STDERR_FILENO);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        setenv("KELVORA_EXIT_AFTER_SHELL_PAINT", "1", 1);
        execl(program, program, static_cast<char *>(nullptr));
        _exit(127);
    }
    close(pipeEnds[1]);

    // A start that shows sign-in instead never paints the shell: it is stopped after a while.
    std::string pending;
    bool painted = false;
    char buffer[4096];
    for (;;) {
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(pipeEnds[0], &readable);
        timeval wait{10, 0};
        if (select(pipeEnds[0] + 1, &readable, nullptr, nullptr, &wait) <= 0) {
            kill(child, SIGKILL);
            break;
        }
        const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        pending.append(buffer, static_cast<std::size_t>(got));
        std::size_t newline;
        while ((newline = pending.find('\n')) != std::string::npos) {
            const std::string line = pending.substr(0, newline);
            pending.erase(0, newline + 1);
            if (!painted && startsWith(line, "shell-painted ")) {
                painted = true;
                milliseconds = std::chrono::duration<double, std::milli>(
                                   std::chrono::steady_clock::now() - start)
                                   .count();
                inProcess = std::atof(line.c_str() + std::strlen("shell-painted "));
            }
        }
    }
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!painted || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s: no painted shell (exit status %d)\n", program, status);
        return false;
    }
    return true;
}

// Set inside the benchmark's own session, so the inner run measures instead of wrapping again.
const char *const insideSessionVariable = "KELVORA_BENCH_OWN_KEYRING_SESSION";

// Runs this program again under dbus-run-session with an unlocked throw-away keyring in a
// temporary home folder, and returns its exit code.
int runInOwnSession(char **argv) {
    const std::string self = std::filesystem::read_symlink("/proc/self/exe");
    char homeTemplate[] = "/tmp/kelvora-bench-home-XXXXXX";
    const char *home = mkdtemp(homeTemplate);
    if (!home)
        return 1;
    const std::string runtime = std::string(home) + "/run";
    mkdir(runtime.c_str(), 0700);
    const pid_t child = fork();
    if (child < 0)
        return 1;
    if (child == 0) {
        setenv("HOME", home, 1);
        setenv("XDG_DATA_HOME", (std::string(home) + "/.local/share").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        setenv(insideSessionVariable, "1", 1);
        std::vector<const char *> command{
            "dbus-run-session",
            "--",
            "sh",
            "-c",
            "printf bench | gnome-keyring-daemon --unlock --components=secrets >/dev/null && "
            "exec \"$@\"",
            "sh",
            self.c_str()};
        for (char **argument = argv + 1; *argument; ++argument)
            command.push_back(*argument);
        command.push_back(nullptr);
        execvp(command[0], const_cast<char *const *>(command.data()));
        std::fprintf(stderr, "dbus-run-session not found: %s\n", std::strerror(errno));
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // The keyring daemon leaves when its bus goes, and may still write on its way out.
    for (int attempt = 0; attempt < 10; ++attempt) {
        std::error_code ignored;
        std::filesystem::remove_all(home, ignored);
        usleep(200 * 1000);
        if (!std::filesystem::exists(home))
            break;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

} // namespace

int main(int argc, char **argv) {
    if (!std::getenv(insideSessionVariable))
        return runInOwnSession(argv);
    int runs = 15;
    int argument = 1;
    if (argc > 2 && std::strcmp(argv[1], "--runs") == 0) {
        runs = std::max(1, std::atoi(argv[2]));
        argument = 3;
    }
    const std::string here = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    std::string program = here + "/kelvora";
    std::string serverBinary = here + "/kelvora-devserver";
    if (argc - argument == 2) {
        program = argv[argument];
        serverBinary = argv[argument + 1];
    } else if (argc != argument) {
        std::fprintf(stderr, "usage: %s [--runs N] [KELVORA DEVSERVER]\n", argv[0]);
        return 2;
    }
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);

    // Both this driver and the measured program keep their preferences in this folder.
    QTemporaryDir clientData;
    QTemporaryDir serverData;
    if (!clientData.isValid() || !serverData.isValid())
        return 1;
    qputenv("KELVORA_DATA_DIR", clientData.path().toUtf8());

    QCoreApplication application(argc, argv);
    Server server;
    if (!server.start(QString::fromStdString(serverBinary), serverData.path())) {
        std::fprintf(stderr, "the reference server did not start:\n%s\n",
                     qUtf8Printable(server.output()));
        return 1;
    }
    const QByteArray config =
        (server.origin() + QStringLiteral("/mobile_app_config.json")).toUtf8();
    qputenv("KELVORA_REMOTE_CONFIG_URL", config);
    qputenv("KELVORA_REMOTE_CONFIG_URL2", config);

    if (!QCoro::waitFor(sendCode())) {
        std::fprintf(stderr, "the server sent no code:\n%s\n", qUtf8Printable(server.output()));
        return 1;
    }
    const QString code = server.otp(phone);
    if (code.isEmpty() || !QCoro::waitFor(verifyAndName(code))) {
        std::fprintf(stderr, "signing in failed:\n%s\n", qUtf8Printable(server.output()));
        return 1;
    }
    auto *keychain = dynamic_cast<KeychainSecretStore *>(&SecretStore::instance());
    if (!keychain || keychain->usesMemory()) {
        std::fprintf(stderr, "no credential store: the token stayed in this process's memory, so "
                             "no start would have a session\n");
        return 1;
    }

    std::vector<double> total;
    std::vector<double> inProcess;
    double milliseconds = 0;
    double sinceMain = 0;
    // One unmeasured start warms the file cache.
    if (!runOnce(program.c_str(), milliseconds, sinceMain))
        return 1;
    for (int i = 0; i < runs; ++i) {
        if (!runOnce(program.c_str(), milliseconds, sinceMain))
            return 1;
        total.push_back(milliseconds);
        inProcess.push_back(sinceMain);
    }
    const double medianMs = median(total);
    std::printf("runs: %d\n", runs);
    std::printf("start-up with session to painted shell: median %.1f ms (min %.1f, max %.1f); "
                "in process (from main) median %.1f ms\n",
                medianMs, *std::min_element(total.begin(), total.end()),
                *std::max_element(total.begin(), total.end()), median(inProcess));
    BenchFigure::print("startup with session to painted shell", medianMs, "ms", 400);
    return 0;
}
