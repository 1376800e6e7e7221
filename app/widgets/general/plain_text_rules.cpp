/*
 * Keeps two properties of a plain text editor as its text changes: alignment, taken from the first
 * strong character, and length. Alignment is recomputed from the whole text on textChanged. The
 * limit listens to the document's contentsChange, which gives the place and size of each edit, so
 * it can cut the new text rather than what was there before. A second limitLength() call updates
 * the helper found by name.
 */
#include "widgets/general/plain_text_rules.h"

#include <QObject>
#include <QPlainTextEdit>
#include <QString>
#include <QTextCursor>
#include <QTextDocument>

namespace kelvora {

namespace {

void applyDirection(QPlainTextEdit *editor) {
    const Qt::LayoutDirection direction = PlainTextRules::directionOf(editor->toPlainText());
    // Without AlignAbsolute, Qt swaps left and right in right-to-left text, and the right-to-left
    // case would land on the left.
    const Qt::Alignment alignment =
        Qt::AlignAbsolute | (direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    QTextOption option = editor->document()->defaultTextOption();
    if (option.textDirection() == direction && option.alignment() == alignment)
        return;
    option.setTextDirection(direction);
    option.setAlignment(alignment);
    editor->document()->setDefaultTextOption(option);
}

// Trims each change of the document that takes it past the limit, inside the same undo step.
class LengthLimit : public QObject {
public:
    LengthLimit(QPlainTextEdit *editor, int maxLength)
        : QObject(editor), _editor(editor), _maxLength(maxLength) {
        setObjectName(QStringLiteral("length-limit"));
        connect(editor->document(), &QTextDocument::contentsChange, this,
                [this](int position, int, int added) { _trim(position, added); });
        _trim(0, 0);
    }
    void setMaxLength(int maxLength) {
        _maxLength = maxLength;
        _trim(0, 0);
    }

private:
    void _trim(int position, int added) {
        QTextDocument *document = _editor->document();
        // A limit of zero or less means no limit. _busy stops the removals below, which emit
        // contentsChange themselves, from entering again.
        if (_busy || _maxLength <= 0)
            return;
        const int length = document->characterCount() - 1; // without the closing separator
        const int excess = length - _maxLength;
        if (excess <= 0)
            return;
        _busy = true;
        QTextCursor cursor(document);
        // Joins the edit that caused the excess, so one undo takes back both it and the trimming.
        cursor.joinPreviousEditBlock();
        // What was just added loses its end; then, if the text is still too long (a lowered
        // limit), the end of the text goes.
        const int end = std::min(position + added, length);
        // Limit 10, 8 characters, 5 pasted at 3: length 13, excess 3, end 8, start 5, so 5 to 8
        // goes and the old text after it stays. Starting no earlier than position protects the
        // text before the edit.
        const int start = std::max({0, position, end - excess});
        if (start < end) {
            cursor.setPosition(start);
            cursor.setPosition(end, QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
        }
        // _trim(0, 0) has an empty added range and arrives here directly: with 9 characters and a
        // limit of 5, the last 4 go.
        if (document->characterCount() - 1 > _maxLength) {
            cursor.setPosition(_maxLength);
            cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
        }
        cursor.endEditBlock();
        _busy = false;
    }

    QPlainTextEdit *_editor;
    int _maxLength;
    bool _busy = false;
};

} // namespace

namespace PlainTextRules {

Qt::LayoutDirection directionOf(const QString &text) {
    for (const QChar c : text) {
        // Digits, spaces and punctuation are not strong and are skipped, so "12 ab" gives left to
        // right.
        switch (c.direction()) {
        case QChar::DirL:
            return Qt::LeftToRight;
        case QChar::DirR:
        case QChar::DirAL:
            return Qt::RightToLeft;
        default:
            break;
        }
    }
    return Qt::RightToLeft;
}

void alignByDirection(QPlainTextEdit *editor) {
    applyDirection(editor);
    QObject::connect(editor, &QPlainTextEdit::textChanged, editor,
                     [editor] { applyDirection(editor); });
}

void limitLength(QPlainTextEdit *editor, int maxLength) {
    if (auto *existing = editor->findChild<LengthLimit *>(QStringLiteral("length-limit"),
                                                          Qt::FindDirectChildrenOnly))
        existing->setMaxLength(maxLength);
    else
        new LengthLimit(editor, maxLength);
}

} // namespace PlainTextRules

} // namespace kelvora
