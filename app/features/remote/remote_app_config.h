#pragma once

#include "kelvora_export.h"

#include <QCoroTask>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

namespace kelvora {

// The process-wide remote configuration: the server base URL, the required version, the
// maintenance flag, messages for the user and the support number, downloaded at start from
// the primary source or, when that fails, from the fallback source.
class KELVORA_CORE_EXPORT RemoteAppConfig {
public:
    static RemoteAppConfig &instance();

    // Fetches the document (primary, then fallback). True when one source gave a valid
    // document; false when both failed, with `lastError` and `lastErrorDetails` telling why.
    // Never throws. `wanted`, when given, is asked before each source; once it says no, the
    // load ends with false and tries no further source.
    QCoro::Task<bool> load(std::function<bool()> wanted = {});

    // Fields are read (and, by tests, set) directly.
    QString baseUrl;
    QString minVersion;
    std::optional<QString> minMyketVersion;
    std::optional<QString> latestWebVersion;
    QString supportMobileNumber;
    std::optional<QString> message;
    std::optional<QString> messageOnStart;
    bool isUnderConstruction = false;
    std::optional<QString> lastError;
    std::optional<QString> lastErrorDetails;

    // Number of fetch attempts made in this process; it only grows.
    int reloadCounter() const { return _reloadCounter; }

    // Deadline of one whole fetch (10 s); tests shorten it.
    static std::chrono::milliseconds fetchTimeout();
    static void setFetchTimeout(std::chrono::milliseconds timeout);
    // Back to the initial values of a fresh process (tests).
    void resetForTesting();

    // One source: fetches and applies its document, or sets `lastError` and
    // `lastErrorDetails` and returns false. `load` runs it per source; tests run it alone.
    QCoro::Task<bool> _tryLoadFromSource(QString source);
    // Reads and applies the body of a successful answer: true for a valid document; false,
    // with `lastError` and `lastErrorDetails` set, for a refused one. Raises FormatError when
    // the bytes are not UTF-8 or not JSON. No I/O, so it is exercised on its own.
    bool _applyDocument(const QByteArray &bytes);

private:
    RemoteAppConfig();
    bool _fail(const QString &error, const QString &details);

    int _reloadCounter = 0;
};

} // namespace kelvora
