#pragma once

#include "kelvora_export.h"

#include <QObject>
#include <QString>
#include <memory>

namespace kelvora {

// The platform's SMS code autofill: while listening it delivers the text of each incoming
// verification message. A desktop has no SMS inbox, so its listener never delivers anything;
// the sign-in screen still runs the whole subscription so the path stays real.
class KELVORA_CORE_EXPORT SmsCodeListener : public QObject {
    Q_OBJECT
public:
    ~SmsCodeListener() override = default;

    virtual void listenForCode() = 0;
    virtual void stopListening() = 0;
    virtual bool isListening() const = 0;

    // The process-wide listener; the desktop one unless a test installed its own.
    static SmsCodeListener &instance();
    // Installs `listener` (nullptr restores the desktop one).
    static void setInstance(std::shared_ptr<SmsCodeListener> listener);

Q_SIGNALS:
    // The whole text of a received message; the receiver picks the code out of it.
    void messageReceived(const QString &text);
};

// The desktop listener: keeps the listening state, delivers nothing.
class KELVORA_CORE_EXPORT DesktopSmsCodeListener : public SmsCodeListener {
    Q_OBJECT
public:
    void listenForCode() override { _listening = true; }
    void stopListening() override { _listening = false; }
    bool isListening() const override { return _listening; }

private:
    bool _listening = false;
};

} // namespace kelvora
