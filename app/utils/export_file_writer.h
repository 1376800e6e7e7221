#pragma once

#include "kelvora_export.h"

#include <QByteArray>
#include <QFileDevice>
#include <QString>

#include <functional>
#include <memory>

namespace kelvora {

// Writes an exported file so that the chosen name holds either the whole new file or what it
// held before: the bytes go to a temporary name in the same folder, which is renamed over the
// chosen one only once everything is written and closed. On any failure the temporary file is
// removed and a StateError carries a Persian message for the user.
class KELVORA_CORE_EXPORT ExportFileWriter {
public:
    // Opens nothing yet: gives the device a temporary file is written through (a QFile by
    // default; tests give one that fails as a full disk does).
    using DeviceFactory = std::function<std::unique_ptr<QFileDevice>(const QString &path)>;

    explicit ExportFileWriter(DeviceFactory factory = {});

    void write(const QString &path, const QByteArray &bytes) const;

    // The temporary name beside `path` (a hidden name, ".part" at its end).
    static QString temporaryPathFor(const QString &path);

    static inline const QString cannotCreateText = QStringLiteral(
        "این پوشه اجازهٔ نوشتن نمی‌دهد یا وجود ندارد؛ پوشهٔ دیگری انتخاب کنید.");
    static inline const QString writeFailedText =
        QStringLiteral("نوشتن فایل کامل نشد؛ شاید فضای دیسک پر است. فایلی ذخیره نشد.");
    static inline const QString replaceFailedText =
        QStringLiteral("فایل با این نام جایگزین نشد؛ شاید باز است یا اجازهٔ تغییر ندارد.");

private:
    DeviceFactory _factory;
};

} // namespace kelvora
