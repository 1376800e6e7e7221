#pragma once

#include "kelvora_export.h"

#include "widgets/general/themed.h"

#include <QColor>
#include <QFont>
#include <QString>

class QFrame;
class QLabel;
class QPushButton;
class QWidget;

namespace kelvora {

// Small pieces the law screens share.
namespace LawWidgets {

// A wrapping plain-text label in a font and a colour of the theme (the on-surface colour unless
// given), following theme changes.
KELVORA_APP_EXPORT QLabel *text(const QString &text, const QFont &font, QWidget *parent,
                                SchemeColor color = &ColorScheme::onSurface);
// The same, selectable with the mouse and justified: the body of an article or note.
KELVORA_APP_EXPORT QLabel *bodyText(const QString &text, QWidget *parent);
// An icon glyph in a square label.
KELVORA_APP_EXPORT QLabel *icon(const QString &name, int size, SchemeColor color, QWidget *parent);
// A thin horizontal rule in the outline-variant colour.
KELVORA_APP_EXPORT QFrame *divider(QWidget *parent);
// A flat text button in the primary colour.
KELVORA_APP_EXPORT QPushButton *textButton(const QString &label, QWidget *parent);
// The retry button shown where a step failed: the failure text followed by "؛ تلاش مجدد".
KELVORA_APP_EXPORT QPushButton *retryButton(const QString &failure, QWidget *parent);
// The text such a retry button reads.
KELVORA_APP_EXPORT QString retryLabel(const QString &failure);

} // namespace LawWidgets

} // namespace kelvora
