#pragma once

#include "features/remote/startup_outcome.h"
#include "features/remote/version_check_service.h"
#include "services/StorageServices/user_storage_service.h"

#include <QCoroTask>
#include <QString>

// The start-up sequence behind the gate: load the remote configuration, compare the installed
// version with the required one, stop for maintenance, then check the stored session against
// the server. Every failure ends in an outcome; nothing is raised.
class StartupSequence {
public:
    explicit StartupSequence(VersionCheckService versionCheck = VersionCheckService());

    QCoro::Task<StartupOutcome> run();

    static QString connectionFailedMessage() { return QStringLiteral("ارتباط با سرور برقرار نشد"); }
    static QString servicesUnavailableMessage() {
        return QStringLiteral("در حال حاضر امکان برقراری ارتباط با سرویس‌ها وجود "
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

    VersionCheckService _versionCheck;
    UserStorageService _storage;
};
