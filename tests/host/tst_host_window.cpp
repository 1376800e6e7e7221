// Starts the built kelvora program and checks its window and exit codes from outside.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct HostRun {
    QProcess::ExitStatus status;
    int exitCode;
    QString errorOutput;
};

HostRun runHost(const QMap<QString, QString> &environment, const QStringList &unset = {}) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (auto it = environment.begin(); it != environment.end(); ++it)
        env.insert(it.key(), it.value());
    for (const QString &name : unset)
        env.remove(name);
    process.setProcessEnvironment(env);
    process.start(qEnvironmentVariable("KELVORA_HOST_BINARY"), {QStringLiteral("--ignored-arg")});
    if (!process.waitForStarted(10000) || !process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return {QProcess::CrashExit, -1, QStringLiteral("did not finish")};
    }
    return {process.exitStatus(), process.exitCode(),
            QString::fromUtf8(process.readAllStandardError())};
}

} // namespace

class TestHostWindow : public QObject {
    Q_OBJECT

private:
    QTemporaryDir _data;

private slots:
    void initTestCase() {
        QVERIFY(!qEnvironmentVariable("KELVORA_HOST_BINARY").isEmpty());
        QVERIFY(_data.isValid());
    }

    // The window comes up titled, paints, and closing it ends the program with 0.
    void opensWindowAndExitsZeroAfterClose() {
        const HostRun run = runHost({{"QT_QPA_PLATFORM", "offscreen"},
                                     {"KELVORA_EXIT_AFTER_FIRST_FRAME", "1"},
                                     {"KELVORA_DATA_DIR", _data.path()}});
        QCOMPARE(run.status, QProcess::NormalExit);
        QVERIFY2(run.errorOutput.contains(QStringLiteral("window title=Kelvora ")),
                 qPrintable(run.errorOutput));
        static const QRegularExpression firstFrame(QStringLiteral("^first-frame \\d+$"),
                                                   QRegularExpression::MultilineOption);
        QVERIFY2(firstFrame.match(run.errorOutput).hasMatch(), qPrintable(run.errorOutput));
        QVERIFY2(run.errorOutput.contains(QStringLiteral("first-frame-peak-kb ")),
                 qPrintable(run.errorOutput));
        QCOMPARE(run.exitCode, 0);
    }

    // The network stack is loaded with the first request, after the first frame: the loader's
    // own account of the files it maps (on the same stderr, in order) shows none of it before.
    void networkStackStaysOutOfTheFirstFrame() {
        const HostRun run = runHost({{"QT_QPA_PLATFORM", "offscreen"},
                                     {"KELVORA_EXIT_AFTER_FIRST_FRAME", "1"},
                                     {"KELVORA_DATA_DIR", _data.path()},
                                     {"LD_DEBUG", "files"}});
        QCOMPARE(run.status, QProcess::NormalExit);
        QCOMPARE(run.exitCode, 0);
        static const QRegularExpression firstFrame(QStringLiteral("^first-frame \\d+$"),
                                                   QRegularExpression::MultilineOption);
        const QRegularExpressionMatch frame = firstFrame.match(run.errorOutput);
        QVERIFY2(frame.hasMatch(), qPrintable(run.errorOutput.right(2000)));
        const QString beforeFrame = run.errorOutput.left(frame.capturedStart());
        QVERIFY2(beforeFrame.contains(QStringLiteral("file=libQt6Widgets.so")),
                 "the loader reported no files");
        for (const QString &name :
             {QStringLiteral("libQt6Network"), QStringLiteral("kelvora-network"),
              QStringLiteral("libgssapi_krb5")})
            QVERIFY2(!beforeFrame.contains(name),
                     qPrintable(name + " loaded before the first frame"));
    }

    // The outer frame's corner is at (10, 10) and the client area is 1280 x 720 logical
    // pixels, so the title bar stays on the screen; on a monitor at 150 % that is (15, 15) and
    // 1920 x 1080 physical pixels (Qt scales by the monitor's exact factor, not a rounded
    // one). The offscreen platform gives windows a frame of a few pixels, which shows a client
    // area placed at (10, 10) instead; the X11 row (run under Xvfb by host.tst_host_window_x11,
    // without a window manager) checks that the position reaches the X server as asked.
    void framePlacement_data() {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<int>("dpi"); // of the offscreen monitor; 0: the platform's own
        QTest::addColumn<QPoint>("physicalFrame");
        QTest::addColumn<QSize>("physicalClient");
        const QString platforms =
            qEnvironmentVariable("KELVORA_FRAME_PLATFORMS", QStringLiteral("offscreen"));
        for (const QString &platform : platforms.split(QLatin1Char(','))) {
            if (platform != QLatin1String("offscreen")) {
                QTest::newRow(qPrintable(platform)) << platform << 0 << QPoint() << QSize();
                continue;
            }
            QTest::newRow("offscreen at 100 %")
                << platform << 96 << QPoint(10, 10) << QSize(1280, 720);
            QTest::newRow("offscreen at 125 %")
                << platform << 120 << QPoint(12, 12) << QSize(1600, 900);
            QTest::newRow("offscreen at 150 %")
                << platform << 144 << QPoint(15, 15) << QSize(1920, 1080);
        }
    }

    void framePlacement() {
        QFETCH(QString, platform);
        QFETCH(int, dpi);
        QFETCH(QPoint, physicalFrame);
        QFETCH(QSize, physicalClient);
        if (platform == QLatin1String("xcb"))
            QVERIFY2(!qEnvironmentVariable("DISPLAY").isEmpty(), "the X11 row needs a display");
        QString qpa = platform;
        if (dpi) {
            QFile config(_data.filePath(QStringLiteral("screen-%1.json").arg(dpi)));
            QVERIFY(config.open(QIODevice::WriteOnly));
            config.write(QStringLiteral(R"({"screens": [{"name": "monitor", "x": 0, "y": 0,
                "width": 3840, "height": 2160, "logicalDpi": %1, "logicalBaseDpi": 96}]})")
                             .arg(dpi)
                             .toUtf8());
            config.close();
            qpa += QStringLiteral(":configfile=") + config.fileName();
        }
        const HostRun run = runHost({{"QT_QPA_PLATFORM", qpa},
                                     {"KELVORA_EXIT_AFTER_FIRST_FRAME", "1"},
                                     {"KELVORA_DATA_DIR", _data.path()}});
        QCOMPARE(run.status, QProcess::NormalExit);
        QCOMPARE(run.exitCode, 0);
        static const QRegularExpression line(
            QStringLiteral("^window title=Kelvora frame-x=(-?\\d+) frame-y=(-?\\d+) x=(-?\\d+) "
                           "y=(-?\\d+) width=(\\d+) height=(\\d+) scale=([\\d.]+)$"),
            QRegularExpression::MultilineOption);
        const QRegularExpressionMatch match = line.match(run.errorOutput);
        QVERIFY2(match.hasMatch(), qPrintable(run.errorOutput));
        const auto value = [&match](int group) {
            return match.captured(group).toInt();
        };
        const QPoint frame(value(1), value(2));
        const QSize client(value(5), value(6));
        QCOMPARE(frame, QPoint(10, 10));
        QCOMPARE(client, QSize(1280, 720));
        if (platform == QLatin1String("offscreen")) {
            QVERIFY2(value(3) > 10 && value(4) > 10, qPrintable(match.captured(0)));
            // Physical pixels, truncated as the window system places them.
            const double scale = match.captured(7).toDouble();
            QCOMPARE(QPoint(int(frame.x() * scale), int(frame.y() * scale)), physicalFrame);
            QCOMPARE(QSize(int(client.width() * scale), int(client.height() * scale)),
                     physicalClient);
        } else {
            QVERIFY2(value(3) >= 10 && value(4) >= 10, qPrintable(match.captured(0)));
        }
    }

    void exitsOneWhenNoWindowCanBeCreated_data() {
        QTest::addColumn<QString>("platform");
        QTest::newRow("unknown platform plugin") << QStringLiteral("nonexistent-platform");
        QTest::newRow("X11 without a display") << QStringLiteral("xcb");
    }

    void exitsOneWhenNoWindowCanBeCreated() {
        QFETCH(QString, platform);
        const HostRun run = runHost({{"QT_QPA_PLATFORM", platform},
                                     {"KELVORA_EXIT_AFTER_FIRST_FRAME", "1"},
                                     {"KELVORA_DATA_DIR", _data.path()}},
                                    {QStringLiteral("DISPLAY"), QStringLiteral("WAYLAND_DISPLAY")});
        // A clean exit with 1, not Qt's abort.
        QCOMPARE(run.status, QProcess::NormalExit);
        QCOMPARE(run.exitCode, 1);
        QVERIFY(!run.errorOutput.contains(QStringLiteral("first-frame")));
    }
};

QTEST_GUILESS_MAIN(TestHostWindow)
#include "tst_host_window.moc"
