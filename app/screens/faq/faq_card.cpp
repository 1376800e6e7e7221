/*
 * Builds a collapsible question card from a self-painted, checkable header and a rich-text label
 * under it. A press flips the header's checked state, whose toggled signal runs setExpanded; a
 * call from code enters at setExpanded and checks the header from there. Both routes meet in
 * _expanded, which decides whether a call changes anything. Colours are read from the current
 * theme while painting, except the answer's, which _applyTheme copies into the label's palette.
 */
#include "screens/faq/faq_card.h"

#include "configs/theme.h"
#include "utils/persian_digits.h"
#include "widgets/general/app_fonts.h"
#include "widgets/general/material_icons.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QVBoxLayout>

namespace kelvora {

namespace {

constexpr int headerPadding = 14;
constexpr int numberDiameter = 28;
constexpr int gap = 12;
constexpr int chevronSize = 22;

// The card's header: number circle, question, chevron. Painted with left-to-right arithmetic
// and mirrored for right to left.
class FaqHeader : public QAbstractButton {
public:
    FaqHeader(int number, QString question, QWidget *parent)
        : QAbstractButton(parent), _number(PersianDigits::number(number)),
          _question(std::move(question)) {
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAccessibleName(_question);
        setText(_question);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    }

    // Lets the card's layout ask for the height at the real width, so a question that wraps to
    // more lines in a narrow card gets a taller header.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        // Measures with the same font, wrap flag and text width that paintEvent uses; if they
        // differ, the painted question no longer fits the height reserved here. The huge rectangle
        // height leaves wrapping unlimited, and qMax keeps the width positive when the header is
        // 102 px wide or less.
        const QRect text = QFontMetrics(questionFont())
                               .boundingRect(QRect(0, 0, qMax(1, _textWidth(width)), 100000),
                                             Qt::TextWordWrap, _question);
        // A question lower than the circle still gets the circle's height: a 20 px line gives 28 +
        // 2 * 14 = 56.
        return qMax(numberDiameter, text.height()) + 2 * headerPadding;
    }
    QSize sizeHint() const override { return QSize(320, heightForWidth(320)); }
    QSize minimumSizeHint() const override { return QSize(160, heightForWidth(160)); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const ColorScheme &colors = CurrentTheme::get().colors;
        const Qt::LayoutDirection direction = layoutDirection();
        const QRect all = rect();
        // In right to left a rectangle is reflected inside the header: at width 320 the circle's
        // left edge moves from 14 to 320 - 14 - 28 = 278.
        auto place = [&](const QRect &ltr) {
            return QStyle::visualRect(direction, all, ltr);
        };

        const QRect circle(headerPadding, (height() - numberDiameter) / 2, numberDiameter,
                           numberDiameter);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors.primaryContainer);
        painter.drawEllipse(place(circle));
        painter.setPen(colors.primary);
        painter.setFont(AppFonts::vazir(13, QFont::Bold));
        painter.drawText(place(circle), Qt::AlignCenter, _number);

        const int textLeft = headerPadding + numberDiameter + gap;
        const QRect text(textLeft, headerPadding, _textWidth(width()),
                         height() - 2 * headerPadding);
        painter.setPen(colors.onSurface);
        painter.setFont(questionFont());
        painter.setLayoutDirection(direction);
        // The side is already chosen for the direction here. Without AlignAbsolute the painter,
        // which is given the same direction, would swap left and right once more.
        const int align = (direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) |
                          Qt::AlignAbsolute | Qt::AlignVCenter | Qt::TextWordWrap;
        painter.drawText(place(text), align, _question);

        const QRect chevron(width() - headerPadding - chevronSize, (height() - chevronSize) / 2,
                            chevronSize, chevronSize);
        // Kept as QRectF for its exact centre: for a 22 px box that is 11 px in, where
        // QRect::center() rounds to 10 and the half turn would shift the chevron.
        const QRectF target = place(chevron);
        painter.save();
        painter.translate(target.center());
        painter.rotate(isChecked() ? 180 : 0);
        painter.translate(-target.center());
        MaterialIcons::paint(painter, target, MaterialIcons::expandMore, IconVariant::round,
                             colors.onSurfaceVariant, direction);
        painter.restore();

        if (hasFocus()) {
            QStyleOptionFocusRect option;
            option.initFrom(this);
            option.rect = rect().adjusted(4, 4, -4, -4);
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
        }
    }

private:
    static QFont questionFont() { return AppFonts::vazir(14, QFont::Bold); }
    // What is left between circle and chevron: at width 320 it is 320 - 28 - 28 - 12 - 22 - 12 =
    // 218, so the text runs from 54 to 272 and the chevron starts at 284.
    static int _textWidth(int width) {
        return width - 2 * headerPadding - numberDiameter - gap - chevronSize - gap;
    }

    QString _number;
    QString _question;
};

QString answerHtml(const QString &answer) {
    // Plain text from the server: escaped, its line breaks kept.
    QString body = answer.toHtmlEscaped();
    // Must follow the escaping, which would otherwise turn the inserted tags into visible text.
    body.replace(u'\n', QStringLiteral("<br>"));
    return QStringLiteral("<p align=\"justify\" style=\"line-height:180%;\">%1</p>").arg(body);
}

} // namespace

FaqCard::FaqCard(int number, const QString &question, const QString &answer, QWidget *parent)
    : QWidget(parent), _header(new FaqHeader(number, question, this)), _answer(new QLabel(this)),
      _answerText(answer) {
    setObjectName(QStringLiteral("faq-card-%1").arg(number));
    _header->setObjectName(QStringLiteral("faq-question-%1").arg(number));
    _answer->setObjectName(QStringLiteral("faq-answer-%1").arg(number));
    _answer->setTextFormat(Qt::RichText);
    _answer->setText(answerHtml(answer));
    _answer->setWordWrap(true);
    _answer->setAlignment(Qt::AlignRight | Qt::AlignTop);
    _answer->setTextInteractionFlags(Qt::TextSelectableByMouse);
    _answer->setFont(AppFonts::vazir(13));
    // Under the question, not under the number: indented on the start side.
    const int indent = headerPadding + numberDiameter + gap;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The margins name physical sides, so the 54 px indent, equal to the question's own start,
    // goes right in right to left and left otherwise.
    _answer->setContentsMargins(rtl ? headerPadding : indent, 0, rtl ? indent : headerPadding,
                                headerPadding);
    // The raw answer, so that assistive tools get the text without the markup put into the label.
    _answer->setAccessibleName(answer);
    _answer->hide();

    auto *layout = new QVBoxLayout(this);
    // Keeps the children off the one-pixel outline that the card paints along its edge.
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(_header);
    layout->addWidget(_answer);

    connect(_header, &QAbstractButton::toggled, this, &FaqCard::setExpanded);
    connect(&CurrentTheme::instance(), &CurrentTheme::changed, this, &FaqCard::_applyTheme);
    _applyTheme();
}

// The early return ends the loop between card and header. Called with true on a closed card, it
// sets _expanded and checks the header, whose toggled signal calls back with true; that call finds
// the values equal and returns, so expandedChanged goes out once. This needs _expanded to be set
// before setChecked.
void FaqCard::setExpanded(bool expanded) {
    if (expanded == _expanded)
        return;
    _expanded = expanded;
    _header->setChecked(expanded);
    _answer->setVisible(expanded);
    Q_EMIT expandedChanged(expanded);
}

void FaqCard::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme &colors = CurrentTheme::get().colors;
    painter.setPen(QPen(colors.outlineVariant, 1));
    painter.setBrush(colors.surface);
    // The half-pixel inset centres the 1 px pen on the outermost pixels, so the line is neither
    // clipped nor spread over two rows.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius,
                            cornerRadius);
}

void FaqCard::_applyTheme() {
    QPalette palette = _answer->palette();
    palette.setColor(QPalette::WindowText, CurrentTheme::get().colors.onSurfaceVariant);
    _answer->setPalette(palette);
    update();
}

} // namespace kelvora
