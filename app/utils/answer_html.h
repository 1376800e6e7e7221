#pragma once

#include "kelvora_export.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace kelvora {

// How much of an answer's structure and length a document takes at once.
struct KELVORA_CORE_EXPORT AnswerHtmlLimits {
    // Elements nested deeper than this lose their tags and keep their text.
    int maxDepth = 32;
    // Tables inside tables: layout time grows several-fold with each level.
    int maxTableDepth = 3;
    // Characters per piece: one piece is parsed and laid out well within a frame's time.
    qsizetype chunkLength = 4 * 1024;
    // Characters a view lays out as one block: a run of text longer than this (across pieces)
    // continues in a new block, as laying a block out again costs time in its length.
    qsizetype maxBlockLength = 8 * 1024;
    // Characters shown before the reader asks for more ("نمایش ادامه").
    qsizetype shownLength = 16 * 1024;
    // A single tag longer than this (a huge inline image, an endless attribute) is dropped.
    qsizetype maxTagLength = 16 * 1024;
};

class AnswerHtmlPreparer;

// Answer HTML made safe to lay out: nesting capped (deeper elements flattened, their text
// kept), scripts, comments, titles and head-only tags dropped, "@" rules of style sheets
// removed (they import other files), and the result split into pieces that are each complete
// HTML (every element a piece opens it also closes), in order. Pure and linear in the input.
class KELVORA_CORE_EXPORT AnswerHtml {
public:
    static QStringList prepare(const QString &html, const AnswerHtmlLimits &limits = {});
    // The prepared pieces joined: one capped fragment, for readers that want it whole.
    static QString flattened(const QString &html, const AnswerHtmlLimits &limits = {});
};

// The same preparation, a piece at a time: a view reads only as far as it shows, so a long
// answer costs the window nothing for the part no one asked to see.
class KELVORA_CORE_EXPORT AnswerHtmlReader {
public:
    explicit AnswerHtmlReader(const QString &html, const AnswerHtmlLimits &limits = {});
    ~AnswerHtmlReader();
    AnswerHtmlReader(const AnswerHtmlReader &) = delete;
    AnswerHtmlReader &operator=(const AnswerHtmlReader &) = delete;

    // The next piece, or none after the last.
    std::optional<QString> next();

private:
    std::unique_ptr<AnswerHtmlPreparer> _preparer;
};

} // namespace kelvora
