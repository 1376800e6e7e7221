#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

// What a person notices on a screen, checked over the widgets that are shown and over the
// pixels of a grab of their window.
namespace LookChecks {

enum class Check {
    fieldLine, // a text input shows at least one full line of its font
    contrast,  // text stands out from what is drawn behind it (4.5:1, icons 3:1)
    geometry,  // nothing reaches out of its window or over a neighbour
    alignment, // text that begins in Persian starts at the right
    digits,    // numbers in Persian digits (telephone numbers and codes aside)
};

QList<Check> allChecks();
QString checkName(Check check);

struct Findings {
    QHash<Check, QStringList> found;
    const QStringList &of(Check check) const;
};

// WCAG contrast ratio of two opaque colours (1 to 21).
double contrastRatio(QColor a, QColor b);

// Whether a text is, or contains, a number written in ASCII digits that should be Persian
// (telephone numbers, versions and codes are left as they are).
bool hasLatinNumber(const QString &text);

// Runs every check over the visible widgets under `root` (the window, or the panel of the
// dialog on top) of `window`; `image` is a grab of `window`.
Findings run(QWidget *window, QWidget *root, const QImage &image);

} // namespace LookChecks
