/*
 * Lays links over the cited articles of a text document and converts between an article, its key
 * and its link. apply runs the recogniser and the resolver over the text, then formats the words
 * of each article found; the link it sets carries the key from keyOf, which keyOfLink reads back
 * on activation. The functions keep no state between calls, so the key format is what ties them
 * together.
 */
#include "widgets/citation_marks.h"

#include "configs/theme.h"
#include "models/law_title_match.h"
#include "utils/persian_digits.h"

#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace kelvora {

namespace CitationMarks {

QString keyOf(const ResolvedCitation &citation, const ResolvedArticle &article) {
    // The id alone makes the key of a verified article, so different wordings of its law share it:
    // id 57 gives a57.
    if (article.status == CitationStatus::verified)
        return QStringLiteral("a%1").arg(article.articleId);
    const QString law = citation.lawId ? QString::number(*citation.lawId)
                                       : normalizeLawTitle(citation.citation.lawTitle);
    // Both values go into one arg call, so a percent sign and digit in a law title are not taken
    // for a placeholder.
    QString key = QStringLiteral("n%1#%2").arg(law, normalizeArticleNumber(article.number));
    if (article.status == CitationStatus::noSuchNote && article.note)
        key += u'/' + normalizeNoteNumber(*article.note);
    return key;
}

QString noteNotFoundTip(const ResolvedArticle &article) {
    const QString note = PersianDigits::of(
        QStringLiteral("تبصره %1 ماده %2").arg(article.note.value_or(QString()), article.number));
    return QStringLiteral("این تبصره (%1) در کتابخانه قوانین پیدا نشد").arg(note);
}

// There is no default label: a status without a case ends with the empty tip below.
QString tipOf(const ResolvedArticle &article) {
    switch (article.status) {
    case CitationStatus::verified:
        return QString();
    case CitationStatus::noSuchNote:
        return noteNotFoundTip(article);
    case CitationStatus::noSuchArticle:
    case CitationStatus::lawNotFound:
        return notFoundTip;
    case CitationStatus::notChecked:
        return notCheckedTip;
    }
    return QString();
}

QUrl linkOf(const QString &key) {
    QUrl url;
    url.setScheme(scheme);
    // setPath takes the key as decoded text, so its # is escaped instead of starting a fragment,
    // and path() returns it unchanged.
    url.setPath(key);
    return url;
}

QString keyOfLink(const QUrl &url) {
    return url.scheme() == scheme ? url.path() : QString();
}

QList<CitationMark> apply(QTextDocument *document, const CitationResolver &resolver, int from,
                          const ColorScheme &colors, const QString &lead) {
    QList<CitationMark> marks;
    const qsizetype shift = lead.size();
    const QString text = lead + document->toRawText();
    QList<Citation> citations = recognizeCitations(text);
    // Those of the lead are the earlier text's own.
    qsizetype first = 0;
    // Stopping at the first citation past the lead relies on the list being in text order.
    while (first < citations.size() && citations[first].start < shift)
        ++first;
    citations.remove(0, first);
    const QList<ResolvedCitation> resolved = resolver.resolve(citations);
    QTextCursor cursor(document);
    bool editing = false;
    for (const ResolvedCitation &citation : resolved) {
        for (const ResolvedArticle &article : citation.articles) {
            if (article.start < 0 || article.length <= 0)
                continue;
            // Positions are moved back by the lead: with a lead of 100, an article at 130 starts
            // at 30 in the document.
            CitationMark mark{int(article.start - shift), int(article.length), article.status,
                              article.articleId, keyOf(citation, article)};
            // Listed before the test on `from`, so the result covers the whole document. With
            // `from` 200, a mark ending at 200 is listed but not formatted again.
            marks.append(mark);
            if (mark.start + mark.length <= from)
                continue;
            // Opened at the first mark to format, so a document without any is not edited.
            if (!editing) {
                cursor.beginEditBlock();
                editing = true;
            }
            QTextCharFormat format;
            format.setAnchor(true);
            format.setAnchorHref(linkOf(mark.key).toString());
            switch (mark.status) {
            case CitationStatus::verified:
                format.setForeground(colors.primary);
                // Set explicitly, since merging would keep an underline the words already have.
                format.setFontUnderline(false);
                break;
            case CitationStatus::noSuchArticle:
            case CitationStatus::lawNotFound:
            case CitationStatus::noSuchNote:
                format.setForeground(colors.error);
                format.setFontUnderline(true);
                format.setUnderlineColor(colors.error);
                format.setToolTip(tipOf(article));
                break;
            case CitationStatus::notChecked:
                // No foreground is set, so unchecked words keep their own colour.
                format.setUnderlineStyle(QTextCharFormat::DotLine);
                format.setUnderlineColor(colors.onSurfaceVariant);
                format.setToolTip(notCheckedTip);
                break;
            }
            cursor.setPosition(mark.start);
            cursor.setPosition(mark.start + mark.length, QTextCursor::KeepAnchor);
            cursor.mergeCharFormat(format);
        }
    }
    if (editing)
        cursor.endEditBlock();
    return marks;
}

} // namespace CitationMarks

} // namespace kelvora
