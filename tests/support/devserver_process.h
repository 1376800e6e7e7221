#pragma once

#include <QHash>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

// The reference server as a child process of an end-to-end test: started on a free loopback
// port with sample data in a fresh folder, stopped when the object dies. The one-time codes
// it prints ("otp PHONE CODE") are collected so a test can sign in like a person would.
class DevServerProcess {
public:
    DevServerProcess() = default;
    ~DevServerProcess();
    DevServerProcess(const DevServerProcess &) = delete;
    DevServerProcess &operator=(const DevServerProcess &) = delete;

    // Path of the server binary, from KELVORA_DEVSERVER; empty when it was not built.
    static QString binaryPath();

    // Starts the server with --seed and the given extra options; false (with error()) when it
    // does not print its address within a few seconds.
    bool start(const QStringList &extraArguments = {});
    void stop();

    QUrl origin() const { return _origin; }
    QUrl configUrl() const;
    QString error() const { return _error; }
    // The newest code the server sent to this number that no earlier call returned, waiting
    // up to `timeoutMs` for one; empty when none came.
    QString waitForOtp(const QString &phone, int timeoutMs = 5000);
    QString output() const { return _output; }
    // Points the client at this server and signs `phone` in through the client's own sign-in
    // services with the code the server printed, as a person would; the stored user is then
    // signed in. Returns an empty text on success, else what went wrong.
    QString signIn(const QString &phone);

private:
    void _readOutput();

    QProcess _process;
    QTemporaryDir _dataDir;
    QUrl _origin;
    QString _error;
    QString _output;
    QString _pending;
    QHash<QString, QString> _otps;
    QHash<QString, int> _otpSerial;
    QHash<QString, int> _returnedSerial;
};
