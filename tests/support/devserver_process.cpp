#include "support/devserver_process.h"

#include "features/remote/remote_app_config.h"
#include "services/api/auth_api.h"
#include "services/auth_session_service.h"
#include "services/device_id_service.h"
#include "support/await_task.h"

#include <QDeadlineTimer>
#include <QTest>

using namespace kelvora;

DevServerProcess::~DevServerProcess() {
    stop();
}

QString DevServerProcess::binaryPath() {
    return qEnvironmentVariable("KELVORA_DEVSERVER");
}

bool DevServerProcess::start(const QStringList &extraArguments) {
    QString binary = binaryPath();
    if (binary.isEmpty()) {
        _error = QStringLiteral("KELVORA_DEVSERVER is not set");
        return false;
    }
    QStringList arguments{QStringLiteral("--port"), QStringLiteral("0"),
                          QStringLiteral("--data-dir"), _dataDir.path(), QStringLiteral("--seed")};
    arguments += extraArguments;
    _process.setProcessChannelMode(QProcess::MergedChannels);
    QObject::connect(&_process, &QProcess::readyRead, [this] { _readOutput(); });
    _process.start(binary, arguments);
    if (!_process.waitForStarted(5000)) {
        _error = _process.errorString();
        return false;
    }
    QDeadlineTimer deadline(10000);
    while (!_origin.isValid() && !deadline.hasExpired()) {
        if (_process.state() != QProcess::Running) {
            _error = QStringLiteral("server exited: ") + _output;
            return false;
        }
        _process.waitForReadyRead(100);
        _readOutput();
    }
    if (!_origin.isValid())
        _error = QStringLiteral("server printed no address: ") + _output;
    return _origin.isValid();
}

void DevServerProcess::stop() {
    if (_process.state() == QProcess::NotRunning)
        return;
    _process.terminate();
    if (!_process.waitForFinished(5000)) {
        _process.kill();
        _process.waitForFinished(2000);
    }
}

QUrl DevServerProcess::configUrl() const {
    QUrl url = _origin;
    url.setPath(QStringLiteral("/mobile_app_config.json"));
    return url;
}

QString DevServerProcess::waitForOtp(const QString &phone, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    _readOutput();
    // A code printed before the call counts too, as long as no earlier call returned it.
    while (_otpSerial.value(phone) <= _returnedSerial.value(phone) && !deadline.hasExpired()) {
        // The client under test runs on this thread's event loop, so keep it turning.
        QTest::qWait(20);
        _readOutput();
    }
    if (_otpSerial.value(phone) <= _returnedSerial.value(phone))
        return QString();
    _returnedSerial.insert(phone, _otpSerial.value(phone));
    return _otps.value(phone);
}

void DevServerProcess::_readOutput() {
    QString chunk = QString::fromUtf8(_process.readAll());
    if (chunk.isEmpty())
        return;
    _output += chunk;
    _pending += chunk;
    qsizetype end;
    while ((end = _pending.indexOf(u'\n')) >= 0) {
        QString line = _pending.left(end).trimmed();
        _pending.remove(0, end + 1);
        if (line.startsWith(QLatin1String("listening on "))) {
            _origin = QUrl(line.mid(13).trimmed());
        } else if (line.startsWith(QLatin1String("otp "))) {
            QStringList parts = line.split(u' ', Qt::SkipEmptyParts);
            if (parts.size() >= 3) {
                _otps.insert(parts.at(1), parts.at(2));
                _otpSerial[parts.at(1)] += 1;
            }
        }
    }
}

QString DevServerProcess::signIn(const QString &phone) {
    RemoteAppConfig::instance().baseUrl = _origin.toString() + QStringLiteral("/api");
    AuthSessionService::instance().reset();
    AuthApi auth;
    const QString device = awaitTask(DeviceIdService().getDeviceId());
    const auto sent = awaitTask(auth.sendOtp(phone, device));
    if (!sent.isSuccess)
        return QStringLiteral("send-otp failed: ") + sent.message.value_or(QString());
    const QString code = waitForOtp(phone);
    if (code.isEmpty())
        return QStringLiteral("the server printed no code for ") + phone;
    VerifyOtpRequest request{phone, code, device, VerifyOtpRequest::desktopPlatform};
    const auto verified = awaitTask(auth.verifyOtp(request));
    if (!verified.isSuccess)
        return QStringLiteral("verify-otp failed: ") + verified.message.value_or(QString());
    return QString();
}
