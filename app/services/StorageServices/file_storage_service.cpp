#include "services/StorageServices/file_storage_service.h"

#include "platform/file_picker.h"
#include "services/StorageServices/preference_store.h"
#include "services/api/network_access.h"
#include "services/auth_session_service.h"
#include "utils/diagnostics.h"
#include "utils/safe_file_name.h"

#include <QCoroNetworkReply>
#include <QDir>
#include <QFile>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSaveFile>
#include <QTimer>
#include <memory>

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

constexpr std::chrono::seconds downloadStallTimeout{20};
constexpr qint64 downloadChunkBytes = 64 * 1024;
constexpr qint64 errorBodyLimit = 64 * 1024; // a refusal's JSON, never a whole file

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

QHttpPart formField(const QByteArray &name, const QString &value) {
    QHttpPart part;
    part.setRawHeader("Content-Disposition", "form-data; name=\"" + name + '"');
    part.setBody(value.toUtf8());
    return part;
}

QNetworkRequest requestFor(const QUrl &uri, const HttpHeaders &headers, bool withContentType) {
    QNetworkRequest request(uri);
    for (const auto &[name, value] : headers) {
        if (!withContentType && name == "Content-Type")
            continue;
        request.setRawHeader(name, value);
    }
    // The same rules as every other request: no weaker scheme, nothing cached or reused.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    return request;
}

} // namespace

QString FileStorageService::downloadFolder(qint64 caseId) {
    return PreferenceStore::dataDirectory() + QStringLiteral("/case-files/case-") +
           QString::number(caseId);
}

QString FileStorageService::localPathFor(const FileRecordModel &record) {
    return downloadFolder(record.caseId) + u'/' + SafeFileName::sanitize(record.originalName);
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

    auto file = std::make_unique<QFile>(pickedFile.path);
    if (!file->open(QIODevice::ReadOnly))
        throw StateError(QStringLiteral("فایل انتخاب‌شده خوانده نشد"));
    auto *multiPart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    multiPart->append(formField("caseId", QString::number(caseId)));
    multiPart->append(formField("title", title.trimmed()));
    QHttpPart filePart;
    filePart.setRawHeader("Content-Disposition", "form-data; name=\"file\"; filename=\"" +
                                                     quotedFileName(pickedFile.name) + '"');
    filePart.setRawHeader("Content-Type", "application/octet-stream");
    // Read from disk while sending: the body is never held in memory as a whole.
    filePart.setBodyDevice(file.get());
    file.release()->setParent(multiPart);
    multiPart->append(filePart);

    qCDebug(lcApp).noquote() << "API POST -> " + uri.toString() + " (multipart)";
    // Sent directly rather than through the base: no deadline, and a 401 answer to an upload
    // is a refusal of this file, not the end of the session.
    const RawResponse response = co_await NetworkAccess::send(requestFor(uri, headers, false),
                                                              "POST", multiPart, std::nullopt);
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

QCoro::Task<QString> FileStorageService::downloadCloud(FileRecordModel record) {
    const QString folder = downloadFolder(record.caseId);
    const QString target = localPathFor(record);
    if (!SafeFileName::isInside(folder, target) || !QDir().mkpath(folder))
        throw StateError(downloadFailedMessage());

    const QUrl uri = buildUri(filePath(record, QStringLiteral("/download")));
    const HttpHeaders headers = co_await buildHeaders(true);
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly))
        throw StateError(downloadFailedMessage());

    qCDebug(lcApp).noquote() << "API GET -> " + uri.toString() + " (to file)";
    QNetworkReply *reply = NetworkAccess::manager().get(requestFor(uri, headers, true));
    // Bounded buffering: the bytes wait in the socket until written out below.
    reply->setReadBufferSize(4 * downloadChunkBytes);

    int status = 0;
    bool writeFailed = false;
    bool stalled = false;
    QByteArray errorBody;
    const auto drain = [&] {
        const QVariant code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (code.isValid())
            status = code.toInt();
        const bool success = status >= 200 && status <= 299;
        while (reply->bytesAvailable() > 0) {
            const QByteArray chunk = reply->read(downloadChunkBytes);
            if (success) {
                if (!writeFailed && file.write(chunk) != chunk.size())
                    writeFailed = true;
            } else if (errorBody.size() < errorBodyLimit) {
                errorBody += chunk.left(errorBodyLimit - errorBody.size());
            }
        }
    };
    QTimer stallTimer;
    stallTimer.setSingleShot(true);
    stallTimer.setInterval(stallTimeoutOverride ? *stallTimeoutOverride
                                                : std::chrono::milliseconds(downloadStallTimeout));
    QObject::connect(&stallTimer, &QTimer::timeout, reply, [reply, &stalled] {
        stalled = true;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
        stallTimer.start();
        drain();
    });
    stallTimer.start();
    if (!reply->isFinished())
        co_await reply;
    stallTimer.stop();
    drain();
    const auto error = reply->error();
    const bool hasStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    const QString errorString = reply->errorString();
    const QString contentType = reply->header(QNetworkRequest::ContentTypeHeader).toString();
    reply->disconnect();
    reply->deleteLater();

    if (stalled)
        throw TimeoutError(QStringLiteral("TimeoutException: GET %1 stalled").arg(uri.toString()));
    const bool connectionFailure =
        error > QNetworkReply::NoError && error < QNetworkReply::ProxyConnectionRefusedError;
    if (!hasStatus || connectionFailure || error == QNetworkReply::ProtocolFailure)
        throw NetworkError(
            QStringLiteral("NetworkException: %1 (GET %2)").arg(errorString, uri.toString()));
    qCDebug(lcApp).noquote() << QStringLiteral("API GET <- %1 %2").arg(status).arg(uri.toString());
    if (status == 401) {
        co_await _storage.clearUser();
        AuthSessionService::instance().expireSession();
    }
    if (status < 200 || status > 299) {
        RawResponse refusal;
        refusal.status = status;
        refusal.bytes = errorBody;
        refusal.text = QString::fromUtf8(errorBody);
        throw StateError(downloadErrorMessage(refusal));
    }
    if (writeFailed || isStandInPage(contentType, record) || !file.commit())
        throw StateError(downloadFailedMessage());
    co_return target;
}

QCoro::Task<> FileStorageService::deleteFile(FileRecordModel record) {
    const RawResponse response = co_await deleteResponse(filePath(record));
    readApiData(
        response, [](const Json &) { return 0; }, deleteErrorMessage());
}
