// Transport security: a server whose certificate cannot be trusted gets no request at all,
// plain http reaches only this machine, and no source turns peer verification down.

#include "features/remote/remote_app_config.h"
#include "services/api/api_service_base.h"
#include "support/await_task.h"
#include "support/temp_stores.h"

#include <QDirIterator>
#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTest>
#include <memory>

using namespace kelvora;

namespace {

QString sourceDir() {
    return qEnvironmentVariable("KELVORA_TEST_SOURCE_DIR");
}

// Test-only certificates (tests/security/certs): a test authority the client is made to
// trust, leaves it signed (valid, expired, for another host) and one signed by itself.
QByteArray certificateFile(const QString &name) {
    QFile file(sourceDir() + QStringLiteral("/tests/security/certs/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing certificate fixture %s", qPrintable(file.fileName()));
    return file.readAll();
}

// A loopback TLS server that records every byte it receives after a completed handshake
// and answers the first complete request with a small JSON envelope.
class TlsServer : public QObject {
public:
    explicit TlsServer(const QString &certificate) {
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(QSslCertificate(certificateFile(certificate)));
        configuration.setPrivateKey(
            QSslKey(certificateFile(QStringLiteral("leaf.key")), QSsl::Rsa));
        configuration.setPeerVerifyMode(QSslSocket::QueryPeer); // the client shows none
        _server.setSslConfiguration(configuration);
        connect(&_server, &QSslServer::startedEncryptionHandshake, this,
                [this](QSslSocket *) { ++handshakes; });
        connect(&_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (_server.hasPendingConnections())
                _accept(static_cast<QSslSocket *>(_server.nextPendingConnection()));
        });
    }

    bool start() { return _server.listen(QHostAddress::LocalHost); }
    QString baseUrl() const {
        return QStringLiteral("https://127.0.0.1:%1").arg(_server.serverPort());
    }

    int handshakes = 0;
    int encryptedConnections = 0;
    QByteArray received;

private:
    void _accept(QSslSocket *socket) {
        ++encryptedConnections;
        socket->setParent(this);
        connect(socket, &QSslSocket::readyRead, this, [this, socket] {
            received += socket->readAll();
            if (!received.contains("\r\n\r\n"))
                return;
            const QByteArray body = R"({"isSuccess":true,"data":{"ok":1}})";
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                          "Connection: close\r\nContent-Length: " +
                          QByteArray::number(body.size()) + "\r\n\r\n" + body);
            socket->disconnectFromHost();
        });
    }

    QSslServer _server;
};

} // namespace

class TestTransport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void trustedCertificateIsAnswered();
    void untrustedCertificateGetsNothing_data();
    void untrustedCertificateGetsNothing();
    void plainHttpOnlyForLoopback_data();
    void plainHttpOnlyForLoopback();
    void noSourceWeakensPeerVerification();

private:
    std::unique_ptr<TempStores> _stores;
};

void TestTransport::initTestCase() {
    QVERIFY2(!sourceDir().isEmpty(), "KELVORA_TEST_SOURCE_DIR is not set");
    QVERIFY(QSslSocket::supportsSsl());
    // The client trusts the test authority as it trusts the system's; nothing else changes.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificates(QSslCertificate::fromData(certificateFile("ca.pem")));
    QSslConfiguration::setDefaultConfiguration(configuration);
}

void TestTransport::init() {
    _stores = std::make_unique<TempStores>();
    RemoteAppConfig::instance().resetForTesting();
}

void TestTransport::cleanup() {
    RemoteAppConfig::instance().resetForTesting();
    _stores.reset();
}

// Without this the refusals below could come from a broken server rather than the check.
void TestTransport::trustedCertificateIsAnswered() {
    TlsServer server(QStringLiteral("valid.pem"));
    QVERIFY(server.start());
    RemoteAppConfig::instance().baseUrl = server.baseUrl();
    ApiServiceBase api;
    ApiServiceBase::GetOptions options{.includeAuth = true, .accessToken = "secret-token"};
    const RawResponse response = awaitTask(api.getResponse("/api/probe", options));
    QCOMPARE(response.status, 200);
    QVERIFY(server.received.startsWith("GET /api/probe HTTP/1.1\r\n"));
    QVERIFY(server.received.contains("Bearer secret-token"));
}

void TestTransport::untrustedCertificateGetsNothing_data() {
    QTest::addColumn<QString>("certificate");
    QTest::newRow("self-signed") << "self_signed.pem";
    QTest::newRow("expired") << "expired.pem";
    QTest::newRow("wrong host") << "wrong_host.pem";
}

void TestTransport::untrustedCertificateGetsNothing() {
    QFETCH(QString, certificate);
    TlsServer server(certificate);
    QVERIFY(server.start());
    RemoteAppConfig::instance().baseUrl = server.baseUrl();
    ApiServiceBase api;

    ApiServiceBase::GetOptions getOptions{.includeAuth = true, .accessToken = "secret-token"};
    QVERIFY_THROWS_EXCEPTION(NetworkError, awaitTask(api.getResponse("/api/probe", getOptions)));
    ApiServiceBase::PostOptions postOptions{.body = QStringLiteral(R"({"note":"text"})"),
                                            .includeAuth = false};
    QVERIFY_THROWS_EXCEPTION(NetworkError, awaitTask(api.postResponse("/api/notes", postOptions)));
    QVERIFY_THROWS_EXCEPTION(NetworkError, awaitTask(api.putResponse("/api/notes/1", "{}")));
    QVERIFY_THROWS_EXCEPTION(NetworkError, awaitTask(api.deleteResponse("/api/notes/1")));
    // An upload: the file's bytes must not leave either.
    HttpFormPart part;
    part.headers = {{"Content-Disposition", R"(form-data; name="file"; filename="a.pdf")"}};
    part.body = "confidential file body";
    const QList<HttpFormPart> form = {part};
    QVERIFY_THROWS_EXCEPTION(NetworkError, awaitTask(api.postMultipart("/api/files", form)));

    RemoteAppConfig &config = RemoteAppConfig::instance();
    QVERIFY(!awaitTask(config._tryLoadFromSource(server.baseUrl() + "/config.json")));
    QVERIFY(config.lastErrorDetails);
    QVERIFY2(config.lastErrorDetails->contains("NetworkException"),
             qPrintable(*config.lastErrorDetails));

    // Every attempt reached the handshake, none got further.
    QVERIFY(server.handshakes >= 6);
    QCOMPARE(server.encryptedConnections, 0);
    QCOMPARE(server.received, QByteArray());
}

void TestTransport::plainHttpOnlyForLoopback_data() {
    QTest::addColumn<QString>("baseUrl");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("remote name") << "http://example.com" << false;
    QTest::newRow("private address") << "http://10.1.2.3:8080" << false;
    QTest::newRow("loopback-looking name") << "http://127.0.0.1.example.com" << false;
    QTest::newRow("localhost subdomain elsewhere") << "http://localhost.example.com" << false;
    QTest::newRow("upper-case scheme") << "HTTP://example.com" << false;
    QTest::newRow("no host") << "http:///api" << false;
    QTest::newRow("IPv4 loopback") << "http://127.0.0.1:9" << true;
    QTest::newRow("IPv6 loopback") << "http://[::1]:9" << true;
    QTest::newRow("localhost") << "http://localhost:9" << true;
    // Addresses are judged in the canonical form QUrl gives them.
    QTest::newRow("IPv4 loopback, other host") << "http://127.0.0.2" << true;
    QTest::newRow("IPv4 loopback, short form") << "http://127.1" << true;
    QTest::newRow("IPv6 loopback, long form") << "http://[0:0:0:0:0:0:0:1]" << true;
    QTest::newRow("IPv4-mapped loopback") << "http://[::ffff:127.0.0.1]" << true;
    QTest::newRow("IPv4-mapped private address") << "http://[::ffff:10.0.0.1]" << false;
    QTest::newRow("IPv4 any address") << "http://0.0.0.0" << false;
    QTest::newRow("IPv6 any address") << "http://[::]" << false;
}

void TestTransport::plainHttpOnlyForLoopback() {
    QFETCH(QString, baseUrl);
    QFETCH(bool, accepted);
    RemoteAppConfig::instance().baseUrl = baseUrl;
    ApiServiceBase api;
    if (accepted) {
        QCOMPARE(api.buildUri("/api/x").path(), QStringLiteral("/api/x"));
        return;
    }
    QVERIFY_THROWS_EXCEPTION(StateError, api.buildUri("/api/x"));
    // Refused before anything is sent: no connection attempt, so no time-out either.
    QElapsedTimer clock;
    clock.start();
    ApiServiceBase::GetOptions options{.includeAuth = true, .accessToken = "secret-token"};
    QVERIFY_THROWS_EXCEPTION(StateError, awaitTask(api.getResponse("/api/x", options)));
    QVERIFY(clock.elapsed() < 1000);
}

void TestTransport::noSourceWeakensPeerVerification() {
    const QStringList forbidden = {QStringLiteral("ignoreSslErrors"), QStringLiteral("VerifyNone"),
                                   QStringLiteral("setPeerVerifyMode")};
    int scanned = 0;
    QStringList findings;
    for (const QString &folder :
         {QStringLiteral("/app"), QStringLiteral("/host"), QStringLiteral("/network")}) {
        QDirIterator it(sourceDir() + folder, {"*.cpp", "*.h"}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(file.readAll());
            ++scanned;
            for (const QString &word : forbidden) {
                if (text.contains(word))
                    findings.append(file.fileName() + QStringLiteral(": ") + word);
            }
        }
    }
    // The scan must have seen the tree, the network layer included.
    QVERIFY2(scanned > 100, qPrintable(QString::number(scanned)));
    QVERIFY(QFile::exists(sourceDir() + "/network/qt_http_transport.cpp"));
    QVERIFY2(findings.isEmpty(), qPrintable(findings.join(u'\n')));
}

QTEST_GUILESS_MAIN(TestTransport)
#include "tst_transport.moc"
