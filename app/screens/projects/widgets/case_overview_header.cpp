/*
 * Builds and paints the header card of a case. The constructor does nearly all the work from its
 * own copy of the project: it chooses the buttons, lays out the title row, the client and court
 * row, the dashed rule and the facts, and keeps pointers to the labels that courtLine and
 * factValues read later. Nothing here refreshes those labels, so a changed project needs a new
 * header. paintEvent only draws the card's background, and the child widgets appear on top of it.
 */
#include "screens/projects/widgets/case_overview_header.h"

#include "platform/clipboard.h"
#include "screens/projects/calendar_export.h"
#include "utils/jalali_date_utils.h"
#include "widgets/general/adaptive_button_label.h"
#include "widgets/general/app_fonts.h"
#include "widgets/general/custom_snack_bar.h"
#include "widgets/general/eliding_label.h"
#include "widgets/general/header_dashed_divider_painter.h"
#include "widgets/general/header_glass_painter.h"
#include "widgets/general/material_icons.h"
#include "widgets/general/soft_card_shadow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelvora {

namespace {

constexpr qreal radius = 14;
// Free space above and below the card, inside the widget. The constructor's layout and paintEvent
// both count on it, so the texts stay within the painted card.
constexpr int margin = 8;
constexpr int padding = 16;

// A missing value and one of only spaces both become an empty string, so callers need just one
// isEmpty test.
QString trimmed(const std::optional<QString> &value) {
    return value.value_or(QString()).trimmed();
}

// Every text of the card gives way to the card's width: it wraps (breaking a long word anywhere)
// over at most `lines` lines (0: any number), the last one cut with an ellipsis.
ElidingLabel *whiteLabel(const QString &text, const QFont &font, QColor color, int lines,
                         QWidget *parent) {
    auto *label = new ElidingLabel(text, parent);
    label->setMaximumLines(lines);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

// A strip holding the shared dashed rule of header cards.
class DashedRule : public QWidget {
public:
    explicit DashedRule(QWidget *parent) : QWidget(parent) { setFixedHeight(25); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        // Moves the origin so that the rule is drawn half way down the strip.
        painter.translate(0, (height() - HeaderDashedDividerPainter::dashThickness) / 2);
        HeaderDashedDividerPainter::paint(
            painter, QSizeF(width(), HeaderDashedDividerPainter::dashThickness));
    }
};

// The outlined "register information" button: white pencil and label, shrinking to fit.
class RegisterButton : public QToolButton {
public:
    explicit RegisterButton(QWidget *parent) : QToolButton(parent) {
        setObjectName(QStringLiteral("case-overview-register-info"));
        setText(QStringLiteral("ثبت اطلاعات"));
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(40);
        setMaximumWidth(124);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return QSize(124, 40); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::white, 1));
        painter.setBrush(underMouse() ? QColor(255, 255, 255, 28) : Qt::transparent);
        // A pen 1 wide is centred on its path, so the half-pixel inset keeps the outline inside
        // the widget instead of cutting it at the edges.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // The icon stands 10 from the start edge and the label begins 6 after it. At a width of
        // 124 the label has 124 - 40 = 84: from 32 to 116 in left-to-right, or from 8 to 92 with
        // the icon at 98 in right-to-left.
        const QRectF icon(rtl ? width() - 10 - 16 : 10, (height() - 16) / 2.0, 16, 16);
        MaterialIcons::paint(painter, icon, MaterialIcons::edit, IconVariant::filled, Qt::white,
                             layoutDirection());
        const QRectF label = rtl ? QRectF(8, 0, width() - 8 - 32, height())
                                 : QRectF(32, 0, width() - 8 - 32, height());
        AdaptiveButtonLabel::paintFitted(painter, label, text(), AppFonts::vazir(13, QFont::Bold),
                                         Qt::white, Qt::AlignCenter, layoutDirection());
    }
};

// Lays its items out in rows, start to end, wrapping to a new row when the next one does not
// fit; an item wider than the whole row gets the row's width (its text wraps inside).
class WrappingRow : public QLayout {
public:
    WrappingRow(int horizontalSpacing, int verticalSpacing)
        : _horizontal(horizontalSpacing), _vertical(verticalSpacing) {
        setContentsMargins(0, 0, 0, 0);
    }
    ~WrappingRow() override {
        // A layout owns its items, so what has not been taken out is deleted here. The widgets
        // behind the items belong to their parent widget.
        while (QLayoutItem *item = takeAt(0))
            delete item;
    }
    void addItem(QLayoutItem *item) override { _items << item; }
    int count() const override { return int(_items.size()); }
    // Qt walks a layout until itemAt returns null, so an index past the end must give null, which
    // QList::value does.
    QLayoutItem *itemAt(int index) const override { return _items.value(index); }
    QLayoutItem *takeAt(int index) override {
        // The item leaves the list and the caller becomes its owner.
        return index >= 0 && index < _items.size() ? _items.takeAt(index) : nullptr;
    }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    // A dry run of the same arrangement that setGeometry uses, so the measured height and the
    // placed rows agree.
    int heightForWidth(int width) const override { return _arrange(QRect(0, 0, width, 0), false); }
    QSize sizeHint() const override {
        // Everything on one row.
        int width = 0;
        int height = 0;
        for (QLayoutItem *item : _items) {
            // The gap is added only once some width has been counted, so none stands before the
            // first item. Widths of 80, 60 and 100 with a gap of 14 give 268.
            width += (width ? _horizontal : 0) + item->sizeHint().width();
            height = std::max(height, item->sizeHint().height());
        }
        return {width, height};
    }
    QSize minimumSize() const override {
        QSize size;
        // Items can each have a row of their own, so the narrowest usable width is that of the
        // widest single item and not the sum.
        for (QLayoutItem *item : _items)
            size = size.expandedTo(item->minimumSize());
        return size;
    }
    void setGeometry(const QRect &rect) override {
        // The base class stores the rectangle, which geometry() returns later.
        QLayout::setGeometry(rect);
        _arrange(rect, true);
    }

private:
    // Walks the items once and returns the total height of the rows; `place` decides whether they
    // are also moved. With widths 120, 90 and 100, gaps 14 and 6 and a row 240 wide, the second
    // item starts at 134 and ends at 224. The third would end at 338, so it starts a new row. If
    // each is 40 high, that row is at y 46 and the result is 86.
    int _arrange(const QRect &rect, bool place) const {
        const Qt::LayoutDirection direction =
            parentWidget() ? parentWidget()->layoutDirection() : Qt::LeftToRight;
        int x = 0;
        int y = 0;
        int rowHeight = 0;
        for (QLayoutItem *item : _items) {
            // An item wider than the row is narrowed first, and its height is then asked for that
            // width, so wrapped text gets the lines it needs.
            const int width = std::min(item->sizeHint().width(), rect.width());
            const int height =
                item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
            // The test on x keeps the first item of a row where it is; without it, an item that
            // does not fit would leave an empty row above itself.
            if (x > 0 && x + width > rect.width()) {
                x = 0;
                y += rowHeight + _vertical;
                rowHeight = 0;
            }
            if (place)
                item->setGeometry(QStyle::visualRect(
                    direction, rect, QRect(rect.x() + x, rect.y() + y, width, height)));
            x += width + _horizontal;
            rowHeight = std::max(rowHeight, height);
        }
        return y + rowHeight;
    }

    QList<QLayoutItem *> _items;
    int _horizontal;
    int _vertical;
};

// One fact: a small pale caption over its bold value. As wide as its texts on one line when
// there is room; a long value wraps over more lines instead of being cut.
class Fact : public QWidget {
public:
    Fact(const QString &caption, const QString &value, QWidget *parent) : QWidget(parent) {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(2);
        _caption = whiteLabel(caption, AppFonts::vazir(11),
                              QColor::fromRgba(CaseOverviewHeader::paleBlue), 1, this);
        _value = whiteLabel(value, AppFonts::vazir(13, QFont::Bold), Qt::white, 0, this);
        _value->setObjectName(QStringLiteral("case-overview-fact"));
        column->addWidget(_caption);
        column->addWidget(_value);
    }
    QLabel *value() const { return _value; }
    QSize sizeHint() const override {
        // Measures both texts unwrapped and takes the wider. The extra pixel makes up for what may
        // be lost when a text's advance is rounded to a whole number.
        const int width = std::max(_caption->fontMetrics().horizontalAdvance(_caption->text()),
                                   _value->fontMetrics().horizontalAdvance(_value->text())) +
                          1;
        // The height is asked for this same width, as a narrower fact may need more lines.
        return {width, heightForWidth(width)};
    }

private:
    QLabel *_caption;
    QLabel *_value;
};

} // namespace

// Adds the prefix unless the value already starts with it: "12" with the prefix "شعبه" becomes
// "شعبه 12", while "شعبه 12" stays as it is. The test is made on the first characters, so callers
// pass a trimmed value.
QString CaseOverviewHeader::_withPrefix(const QString &prefix, const QString &value) {
    if (value.startsWith(prefix))
        return value;
    return prefix + QLatin1Char(' ') + value;
}

// The title does not count, so a case with only a title has no information. The session date
// counts only if it formats to some text. The constructor uses the answer to choose between the
// copy and edit icons and the register button.
bool CaseOverviewHeader::hasInformation(const ProjectModel &project) {
    return !trimmed(project.clientName).isEmpty() || !trimmed(project.caseNumber).isEmpty() ||
           !trimmed(project.courtName).isEmpty() || !trimmed(project.branch).isEmpty() ||
           !trimmed(project.judgeName).isEmpty() ||
           !JalaliDateUtils::formatDate(project.nextSessionDate).isEmpty();
}

// Builds the text for the clipboard, one fact to a line, with the title and client on the first.
// Missing facts leave no line, unlike on the card, where they show a dash. Title "A", client "B"
// and number "12" give "A - B" and then one line for the number.
QString CaseOverviewHeader::copyText(const ProjectModel &project) {
    const QString client = trimmed(project.clientName);
    const QString number = trimmed(project.caseNumber);
    const QString court = trimmed(project.courtName);
    const QString branch = trimmed(project.branch);
    const QString judge = trimmed(project.judgeName);
    const QString session = JalaliDateUtils::formatDate(project.nextSessionDate);
    QStringList lines;
    QString first = project.title.trimmed();
    if (!client.isEmpty())
        first += QStringLiteral(" - ") + client;
    lines << first;
    if (!number.isEmpty())
        lines << QStringLiteral("شماره پرونده: ") + number;
    // Court and branch share a line. Collecting the parts first means the separator appears only
    // when both are there.
    QStringList courtParts;
    if (!court.isEmpty())
        courtParts << _withPrefix(QStringLiteral("دادگاه"), court);
    if (!branch.isEmpty())
        courtParts << _withPrefix(QStringLiteral("شعبه"), branch);
    if (!courtParts.isEmpty())
        lines << courtParts.join(QStringLiteral("، "));
    if (!judge.isEmpty())
        lines << QStringLiteral("قاضی: ") + judge;
    if (!session.isEmpty())
        lines << QStringLiteral("تاریخ جلسه بعدی: ") + session;
    return lines.join(QLatin1Char('\n'));
}

// `onEdit` may be empty; it is tested at the time of the click.
CaseOverviewHeader::CaseOverviewHeader(ProjectModel project, std::function<void()> onEdit,
                                       QWidget *parent)
    : QWidget(parent), _project(std::move(project)), _onEdit(std::move(onEdit)) {
    setObjectName(QStringLiteral("case-overview-header"));
    // The card is at least 86 high, and the space above and below it makes the widget at least
    // 102.
    setMinimumHeight(86 + 2 * margin);
    _hasInformation = hasInformation(_project);
    const QColor pale = QColor::fromRgba(paleBlue);
    const QString client = trimmed(_project.clientName);
    const QString court = trimmed(_project.courtName);
    const QString branch = trimmed(_project.branch);

    auto *column = new QVBoxLayout(this);
    // The top and bottom insets are 8 + 16 = 24: first to the card's edge, then to its content.
    // The card has no side margin, so 16 is enough there.
    column->setContentsMargins(padding, margin + padding, padding, margin + padding);
    column->setSpacing(0);

    auto *first = new QHBoxLayout;
    first->setSpacing(8);
    auto *title =
        whiteLabel(_project.title, AppFonts::vazir(18, QFont::ExtraBold), Qt::white, 2, this);
    title->setObjectName(QStringLiteral("case-overview-title"));
    // The stretch gives the title the width the buttons leave over. The buttons are aligned to the
    // top, so they stay beside the first line when the title takes two.
    first->addWidget(title, 1);
    // The optional may hold a date that is not valid, so both are tested before the calendar
    // button is offered.
    if (_project.nextSessionDate && _project.nextSessionDate->isValid()) {
        auto *calendar = _infoIcon(MaterialIcons::event, CalendarExport::actionText(), [this] {
            CalendarExport::saveSessions(this, {_project}, CalendarExport::suggestedName(_project));
        });
        calendar->setObjectName(QStringLiteral("case-overview-add-to-calendar"));
        first->addWidget(calendar, 0, Qt::AlignTop);
    }
    if (_hasInformation) {
        // The text is made once here and captured by value, so the button copies what the project
        // held when the header was built.
        const QString text = copyText(_project);
        auto *copy = _infoIcon(MaterialIcons::contentCopy, QStringLiteral("کپی اطلاعات پرونده"),
                               [this, text] { _copyInfo(text); });
        copy->setObjectName(QStringLiteral("case-overview-copy"));
        first->addWidget(copy, 0, Qt::AlignTop);
        auto *edit =
            _infoIcon(MaterialIcons::edit, QStringLiteral("ویرایش اطلاعات پرونده"), [this] {
                // Calling an empty std::function would throw, hence the test.
                if (_onEdit)
                    _onEdit();
            });
        edit->setObjectName(QStringLiteral("case-overview-edit"));
        first->addWidget(edit, 0, Qt::AlignTop);
    } else {
        // Runs the same callback as the edit icon; only one of the two is ever present.
        auto *button = new RegisterButton(this);
        connect(button, &QToolButton::clicked, this, [this] {
            if (_onEdit)
                _onEdit();
        });
        first->addWidget(button, 0, Qt::AlignTop);
    }
    column->addLayout(first);
    column->addSpacing(6);

    // One line whatever the names' lengths: the client takes two shares of the width and the
    // court three (their own lengths do not count), each cut with an ellipsis, and both stand
    // on one text baseline.
    auto *second = new QHBoxLayout;
    second->setSpacing(0);
    const QFont clientFont = AppFonts::vazir(13, QFont::DemiBold);
    const QFont courtFont = AppFonts::vazir(12);
    const int clientAscent = QFontMetrics(clientFont).ascent();
    const int courtAscent = QFontMetrics(courtFont).ascent();
    // `lowerBy` is how far the label's text must move down to meet the other font's baseline. With
    // ascents of 16 for the client and 14 for the court, the court gets a top margin of 2 and the
    // client, at -2, gets 0, so both baselines are at 16.
    const auto rowLabel = [&](const QString &text, const QFont &font, QColor color, int lowerBy) {
        ElidingLabel *label = whiteLabel(text, font, color, 1, this);
        // Ignored drops the label's own length from the reckoning. With 314 to share, 14 goes to
        // the gap and the labels get 120 and 180. Without a client the court has the whole row.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        label->setAlignment(Qt::AlignLeading | Qt::AlignTop);
        label->setContentsMargins(0, std::max(0, lowerBy), 0, 0);
        return label;
    };
    if (!client.isEmpty()) {
        ElidingLabel *clientLabel =
            rowLabel(client, clientFont, Qt::white, courtAscent - clientAscent);
        clientLabel->setObjectName(QStringLiteral("case-overview-client"));
        second->addWidget(clientLabel, 2, Qt::AlignTop);
        second->addSpacing(14);
    }
    // A missing court still gives a line with a dash, so the row is not blank. The branch is added
    // as it is, without the prefix that copyText puts before it.
    QString courtText =
        court.isEmpty() ? QStringLiteral("دادگاه -") : _withPrefix(QStringLiteral("دادگاه"), court);
    if (!branch.isEmpty())
        courtText += QStringLiteral(" · ") + branch;
    _court = rowLabel(courtText, courtFont, pale, clientAscent - courtAscent);
    _court->setObjectName(QStringLiteral("case-overview-court"));
    second->addWidget(_court, 3, Qt::AlignTop);
    column->addLayout(second);
    column->addWidget(new DashedRule(this));

    auto *facts = new WrappingRow(14, 6);
    const QList<std::pair<QString, QString>> entries{
        {QStringLiteral("شمارهٔ پرونده"), trimmed(_project.caseNumber)},
        {QStringLiteral("قاضی"), trimmed(_project.judgeName)},
        {QStringLiteral("جلسهٔ بعدی"), JalaliDateUtils::formatDate(_project.nextSessionDate)},
    };
    // Missing values show a dash, so the three facts keep their places. The value labels are
    // collected in this order, which is also the order of factValues, and a missing fact appears
    // there as "-".
    for (const auto &[label, value] : entries) {
        auto *fact = new Fact(label, value.isEmpty() ? QStringLiteral("-") : value, this);
        _facts << fact->value();
        facts->addWidget(fact);
    }
    column->addLayout(facts);
}

QString CaseOverviewHeader::courtLine() const {
    return _court->text();
}

QStringList CaseOverviewHeader::factValues() const {
    QStringList values;
    for (QLabel *label : _facts)
        values << label->text();
    return values;
}

QAbstractButton *CaseOverviewHeader::_infoIcon(const QString &icon, const QString &tooltip,
                                               std::function<void()> action) {
    auto *button = new QToolButton(this);
    button->setAutoRaise(true);
    button->setToolTip(tooltip);
    // The button shows only an icon, so the tooltip's words also serve as its name for screen
    // readers.
    button->setAccessibleName(tooltip);
    button->setIcon(MaterialIcons::icon(icon, IconVariant::outlined, Qt::white, 18));
    button->setIconSize(QSize(18, 18));
    // Leaves 11 around the icon of 18, so the area to press is much larger than the drawing.
    button->setMinimumSize(40, 40);
    button->setCursor(Qt::PointingHandCursor);
    // With this header as the context object, the connection ends when the header is destroyed, so
    // the action cannot run on a dead `this`.
    connect(button, &QToolButton::clicked, this, std::move(action));
    return button;
}

void CaseOverviewHeader::_copyInfo(const QString &text) {
    // Watches whether the header is destroyed during the clipboard call. Members and `this` must
    // not be used after that call until the pointer has been tested.
    QPointer<CaseOverviewHeader> self(this);
    const bool copied = Clipboard::instance().setText(text);
    if (!self)
        return;
    if (copied)
        CustomSnackBar::showSuccess(this, QStringLiteral("اطلاعات پرونده کپی شد"));
    else
        CustomSnackBar::showError(this, QStringLiteral("کپی اطلاعات پرونده انجام نشد."));
}

// Paints from back to front: shadow, gradient, then the glass drawing.
void CaseOverviewHeader::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // In a widget 150 high the card runs from 8 to 142. The shadow has only these strips of 8
    // above and below to show in, since painting ends at the widget's edge.
    const QRectF card = QRectF(rect()).adjusted(0, margin, 0, -margin);
    CardShadow shadow{QColor(0, 0, 0, 40), QPointF(0, 4), 12};
    shadow.paint(painter, card, radius);
    // Top right to bottom left, whatever the layout direction.
    QLinearGradient gradient(card.topRight(), card.bottomLeft());
    gradient.setColorAt(0, QColor::fromRgba(gradientTop));
    gradient.setColorAt(1, QColor::fromRgba(gradientBottom));
    QPainterPath path;
    path.addRoundedRect(card, radius, radius);
    painter.fillPath(path, gradient);
    // The clip is set after the shadow, which has to reach outside the card, and before the glass
    // drawing, which must stay inside the rounded corners.
    painter.setClipPath(path);
    // The path is in widget coordinates, so the clip comes before the move; a clip already set
    // does not shift with the origin. The glass painter then draws from (0, 0) over the card's
    // size.
    painter.translate(card.topLeft());
    HeaderGlassPainter::paint(painter, card.size());
}

} // namespace kelvora
