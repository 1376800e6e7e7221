/*
 * Tries the configured sources in order until one yields a usable JSON document, then copies its
 * values into the fields of one shared object. The path runs from load through _tryLoadFromSource,
 * which makes a cache-busted request, to _applyDocument, which checks the body and stores it.
 * Failures on the way, whether returned or thrown, end up as a false result plus an error text and
 * details, so the next source can be tried. The fields keep their values between loads, and some
 * of them change only when a document supplies a new value.
 */
#include "features/remote/remote_app_config.h"

#include "configs/app_configs.h"
#include "services/api/network_access.h"
#include "utils/api_errors.h"
#include "utils/diagnostics.h"
#include "utils/json_read.h"

#include <QStringDecoder>
#include <QUrlQuery>

namespace kelvora {

namespace {

const QString reloadKey = QStringLiteral("_config_reload");
// Lives outside the object, so resetForTesting does not restore it; a test that shortens it has to
// set it back itself.
std::chrono::milliseconds currentFetchTimeout = std::chrono::seconds(10);

// A value in its trimmed text form; none when the key is absent or null.
std::optional<QString> trimmedText(const Json &object, std::string_view key) {
    std::optional<QString> value = JsonRead::textForm(object, key);
    if (value)
        *value = value->trimmed();
    return value;
}

// Makes an empty text count as absent, so callers need only one test. A value of blanks alone,
// already trimmed to nothing, also ends up as none.
std::optional<QString> nonEmpty(std::optional<QString> value) {
    if (value && value->isEmpty())
        return std::nullopt;
    return value;
}

// The source URL with every query parameter kept and a fresh cache-busting value.
QUrl cacheBusted(const QString &source, int counter) {
    // Strict mode rejects a malformed address instead of repairing it. The FormatError thrown for
    // it is turned into an ordinary failure by _tryLoadFromSource.
    QUrl url(source, QUrl::StrictMode);
    if (!url.isValid())
        throw FormatError(QStringLiteral("Invalid URL: ") + source);
    QUrlQuery query(url);
    // Removing the old value first keeps the parameter from piling up when the configured address
    // already has one.
    query.removeAllQueryItems(reloadKey);
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    // With counter 3, a query of "a=1" becomes "a=1&_config_reload=" followed by the microseconds
    // and "_3". The counter keeps two requests apart even if the clock gives both the same time.
    query.addQueryItem(reloadKey, QStringLiteral("%1_%2").arg(micros).arg(counter));
    url.setQuery(query);
    return url;
}

} // namespace

RemoteAppConfig &RemoteAppConfig::instance() {
    static RemoteAppConfig config;
    return config;
}

// The support number starts from the built-in default, so there is one to show before any document
// arrives or when all sources fail.
RemoteAppConfig::RemoteAppConfig()
    : supportMobileNumber(AppConfigs::defaultSupportMobileNumber()) {}

void RemoteAppConfig::resetForTesting() {
    *this = RemoteAppConfig();
}

std::chrono::milliseconds RemoteAppConfig::fetchTimeout() {
    return currentFetchTimeout;
}

void RemoteAppConfig::setFetchTimeout(std::chrono::milliseconds timeout) {
    currentFetchTimeout = timeout;
}

// Sources are tried one after the other, and a blank address is skipped without counting as a
// failure. The first success ends the loop, so the fallback is contacted only when the primary is
// blank or fails.
QCoro::Task<bool> RemoteAppConfig::load(std::function<bool()> wanted) {
    QStringList failures;
    for (const QString &candidate :
         {AppConfigs::remoteConfigUrl(), AppConfigs::remoteConfigUrl2()}) {
        const QString source = candidate.trimmed();
        if (source.isEmpty())
            continue;
        // This exit leaves lastError as it was, so false with no new error text can mean that the
        // load was called off.
        if (wanted && !wanted())
            co_return false; // no one waits for the next source any more
        if (co_await _tryLoadFromSource(source)) {
            // A failed primary source has already set these, so they must be cleared or a success
            // through the fallback would still look like an error.
            lastError.reset();
            lastErrorDetails.reset();
            co_return true;
        }
        // Saved now because the next source overwrites lastErrorDetails. Each entry is the
        // address, a line break and its details; entries are later separated by a blank line.
        if (lastErrorDetails && !lastErrorDetails->isEmpty())
            failures.append(source + u'\n' + *lastErrorDetails);
    }
    lastError = QStringLiteral("دریافت فایل کانفیگ از هر دو منبع ناموفق بود");
    lastErrorDetails = failures.join(QStringLiteral("\n\n"));
    co_return false;
}

// Returns false so that a caller can record the reason and leave in one statement.
bool RemoteAppConfig::_fail(const QString &error, const QString &details) {
    lastError = error;
    lastErrorDetails = details;
    return false;
}

bool RemoteAppConfig::_applyDocument(const QByteArray &bytes) {
    // Stateless decoding treats a character cut off at the end of the body as an error instead of
    // waiting for more bytes. The conversion happens when the QString is built, so hasError is
    // meaningful only after that line.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = QString(decoder.decode(bytes)).trimmed();
    if (decoder.hasError())
        throw FormatError(QStringLiteral("Invalid UTF-8 byte sequence"));
    qCDebug(lcApp).noquote() << "Remote config: payload preview=" + text.left(400);
    const Json json = JsonRead::parse(text.toUtf8());
    if (!json.is_object())
        return _fail(QStringLiteral("فرمت کانفیگ ریموت معتبر نیست"),
                     QStringLiteral("JSON root is not an object"));
    QStringList keys;
    for (const auto &item : json.items())
        keys.append(JsonRead::str(item.key()));
    qCDebug(lcApp).noquote() << "Remote config: json keys=" + keys.join(QStringLiteral(", "));

    // The support number is taken even from a document that is refused below.
    if (auto number = nonEmpty(trimmedText(json, "supportMobileNumber")))
        supportMobileNumber = *number;

    // In production "baseUrlProduction" is read, otherwise "baseUrlTest". If that key is missing,
    // "baseUrl" is used; if it is present but empty, the document is refused.
    const ReleaseModeEnum environment = AppConfigs::releaseMode;
    const std::string_view environmentKey =
        environment == ReleaseModeEnum::production ? "baseUrlProduction" : "baseUrlTest";
    // Only an absent (or null) environment key falls back to "baseUrl"; an empty one
    // does not.
    std::optional<QString> chosen = trimmedText(json, environmentKey);
    if (!chosen)
        chosen = trimmedText(json, "baseUrl");
    // Checked before the remaining fields are written, so a refused document leaves the base URL,
    // versions, messages and maintenance flag from an earlier load in place.
    if (!chosen || chosen->isEmpty())
        return _fail(QStringLiteral("baseUrl در فایل کانفیگ پیدا نشد"),
                     QStringLiteral("برای محیط ") + environment.toString() +
                         QStringLiteral(" آدرس base URL پیدا نشد.\n"
                                        "کلیدهای مورد انتظار: baseUrlTest یا "
                                        "baseUrlProduction"));

    baseUrl = *chosen;
    // The version fields are replaced even when their keys are missing: this one becomes empty and
    // the next two become none.
    minVersion = trimmedText(json, "minVersion").value_or(QString());
    minMyketVersion = nonEmpty(trimmedText(json, "minMyketVersion"));
    latestWebVersion = nonEmpty(trimmedText(json, "latestWebVersion"));
    // Unlike the versions, both messages keep their earlier text when the new document leaves them
    // out or blank.
    if (auto text = nonEmpty(trimmedText(json, "message")))
        message = *text;
    if (auto text = nonEmpty(trimmedText(json, "messageOnStart")))
        messageOnStart = *text;
    // Accepts a JSON true as well as the text "true" in any letter case with blanks around it. A
    // missing key turns the flag off, even if an earlier document had turned it on.
    const Json *flag = JsonRead::member(json, "isUnderConstruction");
    isUnderConstruction =
        flag && ((flag->is_boolean() && flag->get<bool>()) ||
                 JsonRead::textOf(*flag).trimmed().toLower() == QLatin1String("true"));

    qCDebug(lcApp).noquote() << "Remote config loaded: environment=" + environment.toString() +
                                    ", baseUrl=" + baseUrl + ", minVersion=" + minVersion +
                                    ", supportMobileNumber=" + supportMobileNumber +
                                    ", isUnderConstruction=" +
                                    (isUnderConstruction ? "true" : "false") +
                                    ", messageOnStart=" + messageOnStart.value_or(QString()) +
                                    ", message=" + message.value_or(QString());
    return true;
}

// The source is taken by value because the coroutine needs it after suspending, when a caller's
// reference might be gone.
QCoro::Task<bool> RemoteAppConfig::_tryLoadFromSource(QString source) {
    qCDebug(lcApp).noquote() << "Remote config: trying source=" + source;
    try {
        // Counted before the address is checked, so an attempt with an invalid one uses up a
        // number too.
        const int counter = _reloadCounter++;
        const QUrl url = cacheBusted(source, counter);
        const QString requested = url.toString(QUrl::FullyEncoded);
        qCDebug(lcApp).noquote() << "Remote config: fetching " + requested;

        HttpRequest request;
        request.url = url;
        request.deadline = fetchTimeout();
        request.maxBodyBytes = AppConfigs::remoteConfigMaxBytes();
        const RawResponse response = co_await NetworkAccess::send(std::move(request));
        qCDebug(lcApp).noquote() << QStringLiteral("Remote config: status=%1, bytes=%2")
                                        .arg(response.status)
                                        .arg(response.bytes.size());
        // Only 200 to 299 is accepted, so an answer such as 304, which brings no document, counts
        // as a failure.
        if (response.status < 200 || response.status > 299)
            co_return _fail(QStringLiteral("ارتباط با منبع کانفیگ برقرار نشد"),
                            QStringLiteral("Remote config HTTP status: %1\nURL: %2")
                                .arg(response.status)
                                .arg(requested));

        // Called inside the try block on purpose: the FormatError it raises for bad UTF-8 or bad
        // JSON is caught below and becomes a failure of this source.
        co_return _applyDocument(response.bytes);
    } catch (const TimeoutError &error) {
        qCDebug(lcApp).noquote() << "Remote config load timed out: " + error.toString();
        co_return _fail(
            QStringLiteral("اتصال به فایل کانفیگ زمان‌بر شد"),
            error.toString());
    } catch (const TransportError &error) {
        qCDebug(lcApp).noquote() << "Remote config load failed: " + error.toString();
        co_return _fail(QStringLiteral("دریافت فایل کانفیگ ناموفق بود"), error.toString());
    } catch (const FormatError &error) {
        qCDebug(lcApp).noquote() << "Remote config load failed: " + error.toString();
        co_return _fail(QStringLiteral("دریافت فایل کانفیگ ناموفق بود"), error.toString());
    } catch (const std::exception &error) {
        // The general handler comes last, after the specific types. It is what lets load go on to
        // the next source after an unexpected error.
        qCDebug(lcApp).noquote() << "Remote config load failed: " + errorText(error);
        co_return _fail(QStringLiteral("دریافت فایل کانفیگ ناموفق بود"), errorText(error));
    }
}

} // namespace kelvora
