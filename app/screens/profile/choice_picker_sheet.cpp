/*
 * Builds a bottom sheet of radio rows and closes it with the index of the row that was clicked.
 * Each row is a checkable button that paints itself completely: background shade, icon, two lines
 * of text, radio mark and focus frame. Its geometry is worked out left to right and mirrored for
 * right-to-left layouts. The rows share one parent, which is what makes them exclusive, and carry
 * their choice's key as object name, which is how `row` finds them again.
 */
#include "screens/profile/choice_picker_sheet.h"

#include "configs/theme.h"
#include "widgets/general/app_fonts.h"
#include "widgets/general/material_icons.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QVBoxLayout>

namespace kelvora {

namespace {

constexpr int rowHeight = 64;
constexpr int padding = 20;
constexpr int modeIconSize = 24;
constexpr int radioSize = 20;

// One radio row: icon, name over description, the radio mark at the end.
class ChoiceRow : public QAbstractButton {
public:
    ChoiceRow(ChoicePickerSheet::Choice choice, bool selected, QWidget *parent = nullptr)
        : QAbstractButton(parent), _choice(std::move(choice)) {
        // The parameter has been moved from by now, so the member is read here and below.
        setObjectName(_choice.key);
        setCheckable(true);
        setChecked(selected);
        // Exclusiveness works among buttons with the same parent, so all rows must be created
        // under one widget.
        setAutoExclusive(true);
        setText(_choice.title);
        setAccessibleName(text());
        setAccessibleDescription(_choice.description);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(rowHeight);
    }
    QSize sizeHint() const override { return QSize(360, rowHeight); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const ColorScheme &colors = CurrentTheme::get().colors;
        const Qt::LayoutDirection direction = layoutDirection();
        // Turns a left-to-right rectangle into its place on screen. In a row 360 wide the icon
        // sits at x = 20; right to left it lands at 360 - 20 - 24 = 316.
        auto place = [&](const QRect &ltr) {
            return QStyle::visualRect(direction, rect(), ltr);
        };
        // The selected row is shaded at 8 % and a merely hovered one at 4 %; being selected wins
        // when both hold.
        if (isChecked() || underMouse()) {
            QColor shade = colors.primary;
            shade.setAlphaF(isChecked() ? 0.08 : 0.04);
            painter.setPen(Qt::NoPen);
            painter.setBrush(shade);
            painter.drawRoundedRect(QRectF(rect()).adjusted(8, 2, -8, -2), 12, 12);
        }
        const int centreY = height() / 2;
        const QColor accent = isChecked() ? colors.primary : colors.onSurfaceVariant;
        MaterialIcons::paint(
            painter, place(QRect(padding, centreY - modeIconSize / 2, modeIconSize, modeIconSize)),
            _choice.icon, IconVariant::round, accent, direction);

        const QRect radio(width() - padding - radioSize, centreY - radioSize / 2, radioSize,
                          radioSize);
        // Inset by 1 because the 2 px pen straddles the outline: an 18 px circle plus 1 px on
        // either side fills the 20 px box exactly. The inner dot is inset 4 more and comes out 10
        // px wide.
        const QRectF mark = QRectF(place(radio)).adjusted(1, 1, -1, -1);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(accent, 2));
        painter.drawEllipse(mark);
        if (isChecked()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(colors.primary);
            painter.drawEllipse(mark.adjusted(4, 4, -4, -4));
        }

        // At a width of 360 the text starts at 20 + 24 + 16 = 60 and is 360 - 60 - 20 - 20 - 12 =
        // 248 wide, so it ends at 308, 12 px before the radio mark.
        const int textLeft = padding + modeIconSize + 16;
        const int textWidth = width() - textLeft - padding - radioSize - 12;
        const QFont titleFont = AppFonts::vazir(15, QFont::Bold);
        const QFont subtitleFont = AppFonts::vazir(12);
        const int titleHeight = QFontMetrics(titleFont).height();
        const int subtitleHeight = QFontMetrics(subtitleFont).height();
        // Centres both lines as one block with a 2 px gap: heights of 24 and 18 make 44, so in a
        // 64 px row the block starts at 32 - 22 = 10.
        const int top = centreY - (titleHeight + 2 + subtitleHeight) / 2;
        // The rectangles are mirrored already. Without `AlignAbsolute` the painter's right-to-left
        // direction would flip the alignment a second time.
        const int align = (direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) |
                          Qt::AlignAbsolute | Qt::AlignVCenter;
        painter.setLayoutDirection(direction);
        painter.setPen(colors.onSurface);
        painter.setFont(titleFont);
        painter.drawText(place(QRect(textLeft, top, textWidth, titleHeight)), align, text());
        painter.setPen(colors.onSurfaceVariant);
        painter.setFont(subtitleFont);
        painter.drawText(place(QRect(textLeft, top + titleHeight + 2, textWidth, subtitleHeight)),
                         align, _choice.description);
        // The base class paints nothing here, so keyboard focus is visible only through this
        // frame.
        if (hasFocus()) {
            QStyleOptionFocusRect option;
            option.initFrom(this);
            option.rect = rect().adjusted(6, 2, -6, -2);
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
        }
    }
    // The hover shade depends on `underMouse()`, so entering and leaving both ask for a repaint.
    void enterEvent(QEnterEvent *event) override {
        update();
        QAbstractButton::enterEvent(event);
    }
    void leaveEvent(QEvent *event) override {
        update();
        QAbstractButton::leaveEvent(event);
    }

private:
    ChoicePickerSheet::Choice _choice;
};

} // namespace

// A `current` outside the list, such as -1, leaves all rows unselected and sets no focus.
ChoicePickerSheet::ChoicePickerSheet(const QList<Choice> &choices, int current, QWidget *parent)
    : BottomSheet(parent) {
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 16);
    column->setSpacing(2);
    for (int index = 0; index < choices.size(); ++index) {
        auto *row = new ChoiceRow(choices[index], index == current, content);
        // A click chooses the row even when it is the selected one; the opener decides.
        connect(row, &QAbstractButton::clicked, this, [this, index] { close(index); });
        column->addWidget(row);
        if (index == current)
            row->setFocus();
    }
    setContent(content);
}

// Null when no button carries the key.
QAbstractButton *ChoicePickerSheet::row(const QString &key) const {
    return findChild<QAbstractButton *>(key);
}

} // namespace kelvora
