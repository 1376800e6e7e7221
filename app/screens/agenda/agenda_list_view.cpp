/*
 * Shows the agenda model as painted rows and turns clicks and keys into actions. The delegate asks
 * the model for each row's kind, which settles both its height and its drawing, and places
 * everything through a mirror so that one left-to-right layout serves both directions. Mouse and
 * keyboard meet in activateRow(), which opens or closes the past group or emits the session's
 * case. Colours are read at paint time, so a theme change needs only a repaint.
 */
#include "screens/agenda/agenda_list_view.h"

#include "configs/theme.h"
#include "screens/agenda/agenda_list_model.h"
#include "widgets/general/app_fonts.h"
#include "widgets/general/material_icons.h"
#include "widgets/general/rtl_mirror.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace kelvora {

namespace {

constexpr qreal sidePadding = 16;
constexpr qreal cardRadius = 14;
constexpr qreal timeWidth = 64;

// Draws one line of text at the start side. `logical` is the unmirrored rectangle; text wider than
// it is cut with an ellipsis.
void drawLine(QPainter &painter, const RtlMirror &mirror, const QRectF &logical,
              const QString &text, const QFont &font, const QColor &color) {
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(mirror(logical), int(mirror.start() | Qt::AlignVCenter) | Qt::TextSingleLine,
                     metrics.elidedText(text, Qt::ElideRight, logical.width()));
}

// Queries the model directly by row number, so the view must show this very model with no proxy
// between them.
class AgendaRowDelegate : public QStyledItemDelegate {
public:
    explicit AgendaRowDelegate(AgendaListModel *model, QObject *parent)
        : QStyledItemDelegate(parent), _model(model) {}

    // The height depends on the kind alone. paint() lays its content out against the same
    // constants, so a change to one of them moves both.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        switch (_model->kind(index.row())) {
        case AgendaListModel::Kind::pastToggle:
            return QSize(option.rect.width(), AgendaListView::toggleHeight);
        case AgendaListModel::Kind::heading:
            return QSize(option.rect.width(), AgendaListView::headingHeight);
        case AgendaListModel::Kind::session:
            return QSize(option.rect.width(), AgendaListView::sessionHeight);
        }
        return {};
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override {
        const ColorScheme &colors = CurrentTheme::get().colors;
        const int row = index.row();
        // The row without its side padding: a row 400 wide leaves 368.
        const QRectF rect = QRectF(option.rect).adjusted(sidePadding, 0, -sidePadding, 0);
        const RtlMirror mirror(QRectF(option.rect), option.direction);
        // Laid out left to right from the row's left edge, placed through the mirror.
        const auto at = [&](qreal x, qreal y, qreal w, qreal h) {
            return QRectF(option.rect.left() + x, option.rect.top() + y, w, h);
        };
        const bool focused = option.state & QStyle::State_HasFocus;
        const bool hovered = option.state & QStyle::State_MouseOver;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        switch (_model->kind(row)) {
        case AgendaListModel::Kind::heading: {
            // Insets the heading 4 further than the cards on both sides: in a row 400 wide it runs
            // from 20 to 380.
            drawLine(*painter, mirror,
                     at(sidePadding + 4, 14, rect.width() - 8, AgendaListView::headingHeight - 18),
                     _model->text(row), AppFonts::vazir(15, 800), colors.onSurface);
            break;
        }
        case AgendaListModel::Kind::pastToggle: {
            const QRectF box = rect.adjusted(0, 6, 0, -4);
            painter->setPen(Qt::NoPen);
            QColor fill = colors.surfaceContainerHigh;
            if (hovered || focused)
                fill = colors.surfaceContainerHighest;
            painter->setBrush(fill);
            painter->drawRoundedRect(box, 12, 12);
            // The focus outline is inset by 0.75, half its pen width, so the stroke stays inside
            // the filled box.
            if (focused) {
                painter->setPen(QPen(colors.primary, 1.5));
                painter->setBrush(Qt::NoBrush);
                painter->drawRoundedRect(box.adjusted(0.75, 0.75, -0.75, -0.75), 12, 12);
            }
            const bool expanded = _model->isPastExpanded();
            // Centres the 22-wide icon in the box: a box 40 high puts it at 6 + 9 = 15 from the
            // row's top.
            const QRectF iconRect =
                mirror(at(sidePadding + 12, 6 + (box.height() - 22) / 2, 22, 22));
            // A nested save, so that the turn does not carry over to the label drawn after the
            // icon.
            painter->save();
            if (expanded) {
                // Open: the chevron points down; closed: toward the end of the line.
                painter->translate(iconRect.center());
                // Between the two translations the origin is the icon's centre, so the icon turns
                // in place.
                painter->rotate(180);
                painter->translate(-iconRect.center());
            }
            MaterialIcons::paint(*painter, iconRect, MaterialIcons::expandMore, IconVariant::filled,
                                 colors.onSurfaceVariant, option.direction);
            painter->restore();
            // The text starts 10 after the icon (12 + 22 + 10 = 44) and ends 12 before the box's
            // far edge.
            drawLine(*painter, mirror, at(sidePadding + 44, 6, rect.width() - 56, box.height()),
                     _model->text(row), AppFonts::vazir(14, QFont::Bold), colors.onSurfaceVariant);
            break;
        }
        case AgendaListModel::Kind::session: {
            const CourtSession *session = _model->session(row);
            // Leaves the switch rather than the method, so the painter is still restored below.
            if (!session)
                break;
            const bool past = index.data(AgendaListModel::PastRole).toBool();
            // Cards keep 4 free above and below, which makes a gap of 8 between neighbours. The
            // time tile then sits 10 inside the card: in a row 80 high the card spans 4 to 76 and
            // the tile 14 to 66.
            const QRectF card = rect.adjusted(0, 4, 0, -4);
            painter->setPen(QPen(hovered || focused ? colors.primary : colors.outlineVariant,
                                 focused ? 1.5 : 1));
            painter->setBrush(colors.surface);
            painter->drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), cardRadius, cardRadius);
            // The time in its own tile at the start side.
            const QRectF tile = mirror(at(sidePadding + 10, 14, timeWidth, card.height() - 20));
            painter->setPen(Qt::NoPen);
            painter->setBrush(past ? colors.surfaceContainerHighest : colors.primaryContainer);
            painter->drawRoundedRect(tile, 10, 10);
            painter->setFont(AppFonts::vazir(16, 800));
            painter->setPen(past ? colors.onSurfaceVariant : colors.onPrimaryContainer);
            painter->drawText(tile, Qt::AlignCenter, session->timeText());

            // Text begins 14 after the time tile: 16 + 10 + 64 + 14 = 104. In a row 400 wide the
            // width is 368 - 88 - 14 = 266, so the text ends at 370, 14 before the card's edge at
            // 384.
            const qreal textX = sidePadding + 10 + timeWidth + 14;
            const qreal textWidth = rect.width() - (textX - sidePadding) - 14;
            drawLine(*painter, mirror, at(textX, 12, textWidth, 24), session->title,
                     AppFonts::vazir(15, QFont::Bold), colors.onSurface);
            // Missing parts are left out before joining, so no separator stands alone; with
            // neither part the second line is blank.
            QStringList details;
            if (!session->client.isEmpty())
                details.append(QStringLiteral("موکل: ") + session->client);
            if (!session->placeText().isEmpty())
                details.append(session->placeText());
            drawLine(*painter, mirror, at(textX, 38, textWidth, 24),
                     details.join(QStringLiteral("   •   ")), AppFonts::vazir(13),
                     colors.onSurfaceVariant);
            break;
        }
        }
        painter->restore();
    }

private:
    // Not owned.
    AgendaListModel *_model;
};

} // namespace

// The view does not take ownership of `model`, which must outlive it: activateRow() and the
// delegate both use the pointer.
AgendaListView::AgendaListView(AgendaListModel *model, QWidget *parent)
    : QListView(parent), _model(model) {
    setModel(model);
    // setItemDelegate() does not take ownership; the parent given here is what deletes the
    // delegate.
    setItemDelegate(new AgendaRowDelegate(model, this));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSelectionMode(QAbstractItemView::NoSelection);
    // Without tracking, mouse moves arrive only while a button is held, and the hover colours
    // would not follow the pointer.
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    // Lets the background of the widget behind show between the cards.
    viewport()->setAutoFillBackground(false);
    // The three kinds of row differ in height, so one row's size must not be reused for the rest.
    setUniformItemSizes(false);
    connect(this, &QAbstractItemView::clicked, this,
            [this](const QModelIndex &index) { activateRow(index.row()); });
    // The viewport is what the rows are painted on, so it is the widget to repaint.
    connect(&CurrentTheme::instance(), &CurrentTheme::changed, viewport(),
            qOverload<>(&QWidget::update));
}

// Headings do nothing. A row out of range also reports as a heading, so it is ignored here too.
void AgendaListView::activateRow(int row) {
    switch (_model->kind(row)) {
    case AgendaListModel::Kind::pastToggle:
        _model->setPastExpanded(!_model->isPastExpanded());
        // The expansion resets the model, which clears the current index. Setting it back to the
        // toggle, still row 0, lets a keyboard user press again to close the group.
        setCurrentIndex(_model->index(0));
        break;
    case AgendaListModel::Kind::session:
        if (const CourtSession *session = _model->session(row))
            Q_EMIT sessionActivated(session->caseId);
        break;
    case AgendaListModel::Kind::heading:
        break;
    }
}

void AgendaListView::keyPressEvent(QKeyEvent *event) {
    const int key = event->key();
    // Handled before the base class so that these keys act on the current row just as a click
    // does. With no current row they go on to QListView, like all other keys.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) &&
        currentIndex().isValid()) {
        activateRow(currentIndex().row());
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

} // namespace kelvora
