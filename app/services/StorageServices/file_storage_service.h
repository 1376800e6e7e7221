#pragma once

#include "kelvora_export.h"

#include "models/file_record_model.h"
#include "models/file_source.h"
#include "models/picked_file.h"
#include "services/api/api_service_base.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>

namespace kelvora {

class FilePickerError;

// The server's file store for cases: listing, the upload permission, choosing a file on this
// computer, the upload with a title, downloads and deletion.
class KELVORA_CORE_EXPORT FileStorageService : public ApiServiceBase {
public:
    // The case's files in the server's order.
    QCoro::Task<QList<FileRecordModel>> getCaseFiles(qint64 caseId);
    // Returns when the user may add a file to the case; a refusal raises its message.
    QCoro::Task<> ensureCanUpload(qint64 caseId);
    // The file chosen from `source`, or none when the user cancelled.
    QCoro::Task<std::optional<PickedFile>> pickFile(FileSource source);
    // Uploads `pickedFile` streamed from disk, with no deadline; a 401 here does not end the
    // session. Returns the new record.
    QCoro::Task<FileRecordModel> _uploadCloud(qint64 caseId, QString title, PickedFile pickedFile);
    // The whole body of the file (for small files; downloadCloud streams to disk).
    QCoro::Task<QByteArray> downloadCloudBytes(FileRecordModel record);
    // Downloads the file into its case's folder (see downloadFolder) under a safe form of its
    // original name, replacing an earlier copy, and returns the local path. The bytes go to
    // disk as they arrive, under a temporary name renamed when complete. A non-empty
    // `localName` (a name from distinctLocalName) is used in place of the original name.
    QCoro::Task<QString> downloadCloud(FileRecordModel record, QString localName = QString());
    QCoro::Task<> deleteFile(FileRecordModel record);

    // The program's own folder for the downloads of one case.
    static QString downloadFolder(qint64 caseId);
    // Where downloadCloud puts `record` (inside downloadFolder of its case).
    static QString localPathFor(const FileRecordModel &record);
    // A name inside the case's folder that none of `taken` has (compared ignoring case, as
    // desktop file systems do): the usual local name of `record`, else that name with " (2)",
    // " (3)", ... before its extension. Several files downloaded together get one each.
    static QString distinctLocalName(const FileRecordModel &record, const QStringList &taken);
    // Used whenever the server gives no usable list; never cached.
    static QStringList builtInExtensions();
    // The process-wide list of the server's allowed extensions; empty until fetched.
    static QStringList cachedExtensions();
    static void clearExtensionCacheForTesting();
    // A picker error that only says the user cancelled.
    static bool isCancellation(const FilePickerError &error);
    // The answer's trimmed "message" when it is JSON and has one, else the download text.
    static QString downloadErrorMessage(const RawResponse &response);
    // Without bytes for this long a download is abandoned (tests shorten it).
    static void setDownloadStallTimeoutForTesting(std::optional<std::chrono::milliseconds> timeout);
    // The longest a whole download may take (tests shorten it).
    static void setDownloadDeadlineForTesting(std::optional<std::chrono::milliseconds> deadline);
    // The most bytes taken for `record`: its recorded size and a margin for the rounding to
    // kilobytes, or the answer limit of the settings when it names no size.
    static qint64 downloadLimit(const FileRecordModel &record);

    static QString listErrorMessage() {
        return QStringLiteral("خطا در دریافت فایل‌ها");
    }
    static QString permissionErrorMessage() {
        return QStringLiteral("امکان آپلود فایل وجود ندارد");
    }
    static QString extensionsErrorMessage() {
        return QStringLiteral("دریافت تنظیمات فرمت فایل ناموفق بود");
    }
    static QString uploadErrorMessage() { return QStringLiteral("آپلود ابری ناموفق بود"); }
    static QString downloadFailedMessage() { return QStringLiteral("دانلود فایل ناموفق بود"); }
    static QString deleteErrorMessage() { return QStringLiteral("حذف فایل ناموفق بود"); }

private:
    QCoro::Task<QStringList> _getAllowedExtensions();
};

} // namespace kelvora
