/*
 * Turns an export request into a list of headed, paragraph and list-item blocks that writers can
 * lay out without knowing HTML. The request's HTML is flattened, parsed by Gumbo into a tree, and
 * walked once by a builder that opens a block when content arrives and closes it at the next block
 * boundary. The builder's state (open block, pending block, bold and italic depth, list stacks) is
 * shared by its enter and leave steps, which must stay paired. The finished blocks then get a
 * title and date and, for a question, a preface with the question's text.
 */
#include "utils/export_document.h"

#include "utils/answer_html.h"
#include "utils/api_errors.h"
#include "utils/jalali_date_utils.h"

#include <gumbo.h>

#include <memory>
#include <vector>

namespace kelvora {

// Runs are joined with nothing between them, because the blanks between words are already stored
// inside the runs.
QString ExportBlock::text() const {
    QString result;
    for (const ExportRun &run : runs)
        result += run.text;
    return result;
}

bool ExportDocument::isEmpty() const {
    for (const ExportBlock &block : blocks)
        if (!block.text().trimmed().isEmpty())
            return false;
    return true;
}

// A block that holds a line break takes more than one line here, so the line count can exceed the
// block count.
QString ExportDocument::plainText() const {
    QStringList lines;
    for (const ExportBlock &block : blocks)
        lines.append(block.text());
    return lines.join(u'\n');
}

namespace {

// Destroys the tree with the same options it was parsed with, since Gumbo's options carry the
// allocator pair.
struct OutputDeleter {
    void operator()(GumboOutput *output) const {
        gumbo_destroy_output(&kGumboDefaultOptions, output);
    }
};

// The blanks HTML collapses. QChar::isSpace would also match the no-break space, which has to
// survive as written.
bool isCollapsible(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

// What an element does to the walk: skip drops its whole subtree, lineBreak adds a break without
// visiting children, and the others are entered and later left.
enum class Role { skip, heading, block, list, listItem, bold, italic, lineBreak, inlineElement };

// Writes headingLevel for headings alone, so the caller sets it beforehand. Reads the element part
// of the node's union, so it may be called for element and template nodes but not for text.
Role roleOf(const GumboNode *node, int *headingLevel) {
    if (node->v.element.tag_namespace != GUMBO_NAMESPACE_HTML)
        return Role::inlineElement;
    switch (node->v.element.tag) {
    case GUMBO_TAG_HEAD:
    case GUMBO_TAG_SCRIPT:
    case GUMBO_TAG_STYLE:
    case GUMBO_TAG_TITLE:
    case GUMBO_TAG_TEMPLATE:
    case GUMBO_TAG_NOSCRIPT:
    case GUMBO_TAG_IFRAME:
    case GUMBO_TAG_OBJECT:
    case GUMBO_TAG_SVG:
    case GUMBO_TAG_MATH:
        return Role::skip;
    case GUMBO_TAG_H1:
        *headingLevel = 1;
        return Role::heading;
    case GUMBO_TAG_H2:
        *headingLevel = 2;
        return Role::heading;
    case GUMBO_TAG_H3:
    case GUMBO_TAG_H4:
    case GUMBO_TAG_H5:
    case GUMBO_TAG_H6:
        *headingLevel = 3;
        return Role::heading;
    case GUMBO_TAG_P:
    case GUMBO_TAG_DIV:
    case GUMBO_TAG_BLOCKQUOTE:
    case GUMBO_TAG_SECTION:
    case GUMBO_TAG_ARTICLE:
    case GUMBO_TAG_HEADER:
    case GUMBO_TAG_FOOTER:
    case GUMBO_TAG_ASIDE:
    case GUMBO_TAG_NAV:
    case GUMBO_TAG_MAIN:
    case GUMBO_TAG_ADDRESS:
    case GUMBO_TAG_PRE:
    case GUMBO_TAG_FIGURE:
    case GUMBO_TAG_FIGCAPTION:
    case GUMBO_TAG_TABLE:
    case GUMBO_TAG_TR:
    case GUMBO_TAG_TD:
    case GUMBO_TAG_TH:
    case GUMBO_TAG_CAPTION:
    case GUMBO_TAG_DL:
    case GUMBO_TAG_DT:
    case GUMBO_TAG_DD:
    case GUMBO_TAG_HR:
    case GUMBO_TAG_CENTER:
    case GUMBO_TAG_DETAILS:
    case GUMBO_TAG_SUMMARY:
        return Role::block;
    case GUMBO_TAG_UL:
    case GUMBO_TAG_OL:
        return Role::list;
    case GUMBO_TAG_LI:
        return Role::listItem;
    case GUMBO_TAG_B:
    case GUMBO_TAG_STRONG:
        return Role::bold;
    case GUMBO_TAG_I:
    case GUMBO_TAG_EM:
        return Role::italic;
    case GUMBO_TAG_BR:
        return Role::lineBreak;
    // Tags not named above, such as html, body, span, a and tbody, start no block and change no
    // style, but their children are still walked.
    default:
        return Role::inlineElement;
    }
}

// Walks the tree with a stack of its own (answers may nest deeper than a thread's stack
// allows) and builds the blocks as text arrives.
class BlockBuilder {
public:
    // Closes the last block first, because text standing directly in the body has no closing
    // element to do it. The list is moved out, so a builder serves one walk.
    QList<ExportBlock> take() {
        _endBlock();
        return std::move(_blocks);
    }

    void walk(const GumboNode *root) {
        struct Frame {
            const GumboNode *node;
            unsigned next; // the child to visit next
            Role role;
        };
        std::vector<Frame> stack;
        _enter(root, &stack);
        while (!stack.empty()) {
            Frame &frame = stack.back();
            const GumboVector &children = frame.node->v.element.children;
            if (frame.next < children.length) {
                // The index advances before the child is entered: entering may push onto the stack
                // and reallocate it, which leaves the frame reference dangling. Nothing may use
                // that reference after the call.
                const auto *child = static_cast<const GumboNode *>(children.data[frame.next++]);
                _enter(child, &stack);
                continue;
            }
            // Copied out because popping destroys the frame.
            const Role role = frame.role;
            stack.pop_back();
            _leave(role);
        }
    }

private:
    template <typename Stack> void _enter(const GumboNode *node, Stack *stack) {
        switch (node->type) {
        case GUMBO_NODE_TEXT:
        case GUMBO_NODE_CDATA:
        case GUMBO_NODE_WHITESPACE:
            _addText(QString::fromUtf8(node->v.text.text));
            return;
        case GUMBO_NODE_COMMENT:
        case GUMBO_NODE_DOCUMENT:
            return;
        case GUMBO_NODE_ELEMENT:
        case GUMBO_NODE_TEMPLATE:
            break;
        }
        int level = 0;
        const Role role = roleOf(node, &level);
        switch (role) {
        case Role::skip:
            return;
        case Role::lineBreak:
            _addLineBreak();
            return;
        case Role::heading:
            _endBlock();
            _pending = ExportBlock{.kind = ExportBlock::Kind::heading, .headingLevel = level};
            break;
        case Role::block:
            // A paragraph inside a list item that has no text yet is that item's text.
            if (!_open || !_current.runs.isEmpty()) {
                _endBlock();
                _pending = _paragraph();
            }
            break;
        case Role::list:
            // Closes the text of an enclosing item first, so the outer item comes before the items
            // nested in it.
            _endBlock();
            _lists.push_back(++_lastListId);
            _pending = _paragraph();
            break;
        case Role::listItem: {
            _endBlock();
            const bool ordered = !_listOrdered.empty() && _listOrdered.back();
            // For <ol><li>a<ul><li>b</li></ul></li><li>c</li></ol>, a gets level 1 and list 1, b
            // gets level 2 and list 2, and c is back at level 1 and list 1, so its numbering goes
            // on from a. An item outside any list gets level 1, a fresh id and a bullet.
            _pending = ExportBlock{.kind = ExportBlock::Kind::listItem,
                                   .ordered = ordered,
                                   .listLevel = std::max(1, int(_lists.size())),
                                   .listId = _lists.empty() ? ++_lastListId : _lists.back()};
            // Opened at once, unlike other blocks, so that a paragraph starting inside the item
            // finds it open and empty and leaves its kind alone.
            _open = true;
            _current = _pending;
            break;
        }
        case Role::bold:
            ++_bold;
            break;
        case Role::italic:
            ++_italic;
            break;
        case Role::inlineElement:
            break;
        }
        // Kept in step with the stack of list ids; both are popped together when the list is left.
        if (role == Role::list)
            _listOrdered.push_back(node->v.element.tag == GUMBO_TAG_OL);
        stack->push_back({node, 0, role});
    }

    void _leave(Role role) {
        switch (role) {
        case Role::heading:
        case Role::block:
        case Role::listItem:
            _endBlock();
            // Text that follows a closed block without an element of its own becomes a plain
            // paragraph: <p>a</p>b gives two paragraphs.
            _pending = _paragraph();
            break;
        case Role::list:
            _endBlock();
            _lists.pop_back();
            _listOrdered.pop_back();
            _pending = _paragraph();
            break;
        case Role::bold:
            --_bold;
            break;
        case Role::italic:
            --_italic;
            break;
        default:
            break;
        }
    }

    static ExportBlock _paragraph() { return ExportBlock{}; }

    void _addText(const QString &text) {
        // A run of blanks is one blank, kept with the text it was written in; none at the
        // start of a block or of a line.
        QString collapsed;
        collapsed.reserve(text.size());
        for (const QChar c : text) {
            if (isCollapsible(c)) {
                // The flags outlive a single text node, so blanks collapse across elements too: in
                // "a <b> b</b>" the second blank is dropped. Blanks between blocks yield no text
                // and therefore open nothing.
                if (_hasText && !_lastWasSpace) {
                    collapsed += u' ';
                    _lastWasSpace = true;
                }
                continue;
            }
            _hasText = true;
            _lastWasSpace = false;
            collapsed += c;
        }
        if (!collapsed.isEmpty())
            _append(collapsed);
    }

    void _addLineBreak() {
        _append(QStringLiteral("\n"));
        _hasText = false; // blanks after a break show nothing
        _lastWasSpace = false;
    }

    void _append(const QString &text) {
        // The pending block becomes real when its first content arrives, so an empty element
        // leaves no block behind.
        if (!_open) {
            _open = true;
            _current = _pending;
        }
        const bool bold = _bold > 0;
        const bool italic = _italic > 0;
        // Neighbouring text with the same look extends the last run, so a span or link does not
        // split it.
        if (!_current.runs.isEmpty() && _current.runs.back().bold == bold &&
            _current.runs.back().italic == italic) {
            _current.runs.back().text += text;
        } else {
            _current.runs.append(ExportRun{text, bold, italic});
        }
    }

    void _endBlock() {
        _hasText = false;
        _lastWasSpace = false;
        if (!_open)
            return;
        _open = false;
        // Line breaks at either end and blanks around them show nothing.
        QList<ExportRun> &runs = _current.runs;
        // A run emptied by the trimming is removed and the next one is tried: a bold "\n" followed
        // by "a" leaves just "a".
        while (!runs.isEmpty()) {
            QString &first = runs.front().text;
            while (!first.isEmpty() && (first.front() == u'\n' || first.front() == u' '))
                first.remove(0, 1);
            if (!first.isEmpty())
                break;
            runs.removeFirst();
        }
        while (!runs.isEmpty()) {
            QString &last = runs.back().text;
            while (!last.isEmpty() && (last.back() == u'\n' || last.back() == u' '))
                last.chop(1);
            if (!last.isEmpty())
                break;
            runs.removeLast();
        }
        // "a <br> b" has been gathered as "a \nb", the blank after the break being dropped on
        // arrival; this removes the one before it.
        for (ExportRun &run : runs)
            run.text.replace(QStringLiteral(" \n"), QStringLiteral("\n"))
                .replace(QStringLiteral("\n "), QStringLiteral("\n"));
        // A block of blanks alone (no-break spaces among them) shows nothing either.
        if (!_current.text().trimmed().isEmpty())
            _blocks.append(std::move(_current));
        // The block may have been moved from, so it is replaced before anything reads it again.
        _current = ExportBlock{};
    }

    QList<ExportBlock> _blocks;
    ExportBlock _current;
    // The block the next text will open; its kind, level and list are fixed when the element is
    // entered.
    ExportBlock _pending;
    bool _open = false;
    bool _lastWasSpace = false;
    bool _hasText = false; // the open block has text since its start or its last line break
    // Depths rather than flags: in <b>a<strong>b</strong>c</b>, c is still bold after the inner
    // element closes.
    int _bold = 0;
    int _italic = 0;
    std::vector<int> _lists;
    std::vector<bool> _listOrdered;
    int _lastListId = 0;
};

} // namespace

QList<ExportBlock> ExportDocumentParser::blocksFromHtml(const QString &html) {
    if (html.trimmed().isEmpty())
        return {};
    // First as the answer view prepares it: nesting capped (the parser's time grows with the
    // square of the depth), head-only parts dropped; in one piece, so no paragraph is cut.
    AnswerHtmlLimits limits;
    limits.chunkLength = std::max<qsizetype>(limits.chunkLength, html.size() + 1);
    const QByteArray utf8 = AnswerHtml::flattened(html, limits).toUtf8();
    // Gumbo's nodes keep pointers into the input, so the bytes are declared before the tree and
    // outlive it.
    std::unique_ptr<GumboOutput, OutputDeleter> output(
        gumbo_parse_with_options(&kGumboDefaultOptions, utf8.constData(), size_t(utf8.size())));
    if (!output)
        return {};
    BlockBuilder builder;
    builder.walk(output->root);
    return builder.take();
}

ExportDocument ExportDocumentParser::build(const ExportRequest &request, const QDate &date) {
    QList<ExportBlock> answer = blocksFromHtml(request.answerHtml);
    ExportDocument document;
    document.caseTitle = request.caseTitle.simplified();
    // Noon exists on days when a clock change skips midnight.
    document.dateText = JalaliDateUtils::formatDate(QDateTime(date, QTime(12, 0)));
    document.blocks = std::move(answer);
    // Checked before the preface is added, since the question and the headings would otherwise
    // count as text.
    if (document.isEmpty())
        throw StateError(emptyText);
    if (request.isBrief) {
        document.title = briefTitle;
        return document;
    }
    document.title = answerTitle;
    QList<ExportBlock> preface;
    auto heading = [](const QString &text) {
        return ExportBlock{.kind = ExportBlock::Kind::heading,
                           .headingLevel = 2,
                           .runs = {ExportRun{text, false, false}}};
    };
    const QString question = request.questionText.trimmed();
    if (!question.isEmpty()) {
        preface.append(heading(QStringLiteral("سؤال")));
        // Each line that is not blank becomes its own paragraph; trimming also removes the
        // carriage return of a Windows line ending.
        for (const QString &line : question.split(u'\n')) {
            if (!line.trimmed().isEmpty())
                preface.append(ExportBlock{.runs = {ExportRun{line.trimmed(), false, false}}});
        }
    }
    preface.append(heading(QStringLiteral("پاسخ کلورا")));
    document.blocks = preface + document.blocks;
    return document;
}

} // namespace kelvora
