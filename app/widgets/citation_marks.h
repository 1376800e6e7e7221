#pragma once

#include "kelvora_export.h"

#include "utils/citation_resolver.h"

#include <QList>
#include <QString>
#include <QUrl>

class QTextDocument;

namespace kelvora {

struct ColorScheme;

// A cited article marked in a shown document: a link over its words, coloured by what the
// library said.
struct KELVORA_APP_EXPORT CitationMark {
    int start = 0; // document positions
    int length = 0;
    CitationStatus status = CitationStatus::notChecked;
    qint64 articleId = 0; // when verified
    QString key;          // the same article cited twice has the same key
};

namespace CitationMarks {

inline const QString scheme = QStringLiteral("kelvora-cite");
inline const QString notFoundTip = QStringLiteral("این ماده در کتابخانه قوانین پیدا نشد");
inline const QString notCheckedTip =
    QStringLiteral("کتابخانه قوانین در دسترس نبود؛ این ماده بررسی نشد");
// "این تبصره (تبصره ۲ ماده ۵) در کتابخانه قوانین پیدا نشد": the article is there, its note not.
KELVORA_APP_EXPORT QString noteNotFoundTip(const ResolvedArticle &article);
// The tooltip of a mark or a chip of this status: empty when verified.
KELVORA_APP_EXPORT QString tipOf(const ResolvedArticle &article);

// "a<id>" for a verified article, "n<law>#<number>" otherwise ("n<law>#<number>/<note>" for a
// note the article does not have).
KELVORA_APP_EXPORT QString keyOf(const ResolvedCitation &citation, const ResolvedArticle &article);
// The link of a mark: kelvora-cite:<key>.
KELVORA_APP_EXPORT QUrl linkOf(const QString &key);
// The key a link of linkOf holds, or empty for any other link.
KELVORA_APP_EXPORT QString keyOfLink(const QUrl &url);

// Finds the citations of `document` (its whole text: "همان قانون" looks back past `from`),
// resolves them and marks those that end after `from` as links. The document's text positions
// are the recogniser's positions, so every mark lands on its own words. `lead` is the text the
// document follows in a longer one (the sections of an answer before this one): read first, so
// that a citation naming its law there is the law of "همان قانون" here; nothing in it is marked.
KELVORA_APP_EXPORT QList<CitationMark> apply(QTextDocument *document,
                                             const CitationResolver &resolver, int from,
                                             const ColorScheme &colors,
                                             const QString &lead = QString());

} // namespace CitationMarks

} // namespace kelvora
