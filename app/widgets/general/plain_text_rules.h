#pragma once

#include "kelvora_export.h"

#include <QtGlobal>

class QPlainTextEdit;
class QString;

namespace kelvora {

// Rules for the program's multi-line inputs.
namespace PlainTextRules {

// Right to left unless the text's first strong character is a left-to-right one: Persian text
// and an empty input start at the right.
KELVORA_APP_EXPORT Qt::LayoutDirection directionOf(const QString &text);

// Keeps the editor's text aligned by its direction (directionOf), from now on.
KELVORA_APP_EXPORT void alignByDirection(QPlainTextEdit *editor);

// Keeps the editor's text within `maxLength` characters from now on: what an edit would add
// beyond it is refused at the place of the edit (the text already there stays); a text set
// longer keeps its beginning. The helper is a child of the editor.
KELVORA_APP_EXPORT void limitLength(QPlainTextEdit *editor, int maxLength);

} // namespace PlainTextRules

} // namespace kelvora
