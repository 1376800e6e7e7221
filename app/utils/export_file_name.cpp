#include "utils/export_file_name.h"

#include "utils/jalali_date_utils.h"
#include "utils/safe_file_name.h"

#include <QStringList>

namespace kelvora {

QString ExportFileName::dateText(const QDate &date) {
    return JalaliDateUtils::formatDate(QDateTime(date, QTime(12, 0))).replace(u'/', u'-');
}

QString ExportFileName::suggest(const QString &caseTitle, const QString &kind, const QDate &date,
                                const QString &extension) {
    QStringList parts;
    // Separators and line breaks inside a title become blanks first: sanitize keeps only the
    // last path segment, and a title is not a path.
    QString title = caseTitle;
    for (QChar &c : title)
        if (c == u'/' || c == u'\\' || c == u'\n' || c == u'\r' || c == u'\t')
            c = u' ';
    title = title.simplified();
    // A title of dots alone (".." included) would only lose them to the sanitizer later.
    while (!title.isEmpty() && (title.front() == u'.' || title.front() == u' '))
        title.remove(0, 1);
    while (!title.isEmpty() && (title.back() == u'.' || title.back() == u' '))
        title.chop(1);
    if (!title.isEmpty())
        parts.append(title);
    if (!kind.isEmpty())
        parts.append(kind);
    if (date.isValid())
        parts.append(dateText(date));
    return SafeFileName::sanitize(parts.join(QStringLiteral(" - ")) + u'.' + extension);
}

} // namespace kelvora
