#include "services/StorageServices/file_storage_service.h"

#include "configs/app_configs.h"
#include "platform/file_picker.h"
#include "services/StorageServices/preference_store.h"
#include "services/api/network_access.h"
#include "services/auth_session_service.h"
#include "utils/diagnostics.h"
#include "utils/safe_file_name.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <memory>

namespace kelvora {

namespace {

// A web page answering with success where a file of another kind was asked for is the error
// page of a gateway or proxy, not the file: saving it would replace the user's copy with it.
bool isStandInPage(const QString &contentType, const FileRecordModel &record) {
    const auto html = QLatin1String("text/html");
    return contentType.trimmed().startsWith(html, Qt::CaseInsensitive) &&
           !record.mimeType.trimmed().startsWith(html, Qt::CaseInsensitive);
}

QStringList extensionCache;
std::optional<std::chrono::milliseconds> stallTimeoutOverride;
std::optional<std::chrono::milliseconds> deadlineOverride;

constexpr std::chrono::seconds downloadStallTimeout{20};
constexpr qint64 downloadChunkBytes = 64 * 1024;
constexpr qint64 errorBodyLimit = 64 * 1024; // a refusal's JSON, never a whole file
constexpr qint64 downloadMarginBytes = 64 * 1024;
// A whole download may take this long, or longer for a large file at the slowest rate a
// download is expected to keep.
constexpr std::chrono::minutes downloadMinimumDeadline{10};
constexpr qint64 downloadSlowestBytesPerSecond = 32 * 1024;

std::chrono::milliseconds downloadDeadline(qint64 limitBytes) {
    const std::chrono::milliseconds slowest{limitBytes * 1000 / downloadSlowestBytesPerSecond};
    return std::max<std::chrono::milliseconds>(downloadMinimumDeadline, slowest);
}

// An id travels as one path segment whatever it holds.
QString filePath(const FileRecordModel &record, const QString &suffix = QString()) {
    return QStringLiteral("/file/") + QString::fromLatin1(QUrl::toPercentEncoding(record.id)) +
           suffix;
}

QStringList readExtensions(const Json &data) {
    QStringList extensions;
    if (!data.is_object())
        return extensions;
    const auto found = data.find("allowedExtensions");
    if (found == data.end() || !found->is_array())
        return extensions;
    for (const Json &item : *found) {
        QString extension = JsonRead::textOf(item).trimmed().toLower();
        const qsizetype dot = extension.indexOf(u'.');
        if (dot >= 0)
            extension.remove(dot, 1);
        if (extension.isEmpty() || extension == QLatin1String("doc") ||
            extension == QLatin1String("docx") || extensions.contains(extension))
            continue;
        extensions.append(extension);
    }
    return extensions;
}

QList<FileRecordModel> readRecords(const Json &data) {
    QList<FileRecordModel> records;
    if (data.is_null())
        return records;
    if (!data.is_array())
        throw FormatError(QStringLiteral("expected a list of files, got %1")
                              .arg(QString::fromUtf8(data.type_name())));
    for (const Json &item : data)
        records.append(FileRecordModel::fromJson(item));
    return records;
}

// Keeps quotes and line breaks of a local name from ending the part's header early.
QByteArray quotedFileName(const QString &name) {
    QByteArray quoted;
    for (const char byte : name.toUtf8()) {
        if (byte == '\r' || byte == '\n')
            continue;
        if (byte == '"' || byte == '\\')
            quoted += '\\';
        quoted += byte;
    }
    return quoted;
}

HttpFormPart formField(const QByteArray &name, const QString &value) {
    HttpFormPart part;
    part.headers = {{"Content-Disposition", "form-data; name=\"" + name + '"'}};
    part.body = value.toUtf8();
    return part;
}

} // namespace

QString FileStorageService::downloadFolder(qint64 caseId) {
    return PreferenceStore::dataDirectory() + QStringLiteral("/case-files/case-") +
           QString::number(caseId);
}

QString FileStorageService::localPathFor(const FileRecordModel &record) {
    // The extension decides what the system does with the file: it must agree with the record.
    // Documents a case keeps (briefs and letters in Word or plain text) are not offered by the
    // picker but must stay openable once downloaded.
    QStringList allowed =
        builtInExtensions() + cachedExtensions() +
        QStringList{QStringLiteral("doc"), QStringLiteral("docx"), QStringLiteral("odt"),
                    QStringLiteral("rtf"), QStringLiteral("txt")};
    for (QString &extension : allowed)
        extension = extension.trimmed().toLower().remove(u'.');
    return downloadFolder(record.caseId) + u'/' +
           SafeFileName::localName(record.originalName, record.mimeType, allowed);
}

QString FileStorageService::distinctLocalName(const FileRecordModel &record,
                                              const QStringList &taken) {
    const QString name = SafeFileName::sanitize(record.originalName);
    if (!taken.contains(name, Qt::CaseInsensitive))
        return name;
    const QString suffix = QFileInfo(name).suffix();
    const bool hasExtension = !suffix.isEmpty() && suffix.size() < name.size() - 1 &&
                              suffix.size() <= SafeFileName::maxExtensionLength;
    const QString extension = hasExtension ? u'.' + suffix : QString();
    QString base = name.left(name.size() - extension.size());
    for (int number = 2;; ++number) {
        const QString mark = QStringLiteral(" (%1)").arg(number);
        QString candidate = base + mark + extension;
        // A long name is shortened before the mark, so the mark itself is never cut off.
        while (SafeFileName::sanitize(candidate) != candidate && !base.isEmpty()) {
            base.chop(1);
            candidate = base + mark + extension;
        }
        if (!taken.contains(candidate, Qt::CaseInsensitive))
            return candidate;
    }
}

QStringList FileStorageService::builtInExtensions() {
    return {QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("png"),
            QStringLiteral("webp"), QStringLiteral("gif"),  QStringLiteral("pdf")};
}

QStringList FileStorageService::cachedExtensions() {
    return extensionCache;
}

void FileStorageService::clearExtensionCacheForTesting() {
    extensionCache.clear();
}

void FileStorageService::setDownloadStallTimeoutForTesting(
    std::optional<std::chrono::milliseconds> timeout) {
    stallTimeoutOverride = timeout;
}

void FileStorageService::setDownloadDeadlineForTesting(
    std::optional<std::chrono::milliseconds> deadline) {
    deadlineOverride = deadline;
}

qint64 FileStorageService::downloadLimit(const FileRecordModel &record) {
    if (!record.sizeInKb || *record.sizeInKb < 0)
        return AppConfigs::answerMaxBytes();
    constexpr qint64 largestKb = qint64(1) << 32; // 4 TB: no overflow below
    return std::min(*record.sizeInKb, largestKb) * 1024 + downloadMarginBytes;
}

bool FileStorageService::isCancellation(const FilePickerError &error) {
    static const QStringList codes = {QStringLiteral("user_canceled"),
                                      QStringLiteral("user_cancelled"),
                                      QStringLiteral("picker_cancelled")};
    return codes.contains(error.code()) ||
           error.message().toLower().contains(QLatin1String("cancel"));
}

QString FileStorageService::downloadErrorMessage(const RawResponse &response) {
    try {
        return getServerErrorMessage(response, downloadFailedMessage());
    } catch (const FormatError &) {
        return downloadFailedMessage(); // not JSON: an error page of some proxy
    }
}

QCoro::Task<QList<FileRecordModel>> FileStorageService::getCaseFiles(qint64 caseId) {
    const RawResponse response =
        co_await getResponse(QStringLiteral("/file/case/") + QString::number(caseId));
    co_return readApiData(response, readRecords, listErrorMessage());
}

QCoro::Task<> FileStorageService::ensureCanUpload(qint64 caseId) {
    const RawResponse response =
        co_await getResponse(QStringLiteral("/file/case/%1/upload-permission").arg(caseId));
    readApiData(
        response, [](const Json &) { return 0; }, permissionErrorMessage());
}

QCoro::Task<QStringList> FileStorageService::_getAllowedExtensions() {
    // A copy, spelled out: co_return of the shared list would move it away (g++ 12).
    if (!extensionCache.isEmpty())
        co_return QStringList(extensionCache);
    QStringList extensions;
    try {
        GetOptions options{.includeAuth = false};
        const RawResponse response =
            co_await getResponse(QStringLiteral("/appconfig/file"), options);
        extensions = readApiData(response, readExtensions, extensionsErrorMessage());
    } catch (const std::exception &error) {
        qCDebug(lcApp).noquote() << "Allowed file extensions failed: " + errorText(error);
    }
    if (extensions.isEmpty())
        co_return builtInExtensions(); // not kept: the next pick asks the server again
    extensionCache = extensions;
    co_return extensions;
}

QCoro::Task<std::optional<PickedFile>> FileStorageService::pickFile(FileSource source) {
    QStringList extensions;
    if (source == FileSource::deviceFiles)
        extensions = co_await _getAllowedExtensions();
    try {
        std::optional<PickedFile> picked;
        if (source == FileSource::deviceFiles)
            picked = co_await FilePicker::instance().pickFile(extensions);
        else
            picked = co_await FilePicker::instance().pickImage(source);
        co_return picked;
    } catch (const FilePickerError &error) {
        if (!isCancellation(error))
            throw;
    }
    co_return std::nullopt;
}

QCoro::Task<FileRecordModel> FileStorageService::_uploadCloud(qint64 caseId, QString title,
                                                              PickedFile pickedFile) {
    const QUrl uri = buildUri(QStringLiteral("/file/upload-with-text"));
    const HttpHeaders headers = co_await buildHeaders(true);

    auto file = std::make_shared<QFile>(pickedFile.path);
    if (!file->open(QIODevice::ReadOnly))
        throw StateError(QStringLiteral("فایل انتخاب‌شده خوانده نشد"));
    HttpFormPart filePart;
    filePart.headers = {{"Content-Disposition", "form-data; name=\"file\"; filename=\"" +
                                                    quotedFileName(pickedFile.name) + '"'},
                        {"Content-Type", "application/octet-stream"}};
    // Read from disk while sending: the body is never held in memory as a whole.
    filePart.device = std::move(file);

    HttpRequest request;
    request.url = uri;
    request.method = "POST";
    request.headers = headers;
    request.form = QList<HttpFormPart>{formField("caseId", QString::number(caseId)),
                                       formField("title", title.trimmed()), std::move(filePart)};
    qCDebug(lcApp).noquote() << "API POST -> " + uri.toString() + " (multipart)";
    // Sent directly rather than through the base: no deadline, and a 401 answer to an upload
    // is a refusal of this file, not the end of the session.
    const RawResponse response = co_await NetworkAccess::send(std::move(request));
    qCDebug(lcApp).noquote()
        << QStringLiteral("API POST <- %1 %2").arg(response.status).arg(uri.toString());
    co_return readApiData(response, FileRecordModel::fromJson, uploadErrorMessage());
}

QCoro::Task<QByteArray> FileStorageService::downloadCloudBytes(FileRecordModel record) {
    const RawResponse response =
        co_await getResponse(filePath(record, QStringLiteral("/download")));
    if (response.status < 200 || response.status > 299)
        throw StateError(downloadErrorMessage(response));
    co_return response.bytes;
}

QCoro::Task<QString> FileStorageService::downloadCloud(FileRecordModel record, QString localName) {
    const QString folder = downloadFolder(record.caseId);
    const QString target = localName.isEmpty() ? localPathFor(record) : folder + u'/' + localName;
    if (!SafeFileName::isInside(folder, target) || !QDir().mkpath(folder))
        throw StateError(downloadFailedMessage());

    const QUrl uri = buildUri(filePath(record, QStringLiteral("/download")));
    const HttpHeaders headers = co_await buildHeaders(true);
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly))
        throw StateError(downloadFailedMessage());

    qCDebug(lcApp).noquote() << "API GET -> " + uri.toString() + " (to file)";
    HttpRequest request;
    request.url = uri;
    request.headers = headers;
    // No weaker scheme on a redirect; nothing cached or reused, as for every other request.
    request.redirects = HttpRedirects::noLessSafe;
    bool writeFailed = false;
    HttpDownloadSink sink;
    sink.write = [&file, &writeFailed](const QByteArray &chunk) {
        if (!writeFailed && file.write(chunk) != chunk.size())
            writeFailed = true;
    };
    sink.chunkBytes = downloadChunkBytes;
    sink.errorBodyLimit = errorBodyLimit;
    sink.stallTimeout = stallTimeoutOverride ? *stallTimeoutOverride
                                             : std::chrono::milliseconds(downloadStallTimeout);
    sink.maxBytes = downloadLimit(record);
    sink.deadline = deadlineOverride ? *deadlineOverride : downloadDeadline(*sink.maxBytes);
    const HttpOutcome outcome = co_await NetworkAccess::download(std::move(request), sink);
    const int status = outcome.response.status;
    qCDebug(lcApp).noquote() << QStringLiteral("API GET <- %1 %2").arg(status).arg(uri.toString());
    if (status == 401) {
        // Not the member: the screen that owns this service may be gone by now.
        co_await UserStorageService().clearUser();
        AuthSessionService::instance().expireSession();
    }
    if (status < 200 || status > 299)
        throw StateError(downloadErrorMessage(outcome.response));
    if (writeFailed || isStandInPage(outcome.contentType, record) || !file.commit())
        throw StateError(downloadFailedMessage());
    co_return target;
}

QCoro::Task<> FileStorageService::deleteFile(FileRecordModel record) {
    const RawResponse response = co_await deleteResponse(filePath(record));
    readApiData(
        response, [](const Json &) { return 0; }, deleteErrorMessage());
}

} // namespace kelvora
