#include "platform/keychain_secret_store.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QtTest>

using namespace kelvora;

// Runs with no reachable credential store: the session bus address points nowhere, as on a
// machine without a desktop session.
class TestKeychainSecretStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void fallsBackToMemoryWithoutCredentialStore();
};

void TestKeychainSecretStore::initTestCase() {
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/kelvora-test-bus");
}

void TestKeychainSecretStore::fallsBackToMemoryWithoutCredentialStore() {
    using namespace std::chrono_literals;
    KeychainSecretStore store(
        QStringLiteral("kelvora-test-") + QString::number(QCoreApplication::applicationPid()), 5s);
    QElapsedTimer clock;
    clock.start();
    QCoro::waitFor(store.writeSecret(QStringLiteral("k"), QStringLiteral("secret-value")));
    QVERIFY(store.usesMemory());
    QCOMPARE(QCoro::waitFor(store.readSecret(QStringLiteral("k"))),
             std::optional(QStringLiteral("secret-value")));
    QCOMPARE(QCoro::waitFor(store.readSecret(QStringLiteral("other"))), std::nullopt);
    QCoro::waitFor(store.removeSecret(QStringLiteral("k")));
    QCOMPARE(QCoro::waitFor(store.readSecret(QStringLiteral("k"))), std::nullopt);
    // Bounded by the answer wait even if the job never answered.
    QVERIFY2(clock.elapsed() < 8000, qPrintable(QString::number(clock.elapsed())));

    // Memory is per store and per run: a new store starts out empty.
    KeychainSecretStore fresh(QStringLiteral("kelvora-test-fresh"), 5s);
    QCOMPARE(QCoro::waitFor(fresh.readSecret(QStringLiteral("k"))), std::nullopt);
    QVERIFY(fresh.usesMemory());
}

QTEST_GUILESS_MAIN(TestKeychainSecretStore)
#include "tst_keychain_secret_store.moc"
