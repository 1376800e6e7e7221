#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// Collects every log line written while it lives (diagnostic lines included when the
// diagnostics category is on).
class LogCapture {
public:
    LogCapture() {
        lines().clear();
        _previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture() { qInstallMessageHandler(_previous); }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    static QStringList &lines() {
        static QStringList captured;
        return captured;
    }
    static bool contains(const QString &line) { return lines().contains(line); }

private:
    static void handle(QtMsgType, const QMessageLogContext &, const QString &text) {
        lines().append(text);
    }
    QtMessageHandler _previous = nullptr;
};
