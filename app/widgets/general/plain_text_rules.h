#pragma once

#include <QtGlobal>

class QPlainTextEdit;
class QString;

// Rules for the program's multi-line inputs.
namespace PlainTextRules {

// Right to left unless the text's first strong character is a left-to-right one: Persian text
// and an empty input start at the right.
Qt::LayoutDirection directionOf(const QString &text);

// Keeps the editor's text aligned by its direction (directionOf), from now on.
void alignByDirection(QPlainTextEdit *editor);

// Keeps the editor's text within `maxLength` characters from now on: what an edit would add
// beyond it is refused at the place of the edit (the text already there stays); a text set
// longer keeps its beginning. The helper is a child of the editor.
void limitLength(QPlainTextEdit *editor, int maxLength);

} // namespace PlainTextRules
