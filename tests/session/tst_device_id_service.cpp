#include "platform/device_channel.h"
#include "services/StorageServices/preference_store.h"
#include "services/device_id_service.h"
#include "support/temp_stores.h"

#include <QCoroTask>
#include <QRegularExpression>
#include <QtTest>
#include <stdexcept>

using namespace kelvora;

namespace {

const QString deviceIdKey = QStringLiteral("kelvora.device_id");

// A native side that answers with a fixed value, or fails.
class AnsweringChannel : public DeviceChannel {
public:
    std::optional<QVariant> answer;
    bool fail = false;
    QStringList calls;

    QCoro::Task<std::optional<QVariant>> invoke(QString method) override {
        calls << method;
        if (fail)
            throw std::runtime_error("channel broke");
        co_return answer;
    }
};

// Installs a channel for one test and puts the desktop's back afterwards.
struct ChannelGuard {
    explicit ChannelGuard(DeviceChannel *channel) : previous(DeviceChannel::setInstance(channel)) {}
    ~ChannelGuard() { DeviceChannel::setInstance(previous); }
    DeviceChannel *previous;
};

} // namespace

class TestDeviceIdService : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void desktopChannelHasNoHandler();
    void generatesStoresAndKeeps();
    void keepsStoredIdentifier();
    void emptyStoredIdentifierIsReplaced();
    void nativeAnswer_data();
    void nativeAnswer();
};

void TestDeviceIdService::desktopChannelHasNoHandler() {
    QCOMPARE(QCoro::waitFor(DeviceChannel::instance().invoke(QStringLiteral("getDeviceId"))),
             std::nullopt);
}

void TestDeviceIdService::generatesStoresAndKeeps() {
    TempStores stores;
    QString first = QCoro::waitFor(DeviceIdService().getDeviceId());
    static const QRegularExpression shape(QStringLiteral(R"(^(\d{16})-(\d{1,10})$)"));
    QRegularExpressionMatch match = shape.match(first);
    QVERIFY2(match.hasMatch(), qPrintable(first));
    // The first part is the current time in microseconds.
    qint64 micros = match.captured(1).toLongLong();
    qint64 nowMicros = QDateTime::currentMSecsSinceEpoch() * 1000;
    QVERIFY(qAbs(nowMicros - micros) < 60'000'000);
    QVERIFY(match.captured(2).toLongLong() < 2147483647);
    QCOMPARE(PreferenceStore::instance().getString(deviceIdKey), std::optional(first));

    DeviceIdService service;
    QCOMPARE(QCoro::waitFor(service.getDeviceId()), first);
    QCOMPARE(QCoro::waitFor(DeviceIdService().getDeviceId()), first);

    // A fresh store gets a different identifier.
    TempStores other;
    QVERIFY(QCoro::waitFor(service.getDeviceId()) != first);
}

void TestDeviceIdService::keepsStoredIdentifier() {
    TempStores stores;
    PreferenceStore::instance().setString(deviceIdKey, QStringLiteral("legacy-id"));
    QCOMPARE(QCoro::waitFor(DeviceIdService().getDeviceId()), QStringLiteral("legacy-id"));
}

void TestDeviceIdService::emptyStoredIdentifierIsReplaced() {
    TempStores stores;
    PreferenceStore::instance().setString(deviceIdKey, QString());
    QString id = QCoro::waitFor(DeviceIdService().getDeviceId());
    QVERIFY(!id.isEmpty());
    QCOMPARE(PreferenceStore::instance().getString(deviceIdKey), std::optional(id));
}

void TestDeviceIdService::nativeAnswer_data() {
    QTest::addColumn<QVariant>("answer"); // invalid: no answer
    QTest::addColumn<bool>("fail");
    QTest::addColumn<QString>("expected"); // empty: the stored fallback
    QTest::newRow("text is trimmed")
        << QVariant(QStringLiteral("  native-7 \n")) << false << "native-7";
    QTest::newRow("blank answer") << QVariant(QStringLiteral("   ")) << false << QString();
    QTest::newRow("no answer") << QVariant() << false << QString();
    QTest::newRow("not text") << QVariant(42) << false << QString();
    QTest::newRow("channel error") << QVariant() << true << QString();
}

void TestDeviceIdService::nativeAnswer() {
    QFETCH(QVariant, answer);
    QFETCH(bool, fail);
    QFETCH(QString, expected);
    TempStores stores;
    PreferenceStore::instance().setString(deviceIdKey, QStringLiteral("stored-id"));
    AnsweringChannel channel;
    if (answer.isValid())
        channel.answer = answer;
    channel.fail = fail;
    ChannelGuard guard(&channel);
    QString id = QCoro::waitFor(DeviceIdService().getDeviceId());
    QCOMPARE(channel.calls, QStringList{QStringLiteral("getDeviceId")});
    QCOMPARE(id, expected.isEmpty() ? QStringLiteral("stored-id") : expected);
}

QTEST_GUILESS_MAIN(TestDeviceIdService)
#include "tst_device_id_service.moc"
