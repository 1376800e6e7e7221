#pragma once

#include "kelvora_export.h"

#include <QDate>
#include <QList>
#include <QString>

namespace kelvora {

// A stretch of text with one look.
struct KELVORA_CORE_EXPORT ExportRun {
    QString text; // "\n" where the source broke the line
    bool bold = false;
    bool italic = false;
    bool operator==(const ExportRun &) const = default;
};

// One block of an exported document: a heading, a paragraph or an item of a list.
struct KELVORA_CORE_EXPORT ExportBlock {
    enum class Kind { heading, paragraph, listItem };
    Kind kind = Kind::paragraph;
    int headingLevel = 0; // 1 to 3 for headings
    bool ordered = false; // list items: numbered rather than bulleted
    int listLevel = 0;    // list items: 1 for the outermost list
    int listId = 0;       // list items: items of one list share it (numbering restarts per list)
    QList<ExportRun> runs;

    QString text() const;
    bool operator==(const ExportBlock &) const = default;
};

// What the Word and PDF writers and the printer lay out: the running header's texts and the
// body's blocks.
struct KELVORA_CORE_EXPORT ExportDocument {
    QString caseTitle; // the header's title; may be empty
    QString dateText;  // the header's Jalali date, Persian digits
    QString title;     // the document's own title ("لایحه", "پرسش و پاسخ")
    QList<ExportBlock> blocks;

    // True when the body holds no visible text.
    bool isEmpty() const;
    // The body's text, a block a line: what a reader of the file gets back.
    QString plainText() const;
};

// What the user asked to export: a question with its answer, or a brief.
struct KELVORA_CORE_EXPORT ExportRequest {
    QString caseTitle;
    bool isBrief = false;
    QString questionText; // plain text; a brief leaves its request out of the document
    QString answerHtml;
};

// The blocks of an answer's or a brief's HTML, as the answer view shows it: h1 and h2 stay at
// their level and h3 to h6 become level 3; paragraphs, divisions, quotations and table cells
// become paragraphs; ul and ol items become list items (nested lists one level deeper); b and
// strong make runs bold, i and em italic; br breaks the line. Scripts, styles and the head
// give nothing. White space collapses as a browser shows it. Pure; any nesting depth.
class KELVORA_CORE_EXPORT ExportDocumentParser {
public:
    static QList<ExportBlock> blocksFromHtml(const QString &html);

    // The document of `request` dated `date`: a brief is its text under the title "لایحه"; a
    // question is headed "پرسش و پاسخ" with the question and then the answer. Raises
    // StateError(emptyText) when the answer holds no text.
    static ExportDocument build(const ExportRequest &request, const QDate &date);

    static inline const QString emptyText = QStringLiteral("پاسخی برای خروجی گرفتن ثبت نشده است.");
    static inline const QString briefTitle = QStringLiteral("لایحه");
    static inline const QString answerTitle = QStringLiteral("پرسش و پاسخ");
};

} // namespace kelvora
