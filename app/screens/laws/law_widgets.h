#pragma once

#include "widgets/general/themed.h"

#include <QColor>
#include <QFont>
#include <QString>

class QFrame;
class QLabel;
class QPushButton;
class QWidget;

// Small pieces the law screens share.
namespace LawWidgets {

// A wrapping plain-text label in a font and a colour of the theme (the on-surface colour unless
// given), following theme changes.
QLabel *text(const QString &text, const QFont &font, QWidget *parent,
             SchemeColor color = &ColorScheme::onSurface);
// The same, selectable with the mouse and justified: the body of an article or note.
QLabel *bodyText(const QString &text, QWidget *parent);
// An icon glyph in a square label.
QLabel *icon(const QString &name, int size, SchemeColor color, QWidget *parent);
// A thin horizontal rule in the outline-variant colour.
QFrame *divider(QWidget *parent);
// A flat text button in the primary colour.
QPushButton *textButton(const QString &label, QWidget *parent);
// The retry button shown where a step failed: the failure text followed by "؛ تلاش مجدد".
QPushButton *retryButton(const QString &failure, QWidget *parent);
// The text such a retry button reads.
QString retryLabel(const QString &failure);

} // namespace LawWidgets
