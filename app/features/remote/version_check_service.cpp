#include "features/remote/version_check_service.h"

#include "platform/installed_version.h"
#include "utils/diagnostics.h"

#include <QCoroSignal>
#include <QObject>
#include <memory>

namespace kelvora {

namespace {

// Collects the answer of the installed-version source so that waiting for it can be bounded
// in time; the source may still finish after the wait gave up.
class SourceAnswer : public QObject {
    Q_OBJECT
public:
    bool settled = false;
    std::optional<InstalledPackageInfo> info;

Q_SIGNALS:
    void ready();
};

// Runs detached: the caller may stop waiting before the source answers.
QCoro::Task<> deliverAnswer(QCoro::Task<InstalledPackageInfo> pending,
                            std::shared_ptr<SourceAnswer> answer) {
    try {
        answer->info = co_await pending;
    } catch (const std::exception &error) {
        qCDebug(lcApp) << "Installed version source failed:" << error.what();
    }
    answer->settled = true;
    Q_EMIT answer->ready();
}

QCoro::Task<InstalledPackageInfo> readPlatformVersion() {
    const std::optional<InstalledVersion> installed = InstalledVersion::read();
    if (!installed)
        throw InstalledVersionUnavailable();
    co_return InstalledPackageInfo{installed->version, installed->buildNumber};
}

// The numeric value of a version segment: its decimal digits alone, 0 when none or too large.
qint64 segmentValue(const QString &segment) {
    QString digits;
    for (const QChar c : segment) {
        if (c >= u'0' && c <= u'9')
            digits += c;
    }
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    return ok ? value : 0;
}

qint64 buildValue(const std::optional<QString> &build) {
    if (!build)
        return 0;
    bool ok = false;
    const qint64 value = build->toLongLong(&ok);
    return ok ? value : 0;
}

// Compared, not subtracted: a build number may be any 64-bit value, negative included, and
// the difference of two of them can overflow.
int compare(qint64 left, qint64 right) {
    return left < right ? -1 : (left > right ? 1 : 0);
}

} // namespace

VersionCheckService::VersionCheckService(InstalledVersionSource source,
                                         std::chrono::milliseconds readTimeout)
    : _source(source ? std::move(source) : InstalledVersionSource(readPlatformVersion)),
      _readTimeout(readTimeout) {}

const QRegularExpression &VersionCheckService::_versionFormat() {
    static const QRegularExpression format(QStringLiteral("^\\d+(?:\\.\\d+)*(?:\\+\\d+)?$"));
    return format;
}

int VersionCheckService::compareVersions(const QString &a, const QString &b) {
    const auto split = [](const QString &text) {
        const qsizetype plus = text.indexOf(u'+');
        const QString version = plus < 0 ? text : text.left(plus);
        const std::optional<QString> build =
            plus < 0 ? std::nullopt : std::optional<QString>(text.mid(plus + 1));
        return std::pair{version.split(u'.'), build};
    };
    const auto [segmentsA, buildA] = split(a);
    const auto [segmentsB, buildB] = split(b);
    const qsizetype length = std::max(segmentsA.size(), segmentsB.size());
    for (qsizetype i = 0; i < length; ++i) {
        const qint64 left = i < segmentsA.size() ? segmentValue(segmentsA[i]) : 0;
        const qint64 right = i < segmentsB.size() ? segmentValue(segmentsB[i]) : 0;
        if (left != right)
            return compare(left, right);
    }
    return compare(buildValue(buildA), buildValue(buildB));
}

QCoro::Task<VersionCheckResult> VersionCheckService::check(std::optional<QString> minVersion,
                                                           std::optional<QString> message) const {
    QString required = minVersion.value_or(QString()).trimmed();
    if (required.startsWith(u'v') || required.startsWith(u'V'))
        required.remove(0, 1);
    // An empty or free-form minimum (such as "latest") demands nothing, and then the installed
    // version is never read.
    if (!_versionFormat().match(required).hasMatch())
        co_return VersionCheckResult{false, QString(), QString(), message};

    const QString installed = co_await _readInstalledVersion(required.contains(u'+'));
    co_return VersionCheckResult{compareVersions(installed, required) < 0, installed, required,
                                 message};
}

QCoro::Task<QString> VersionCheckService::_readInstalledVersion(bool includeBuildNumber) const {
    auto answer = std::make_shared<SourceAnswer>();
    try {
        deliverAnswer(_source(), answer);
    } catch (const std::exception &error) {
        // A source that fails before its first suspension.
        qCDebug(lcApp) << "Installed version source failed:" << error.what();
        throw InstalledVersionUnavailable();
    }
    if (!answer->settled) {
        const auto signalled = co_await qCoro(answer.get(), &SourceAnswer::ready, _readTimeout);
        if (!signalled) {
            qCDebug(lcApp) << "Installed version source timed out";
            throw InstalledVersionUnavailable();
        }
    }
    if (!answer->info)
        throw InstalledVersionUnavailable();

    QString text = answer->info->version.trimmed();
    if (includeBuildNumber)
        text += u'+' + answer->info->buildNumber.trimmed();
    if (!_versionFormat().match(text).hasMatch())
        throw InstalledVersionUnavailable();
    co_return text;
}

} // namespace kelvora

#include "version_check_service.moc"
