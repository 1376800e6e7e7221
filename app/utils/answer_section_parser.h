#pragma once

#include "kelvora_export.h"

#include "utils/answer_section.h"

#include <QList>
#include <QString>

namespace kelvora {

// Splits an AI answer into sections at its level-3 headings. Pure: no widgets, so the
// splitting is tested and measured on its own.
class KELVORA_CORE_EXPORT AnswerSectionParser {
public:
    // The section that starts expanded carries this title (after normalizeTitle).
    static inline const QString expandedTitle = QStringLiteral("تحلیل و استدلال");

    // Parses the whole answer as an HTML document. Each h3 collects the nodes that follow
    // it within its own parent, up to that parent's next h3 child, serialised as HTML; a
    // heading whose text is blank gives no section. Sections keep the order of headings.
    static QList<AnswerSection> parseSections(const QString &html);
    // Zero-width non-joiners as spaces, runs of white space as one space, trimmed: headings
    // typed with either still match.
    static QString normalizeTitle(const QString &title);
    // Position of the first section whose normalised title is `expandedTitle`, or -1.
    static int initialSectionIndex(const QList<AnswerSection> &sections);
};

} // namespace kelvora
