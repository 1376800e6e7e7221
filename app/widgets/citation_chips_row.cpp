/*
 * Turns resolved citations into a summary line and a wrapping set of clickable pills. The
 * constructor does the data work in one pass: it drops repeats by key, counts by status and
 * creates the chips, then fills the label from the counts. Geometry comes later from _layoutChips,
 * which either measures or places with the same wrapping, so the height asked for and the
 * positions given agree. A click emits the key that CitationMarks::keyOf gave the article.
 */
#include "widgets/citation_chips_row.h"

#include "configs/theme.h"
#include "utils/persian_digits.h"
#include "widgets/citation_marks.h"
#include "widgets/general/app_fonts.h"
#include "widgets/general/material_icons.h"
#include "widgets/general/themed.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPainter>
#include <QSet>
#include <QStyle>

namespace kelvora {

namespace {

constexpr int chipHeight = 30;
constexpr int chipPadding = 12;
constexpr int chipGap = 8;
constexpr int chipIconSize = 16;
constexpr int summaryGap = 8;
constexpr int maxChipWidth = 320;

// One cited article: a pill in the primary colour when verified, in the error colour when not.
class CitationChip : public QAbstractButton {
public:
    CitationChip(const QString &label, CitationStatus status, const QString &tip, QWidget *parent)
        : QAbstractButton(parent), _status(status) {
        setText(label);
        setFont(AppFonts::vazir(12, QFont::Medium));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        // The painted text may be elided, while the accessible name keeps the whole label.
        setAccessibleName(label);
        setToolTip(tip);
    }

    QSize sizeHint() const override {
        const int label = fontMetrics().horizontalAdvance(text());
        // A label 100 px wide gives 100 + 24 + 16 + 4 = 144. Past 276 px the cap of 320 applies
        // and paintEvent elides the text. The 4 between icon and label is repeated in paintEvent,
        // so change both together.
        return {std::min(maxChipWidth, label + 2 * chipPadding + chipIconSize + 4), chipHeight};
    }

protected:
    void paintEvent(QPaintEvent *) override {
        const ColorScheme &colors = CurrentTheme::get().colors;
        const bool ok = _status == CitationStatus::verified;
        // There is a third, neutral look for articles that were not checked; the remaining
        // statuses share the error colours.
        const QColor fill = ok ? colors.primaryContainer
                               : (_status == CitationStatus::notChecked ? colors.surfaceVariant
                                                                        : colors.errorContainer);
        const QColor ink = ok ? colors.onPrimaryContainer
                              : (_status == CitationStatus::notChecked ? colors.onSurfaceVariant
                                                                       : colors.onErrorContainer);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setBrush(fill);
        painter.setPen(hasFocus() ? QPen(colors.primary, 2) : QPen(Qt::NoPen));
        painter.drawRoundedRect(box, chipHeight / 2.0, chipHeight / 2.0);
        // Laid out left to right, mirrored once: the icon at the start side.
        QRect icon(chipPadding, (height() - chipIconSize) / 2, chipIconSize, chipIconSize);
        QRect label(chipPadding + chipIconSize + 4, 0, width() - 2 * chipPadding - chipIconSize - 4,
                    height());
        // In a right-to-left chip 144 wide the icon moves from x = 12 to 144 - 12 - 16 = 116.
        icon = QStyle::visualRect(layoutDirection(), rect(), icon);
        label = QStyle::visualRect(layoutDirection(), rect(), label);
        MaterialIcons::paint(painter, icon,
                             ok ? QStringLiteral("verified")
                                : (_status == CitationStatus::notChecked
                                       ? QStringLiteral("help_outline")
                                       : QStringLiteral("error_outline")),
                             IconVariant::round, ink);
        painter.setPen(ink);
        painter.setFont(font());
        painter.drawText(label, Qt::AlignVCenter | Qt::AlignHCenter | Qt::TextSingleLine,
                         fontMetrics().elidedText(text(), Qt::ElideRight, label.width()));
    }

private:
    CitationStatus _status;
};

} // namespace

// Zero counts are left out, so three zeros give an empty string.
QString CitationChipsRow::summaryText(int verified, int notFound, int notChecked) {
    QStringList parts;
    if (verified > 0)
        parts.append(PersianDigits::number(verified) + QStringLiteral(" ماده مستند"));
    if (notFound > 0)
        parts.append(PersianDigits::number(notFound) + QStringLiteral(" مورد یافت نشد"));
    if (notChecked > 0)
        parts.append(PersianDigits::number(notChecked) + QStringLiteral(" مورد بررسی نشد"));
    return parts.join(QStringLiteral("، "));
}

CitationChipsRow::CitationChipsRow(const QList<ResolvedCitation> &citations, bool checked,
                                   QWidget *parent)
    : QWidget(parent) {
    Q_UNUSED(checked);
    setObjectName(QStringLiteral("citation-chips"));
    // Set before the chips are created, as they inherit the direction and mirror their painting by
    // it.
    setLayoutDirection(Qt::RightToLeft);
    int verified = 0;
    int notFound = 0;
    int notChecked = 0;
    QSet<QString> seen;
    for (const ResolvedCitation &citation : citations) {
        for (const ResolvedArticle &article : citation.articles) {
            // Repeats are recognised by key, so an article cited twice adds one to its count.
            const QString key = CitationMarks::keyOf(citation, article);
            if (seen.contains(key))
                continue;
            seen.insert(key);
            switch (article.status) {
            case CitationStatus::verified:
                ++verified;
                break;
            case CitationStatus::notChecked:
                ++notChecked;
                break;
            // A missing article, a missing law and a missing note all count as not found.
            default:
                ++notFound;
            }
            if (article.start < 0)
                continue; // inside a range: counted, nothing to scroll to of its own
            // A law the library knows is shown under its library title; otherwise the label takes
            // the leading part of the title as written, cut at unknownTitleLength.
            const QString &written = citation.citation.lawTitle;
            const QString law =
                citation.lawId ? citation.libraryTitle : written.left(unknownTitleLength(written));
            // The note is named just when it is the thing that was not found; for other statuses
            // the chip stands for the article.
            const QString note = article.note && article.status == CitationStatus::noSuchNote
                                     ? QStringLiteral("تبصره ") + *article.note + u' '
                                     : QString();
            // Digits are converted in the note and article number; the law title is appended after
            // that and keeps its own.
            const QString label =
                PersianDigits::of(note + QStringLiteral("ماده ") + article.number) +
                (law.isEmpty() ? QString() : u' ' + law);
            auto *chip =
                new CitationChip(label, article.status, CitationMarks::tipOf(article), this);
            // Numbered by the chips made so far, before this one is appended, so names start at 0
            // and have no gaps for articles without a chip.
            chip->setObjectName(QStringLiteral("citation-chip-%1").arg(_chips.size()));
            // The key is captured by value because it is local to this pass of the loop.
            connect(chip, &QAbstractButton::clicked, this,
                    [this, key] { Q_EMIT chipClicked(key); });
            // Both lists grow together: _keys[i] belongs to _chips[i], and chipCount relies on it.
            _chips.append(chip);
            _keys.append(key);
        }
    }
    // The label can be made only now that the counts are complete. The measuring methods use
    // _summary without a check, so nothing earlier in the constructor may ask for a size.
    _summary = new QLabel(summaryText(verified, notFound, notChecked), this);
    _summary->setObjectName(QStringLiteral("citation-summary"));
    _summary->setTextFormat(Qt::PlainText);
    _summary->setFont(AppFonts::vazir(13, QFont::Bold));
    Themed::setTextColor(_summary, &ColorScheme::onSurfaceVariant);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

QString CitationChipsRow::summary() const {
    return _summary->text();
}

// Returns the height needed at `width`, and moves the widgets just when `place` is set. With a
// summary 20 high, width 400 and three chips of 150, the chips start at x = 0 and 158; the third
// would end at 466, so it wraps to y = 28 + 38 = 66 and the result is 96. When placing, `width`
// must be the widget's own width, since mirroring is done within rect().
int CitationChipsRow::_layoutChips(int width, bool place) const {
    // The summary on its own line, the chips wrapped under it from the start side.
    const int summaryHeight = _summary->sizeHint().height();
    if (place)
        _summary->setGeometry(
            QStyle::visualRect(layoutDirection(), rect(), QRect(0, 0, width, summaryHeight)));
    int x = 0;
    int y = summaryHeight + summaryGap;
    for (QWidget *chip : _chips) {
        // In a row narrower than the chip, the chip shrinks to the row and its text is elided.
        const int w = std::min(width, chip->sizeHint().width());
        // The trailing gap does not count against the row: a chip ending exactly at `width` stays
        // on the line.
        if (x > 0 && x + w > width) {
            x = 0;
            y += chipHeight + chipGap;
        }
        if (place)
            chip->setGeometry(
                QStyle::visualRect(layoutDirection(), rect(), QRect(x, y, w, chipHeight)));
        x += w + chipGap;
    }
    // Here y is the top of the last line, so one chip height completes it. Without chips the gap
    // under the summary is dropped too.
    return _chips.isEmpty() ? summaryHeight : y + chipHeight;
}

int CitationChipsRow::heightForWidth(int width) const {
    return _layoutChips(width, false);
}

QSize CitationChipsRow::sizeHint() const {
    return {400, heightForWidth(400)};
}

// The minimum width is 0 so the row can be squeezed; the height is the one wrapping needs at the
// current width, or at 400 while the width is 0.
QSize CitationChipsRow::minimumSizeHint() const {
    return {0, heightForWidth(width() > 0 ? width() : 400)};
}

void CitationChipsRow::resizeEvent(QResizeEvent *) {
    _layoutChips(width(), true);
    // A narrower row can need more lines, so the minimum height follows the wrapping. It is
    // written just when the height differs, which lets the resize it may cause settle once the two
    // match.
    const int needed = heightForWidth(width());
    if (needed != height())
        setMinimumHeight(needed);
}

} // namespace kelvora
