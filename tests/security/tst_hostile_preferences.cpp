// A preference file that is damaged or written by someone else must never keep the program
// from starting: whatever it holds, the start-up ends on the sign-in screen, signed out.

#include "app_entry.h"
#include "gate/gate_fixture.h"
#include "platform/secret_store.h"
#include "screens/auth/login_screen.h"
#include "screens/home/home_screen.h"
#include "services/StorageServices/preference_store.h"
#include "support/program_look.h"
#include "widgets/general/navigator.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QtTest>
#include <memory>

using namespace kelvora;

namespace {

// Polls instead of waiting on a signal: each qWait(20) runs the event loop, so the start-up moves
// on between looks. The search covers children at any depth and passes over a screen that is
// hidden or already finished. Returns null once timeoutMs has run out.
template <typename Screen> Screen *waitForScreen(QWidget *window, int timeoutMs = 10000) {
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        for (Screen *screen : window->findChildren<Screen *>())
            if (screen->isVisible() && !screen->isFinished())
                return screen;
        QTest::qWait(20);
    }
    return nullptr;
}

// The fixed seed gives the same bytes on each run, so a failing row can be repeated. bounded(256)
// yields 0 to 255, and the loop overwrites the whole uninitialized buffer.
QByteArray randomBytes(quint32 seed, int size) {
    QRandomGenerator generator(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &byte : bytes)
        byte = static_cast<char>(generator.bounded(256));
    return bytes;
}

} // namespace

class TestHostilePreferences : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void startsFromAnyPreferenceFile_data();
    void startsFromAnyPreferenceFile();
    void cleanup();

private:
    // A member rather than a local, so that cleanup() can still destroy the window when a failed
    // check returns early from the test.
    std::unique_ptr<QWidget> _window;
};

void TestHostilePreferences::startsFromAnyPreferenceFile_data() {
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<bool>("validTokenStored"); // a live token waits in the credential store
    QTest::addColumn<bool>("signedIn");

    // The same start with an intact record signs in: the rows below are signed out by their
    // contents, not by the harness.
    QTest::newRow("intact record (control)") << QByteArray() << false << true;

    for (const auto &[seed, size] : {std::pair{1u, 1}, {2u, 97}, {3u, 4096}, {4u, 65536}})
        QTest::addRow("random %d bytes", size) << randomBytes(seed, size) << false << false;
    // From here on, most rows also put a live token in the credential store: a damaged record must
    // end signed out even though a usable token is at hand.
    QTest::newRow("random bytes after a valid header")
        << QByteArray("[prefs]\nuser_data=") + randomBytes(5, 512) << true << false;

    const QByteArray token = GateFixture::token(3600).toLatin1();
    QTest::newRow("unterminated section")
        << QByteArray("[prefs\nuser_data={\"firstName\"") << true << false;
    QTest::newRow("record not JSON")
        << QByteArray("[prefs]\nuser_data=not json at all") << true << false;
    // The raw string keeps the backslashes, so the file holds escaped quotes around well-formed
    // JSON; only the kinds of the values are wrong.
    QTest::newRow("record of the wrong kinds") << QByteArray(R"([prefs]
user_data="{\"firstName\": 5, \"lastName\": [], \"phoneNumber\": {}}"
)") << true << false;
    QTest::newRow("record is a list")
        << QByteArray("[prefs]\nuser_data=\"[1, 2, 3]\"") << true << false;
    QTest::newRow("token only in the record, expired")
        << QByteArray("[prefs]\nuser_data=\"{\\\"token\\\": \\\"") +
               GateFixture::token(-3600).toLatin1() + "\\\", \\\"firstName\\\": \\\"x\\\"}\""
        << false << false;
    // The array holds a NUL inside the value, so its length must come from sizeof, less the
    // terminator; a length found by scanning would end at that NUL. The bytes c3 28 are invalid
    // UTF-8 because 28 cannot continue the sequence c3 opens.
    static const char binary[] = "[prefs]\nuser_data=\"{\0\xff\xfe}\"\ntheme_mode=\xc3\x28\n";
    QTest::newRow("NUL bytes and invalid UTF-8")
        << QByteArray(binary, sizeof(binary) - 1) << true << false;
    // @Variant and @ByteArray are the notation QSettings uses for typed values in INI files. The
    // live token sits under a separate [user_data] section and must not sign anyone in.
    QTest::newRow("theme and keys of other kinds")
        << QByteArray("[prefs]\ntheme_mode=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x10)\n"
                      "user_data=@ByteArray(\\xff\\0)\n[user_data]\ntoken=") +
               token + "\n"
        << true << false;
    // 1 << 20 is 1,048,576 opening braces on one line, none of them closed.
    QTest::newRow("very long line")
        << QByteArray("[prefs]\nuser_data=") + QByteArray(1 << 20, '{') << true << false;
}

void TestHostilePreferences::startsFromAnyPreferenceFile() {
    QFETCH(QByteArray, contents);
    QFETCH(bool, validTokenStored);
    QFETCH(bool, signedIn);
    GateFixture fixture;
    QVERIFY(fixture.started);
    fixture.serveConfig({{"minVersion", "1.0.0"}});

    // The bytes go to the file directly, past the store, and the file is closed so they are
    // flushed before useFile() is called on the same path.
    const QString path = PreferenceStore::instance().filePath();
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(contents), contents.size());
    file.close();
    PreferenceStore::instance().useFile(path);
    // Comes after the file is written, since truncating it later would wipe a stored user; the
    // control row starts from an empty file.
    if (signedIn) {
        GateFixture::storeUser(GateFixture::token(3600));
        fixture.serveProfile(
            200, R"({"isSuccess":true,"data":{"id":1,"firstName":"سارا","lastName":"احمدی"}})");
    }
    if (validTokenStored)
        awaitTask(SecretStore::instance().writeSecret("user_data.token", GateFixture::token(3600)));

    _window = std::make_unique<QWidget>();
    _window->resize(1000, 720);
    AppEntry::main(_window.get(), {});
    _window->show();
    QVERIFY(QTest::qWaitForWindowExposed(_window.get()));

    if (signedIn) {
        QVERIFY2(waitForScreen<HomeScreen>(_window.get()), "the intact session did not sign in");
    } else {
        QVERIFY2(waitForScreen<LoginScreen>(_window.get()),
                 "the start-up did not end on the sign-in screen");
        // Looks for hidden home screens too, so one built behind the sign-in screen also fails the
        // row.
        QVERIFY(_window->findChildren<HomeScreen *>().isEmpty());
    }
    // The configuration was fetched: the start-up really ran past the gate.
    QVERIFY(!fixture.requestsTo("/config.json").isEmpty());
    cleanup(); // before the fixture's stores and server go
}

// Runs twice when a row passes: called at the end of the test, then by Qt Test. The second reset()
// finds a null pointer and does nothing.
void TestHostilePreferences::cleanup() {
    _window.reset();
    // Flows awaiting the closed pages resume now rather than never.
    QCoreApplication::sendPostedEvents();
    // Deferred deletions are asked for by type because a plain sendPostedEvents() may leave them
    // queued, depending on the event loop level. Coming second, it also covers objects that the
    // resumed flows hand to deleteLater().
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

KELVORA_WIDGET_TEST_MAIN(TestHostilePreferences)
#include "tst_hostile_preferences.moc"
