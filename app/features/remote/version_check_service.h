#pragma once

#include "kelvora_export.h"

#include "features/remote/installed_version_unavailable.h"
#include "features/remote/version_check_result.h"

#include <QCoroTask>
#include <QRegularExpression>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

namespace kelvora {

// What the installed-package information source reports.
struct KELVORA_CORE_EXPORT InstalledPackageInfo {
    QString version;
    QString buildNumber;
};

// Compares the installed version with the required minimum.
class KELVORA_CORE_EXPORT VersionCheckService {
public:
    // Asynchronous so that a slow platform source cannot block the window; any exception it
    // raises counts as "unavailable".
    using InstalledVersionSource = std::function<QCoro::Task<InstalledPackageInfo>()>;

    // Without a source, the running program's own version information is used.
    explicit VersionCheckService(InstalledVersionSource source = {},
                                 std::chrono::milliseconds readTimeout = kReadTimeout);

    // Reads the installed version only when `minVersion` is a well-formed version; raises
    // InstalledVersionUnavailable when it is needed and cannot be read.
    QCoro::Task<VersionCheckResult> check(std::optional<QString> minVersion,
                                          std::optional<QString> message) const;

    // Negative, zero or positive as `a` is older than, equal to or newer than `b`.
    static int compareVersions(const QString &a, const QString &b);

    // Dot-separated decimal numbers, optionally followed by "+" and a build number.
    static const QRegularExpression &_versionFormat();

    static constexpr std::chrono::milliseconds kReadTimeout{5000};

private:
    QCoro::Task<QString> _readInstalledVersion(bool includeBuildNumber) const;

    InstalledVersionSource _source;
    std::chrono::milliseconds _readTimeout;
};

} // namespace kelvora
