#pragma once

#include "kelvora_export.h"

#include <QDate>
#include <QString>

namespace kelvora {

// The file name an export suggests: the case title, the kind of document and the Jalali date
// in Persian digits ("پرونده - لایحه - ۱۴۰۵-۰۹-۳۰.docx"), with characters no file system
// accepts replaced and the length bounded.
class KELVORA_CORE_EXPORT ExportFileName {
public:
    static QString suggest(const QString &caseTitle, const QString &kind, const QDate &date,
                           const QString &extension);
    // The Jalali date of `date` as a file name carries it: "۱۴۰۵-۰۹-۳۰".
    static QString dateText(const QDate &date);
};

} // namespace kelvora
