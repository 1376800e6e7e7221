// The case list as a user opens it, for the comparison with a browser showing the same list:
// a 1280 x 720 window with the case list screen, whose list answer (a file, as the server would
// send it) comes from a loopback socket served by a thread of this process.
//   bench_compare_caselist ANSWER_FILE [IDLE_MS]
// Lines on stderr: "first-frame <ms>" once the cards have been painted (ms since main began),
// then, IDLE_MS later (default 500), "memory peak-kb=<VmHWM> idle-kb=<VmRSS>" and the program
// exits.
#include "app_entry.h"
#include "configs/theme.h"
#include "configs/theme_configs.h"
#include "features/remote/remote_app_config.h"
#include "platform/memory_secret_store.h"
#include "screens/projects/projects_screen.h"
#include "screens/projects/widgets/project_card_grid.h"
#include "screens/register_screens.h"
#include "services/StorageServices/preference_store.h"
#include "services/StorageServices/user_storage_service.h"
#include "widgets/general/app_fonts.h"
#include "widgets/general/navigator.h"
#include "widgets/general/page.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <QCoroTask>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

using namespace kelvora;

namespace {

// Answers every request on one connection: the list answer for the first page of the case
// list, an empty page after it, an empty success for anything else the screen's header asks.
void serve(QTcpServer &server, const QByteArray &listAnswer) {
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&server, &listAnswer] {
        while (QTcpSocket *socket = server.nextPendingConnection()) {
            auto pending = std::make_shared<QByteArray>();
            QObject::connect(
                socket, &QTcpSocket::readyRead, socket, [socket, pending, &listAnswer] {
                    pending->append(socket->readAll());
                    qsizetype end;
                    while ((end = pending->indexOf("\r\n\r\n")) >= 0) {
                        const QByteArray head = pending->left(end);
                        pending->remove(0, end + 4);
                        const QByteArray target = head.split(' ').value(1);
                        // The list is one page; a later page is empty, as the server sends
                        // it when the cases fill the first page exactly.
                        const bool list = target.startsWith("/case/list");
                        const bool laterPage =
                            list && !target.contains("page=1&") && !target.endsWith("page=1");
                        const QByteArray body =
                            !list       ? QByteArray(R"({"isSuccess":true,"data":0})")
                            : laterPage ? QByteArray(R"({"isSuccess":true,"data":{"items":[]}})")
                                        : listAnswer;
                        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                                      "Content-Length: " +
                                      QByteArray::number(body.size()) + "\r\n\r\n" + body);
                    }
                });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

long statusKilobytes(const char *field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').value(0).toLong();
    return -1;
}

} // namespace

int main(int argc, char **argv) {
    QElapsedTimer sinceStart;
    sinceStart.start();
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_compare_caselist ANSWER_FILE [IDLE_MS]\n");
        return 2;
    }
    const int idleMs = argc > 2 ? std::atoi(argv[2]) : 500;
    // KELVORA_BENCH_PHASES=1: the time of each phase of the start on stderr, for profiling.
    const bool phases = qEnvironmentVariableIsSet("KELVORA_BENCH_PHASES");
    const auto phase = [&](const char *name) {
        if (phases)
            std::fprintf(stderr, "phase %s %.2f\n", name, double(sinceStart.nsecsElapsed()) / 1e6);
    };
    // The process settings the program makes before its application object.
    AppEntry::prepareProcess();
    QApplication application(argc, argv);
    phase("application");
    // The list's header gets its account chip and bell, as in the program.
    registerScreens();
    phase("registered");
    QFile answerFile(QString::fromLocal8Bit(argv[1]));
    if (!answerFile.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const QByteArray listAnswer = answerFile.readAll();
    answerFile.close();

    // The server answers from a thread of its own, as a server in another process would: on
    // the interface thread it could only read the request and write the answer between the
    // program's own turns, which put the client's work and the server's in one line.
    QThread serverThread;
    serverThread.setObjectName(QStringLiteral("loopback server"));
    serverThread.start();
    QObject serverHome;
    serverHome.moveToThread(&serverThread);
    QTcpServer *server = nullptr;
    quint16 port = 0;
    QMetaObject::invokeMethod(
        &serverHome,
        [&] {
            server = new QTcpServer;
            if (server->listen(QHostAddress::LocalHost)) {
                serve(*server, listAnswer);
                port = server->serverPort();
            }
        },
        Qt::BlockingQueuedConnection);
    const auto stopServer = qScopeGuard([&] {
        QMetaObject::invokeMethod(
            &serverHome, [&] { delete server; }, Qt::BlockingQueuedConnection);
        serverThread.quit();
        serverThread.wait();
    });
    if (port == 0) {
        std::fprintf(stderr, "cannot listen on loopback\n");
        return 1;
    }
    RemoteAppConfig::instance().baseUrl = QStringLiteral("http://127.0.0.1:%1").arg(port);

    // A signed-in user; the token stays in memory (no credential store is needed here).
    MemorySecretStore secrets;
    SecretStore::setInstance(&secrets);
    UserInfoModel user;
    user.token = QStringLiteral("bench-token");
    QCoro::waitFor(UserStorageService().saveUser(user));
    phase("user saved");

    AppFonts::registerStartupFonts();
    QApplication::setFont(AppFonts::vazir(14));
    QLocale::setDefault(QLocale(QLocale::Persian, QLocale::Iran));
    QApplication::setLayoutDirection(Qt::RightToLeft);
    CurrentTheme::instance().set(ThemeConfigs::getLightThemeData());
    phase("fonts and theme");

    QWidget window;
    window.setWindowTitle(QStringLiteral("Kelvora"));
    window.setGeometry(10, 10, 1280, 720);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *navigator = new Navigator;
    layout->addWidget(navigator);
    auto *screen = new ProjectsScreen;
    navigator->push(new Page(screen));
    phase("screen built");
    QObject::connect(screen, &ProjectsScreen::loadFinished, [&] { phase("list loaded"); });

    // The first frame that counts is the first paint of the card list once it holds the cases.
    ProjectCardGrid *grid = screen->cardGrid();
    bool reported = false;
    struct PaintWatch : QObject {
        std::function<void()> painted;
        bool eventFilter(QObject *, QEvent *event) override {
            if (event->type() == QEvent::Paint)
                painted();
            return false;
        }
    } watch;
    watch.painted = [&] {
        if (reported || !grid->model() || grid->model()->rowCount() == 0)
            return;
        reported = true;
        // Painting and flushing finish in this pass; report right after it.
        QTimer::singleShot(0, [&] {
            std::fprintf(stderr, "first-frame %.2f cases=%d\n",
                         double(sinceStart.nsecsElapsed()) / 1e6, int(screen->projects().size()));
            std::fflush(stderr);
            QTimer::singleShot(idleMs, [] {
                std::fprintf(stderr, "memory peak-kb=%ld idle-kb=%ld\n", statusKilobytes("VmHWM:"),
                             statusKilobytes("VmRSS:"));
                std::fflush(stderr);
                QCoreApplication::quit();
            });
        });
    };
    grid->viewport()->installEventFilter(&watch);
    QTimer::singleShot(30000, [] {
        std::fprintf(stderr, "no painted case list within 30 s\n");
        QCoreApplication::exit(1);
    });
    window.show();
    phase("shown");
    QTimer::singleShot(0, [&] { phase("first turn"); });
    return application.exec();
}
