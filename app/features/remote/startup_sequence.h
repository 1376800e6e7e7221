#pragma once

#include "kelvora_export.h"

#include "features/remote/startup_outcome.h"
#include "features/remote/version_check_service.h"
#include "services/StorageServices/user_storage_service.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <stdexcept>

namespace kelvora {

// The start-up sequence behind the gate: load the remote configuration, compare the installed
// version with the required one, stop for maintenance, then check the stored session against
// the server. Every failure ends in an outcome; only Abandoned is raised.
class KELVORA_CORE_EXPORT StartupSequence {
public:
    // Raised by run() when the one it runs for is gone between two steps: the rest of the
    // sequence, with its requests, is left out.
    struct Abandoned : std::runtime_error {
        Abandoned() : std::runtime_error("start-up sequence abandoned") {}
    };

    // `wanted`, when given, is asked after every step that waited; once it says no, run()
    // raises Abandoned instead of going on.
    explicit StartupSequence(VersionCheckService versionCheck = VersionCheckService(),
                             std::function<bool()> wanted = {});

    QCoro::Task<StartupOutcome> run();

    static QString connectionFailedMessage() { return QStringLiteral("ارتباط با سرور برقرار نشد"); }
    static QString servicesUnavailableMessage() {
        return QStringLiteral(
            "در حال حاضر امکان برقراری ارتباط با سرویس‌ها وجود "
            "ندارد");
    }
    static QString installedVersionUnreadableMessage() {
        return QStringLiteral(
            "نسخهٔ نصب‌شده خوانده نشد. دوباره تلاش کنید.");
    }

private:
    // Raises StateError when the configuration cannot be loaded, InstalledVersionUnavailable
    // when the installed version is needed and unreadable.
    QCoro::Task<VersionCheckResult> _loadVersionCheckResult();
    QCoro::Task<StartupOutcome> _checkSession(VersionCheckResult versionCheck);

    // Raises Abandoned once the sequence is no longer wanted.
    void _carryOn() const;

    VersionCheckService _versionCheck;
    std::function<bool()> _wanted;
    UserStorageService _storage;
};

} // namespace kelvora
