/*
 * Shows search suggestions as a list whose rows a private delegate paints. setSuggestions() keeps
 * the cases in `_projects` and fills an item model in the same order, so a row number means the
 * same case in both. The delegate reads the title, summary and status back from the model through
 * the roles below. A click leaves as suggestionChosen() with the row, while moveHighlight() moves
 * the current index from outside, and the caller turns a row into its case with suggestion().
 */
#include "screens/projects/widgets/project_search_popup.h"

#include "configs/theme.h"
#include "screens/projects/painters/project_status_badge_painter.h"
#include "widgets/general/app_fonts.h"
#include "widgets/general/material_icons.h"
#include "widgets/general/rtl_mirror.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>

namespace kelvora {

namespace {

enum Roles { SummaryRole = Qt::UserRole + 1, StatusRole };

constexpr qreal iconSize = 20;
constexpr qreal sidePadding = 14;
constexpr qreal gap = 10;

// One suggestion row, painted.
class SuggestionDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The same height for every row, which the uniform item sizes and the multiplication in
    // preferredHeight() both rely on.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override {
        return QSize(option.rect.width(), ProjectSearchPopup::rowHeight);
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override {
        const ColorScheme &colors = CurrentTheme::get().colors;
        const QRectF row = option.rect;
        // Laid out left to right, mirrored once for the reading direction.
        const RtlMirror visual(row, option.direction);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (option.state & (QStyle::State_Selected | QStyle::State_MouseOver)) {
            QColor wash = colors.primary;
            // Selection wins over hover: a row that is both gets the stronger wash of 0.10.
            wash.setAlphaF(option.state & QStyle::State_Selected ? 0.10 : 0.05);
            painter->setPen(Qt::NoPen);
            painter->setBrush(wash);
            painter->drawRoundedRect(row.adjusted(4, 1, -4, -1), 10, 10);
        }
        const QString status = index.data(StatusRole).toString();
        // The pill is measured before the texts because they get only the width it leaves.
        const QSizeF pill = ProjectStatusBadgePainter::size(status);
        const QRectF iconRect(row.left() + sidePadding, row.center().y() - iconSize / 2, iconSize,
                              iconSize);
        MaterialIcons::paint(*painter, visual(iconRect), MaterialIcons::search, IconVariant::filled,
                             colors.onSurfaceVariant, option.direction);
        const qreal textLeft = iconRect.right() + gap;
        // In a row 400 wide with a pill 60 wide, the text starts at 14 + 20 + 10 = 44 and gets 400
        // - 14 - 60 - 10 - 44 = 272. Longer texts are elided to that width, so they never run
        // under the pill.
        const qreal textWidth = row.right() - sidePadding - pill.width() - gap - textLeft;
        const QFont titleFont = AppFonts::vazir(14, QFont::Bold);
        const QFont summaryFont = AppFonts::vazir(12);
        const Qt::Alignment align = visual.start() | Qt::AlignVCenter;
        painter->setFont(titleFont);
        painter->setPen(colors.onSurface);
        // Title and summary fill the row evenly: 8 above, 22 and 20 for the two lines, which
        // leaves 8 of the 58 below.
        const QRectF titleRect(textLeft, row.top() + 8, textWidth, 22);
        painter->drawText(visual(titleRect), align | Qt::TextSingleLine,
                          QFontMetricsF(titleFont).elidedText(index.data().toString(),
                                                              Qt::ElideRight, textWidth));
        painter->setFont(summaryFont);
        painter->setPen(colors.onSurfaceVariant);
        const QRectF summaryRect(textLeft, titleRect.bottom(), textWidth, 20);
        painter->drawText(
            visual(summaryRect), align | Qt::TextSingleLine,
            QFontMetricsF(summaryFont)
                .elidedText(index.data(SummaryRole).toString(), Qt::ElideRight, textWidth));
        const QRectF pillRect(row.right() - sidePadding - pill.width(), row.top(), pill.width(),
                              row.height());
        ProjectStatusBadgePainter::paint(*painter, visual(pillRect), status, Qt::LeftToRight);
        painter->restore();
    }
};

} // namespace

ProjectSearchPopup::ProjectSearchPopup(QWidget *parent)
    : QListView(parent), _model(new QStandardItemModel(this)) {
    setObjectName(QStringLiteral("case-search-results"));
    setModel(_model);
    setItemDelegate(new SuggestionDelegate(this));
    // Both the list and its viewport refuse the focus, since a click lands on the viewport and
    // would otherwise take it from the field being typed in.
    setFocusPolicy(Qt::NoFocus);
    viewport()->setFocusPolicy(Qt::NoFocus);
    setUniformItemSizes(true);
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // The viewport must not fill itself, or its square background would show at the rounded
    // corners of the card that paintEvent() draws.
    viewport()->setAutoFillBackground(false);
    setAccessibleName(QStringLiteral("نتایج جستجو"));
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            Q_EMIT suggestionChosen(index.row());
    });
}

QString ProjectSearchPopup::summaryFor(const ProjectModel &project) {
    const QString summary = project.searchSummary();
    return summary.isEmpty() ? QStringLiteral("نتیجهٔ جستجو") : summary;
}

// The list is replaced as a whole, and `_projects` changes together with the model so that
// suggestion() matches the rows. The first row becomes current; with an empty list there is no
// current row and highlighted() gives -1.
void ProjectSearchPopup::setSuggestions(const QList<ProjectModel> &projects) {
    _projects = projects;
    _model->clear();
    for (const ProjectModel &project : projects) {
        auto *item = new QStandardItem(project.title);
        item->setData(summaryFor(project), SummaryRole);
        item->setData(project.status, StatusRole);
        item->setEditable(false);
        _model->appendRow(item);
    }
    if (!projects.isEmpty())
        setCurrentIndex(_model->index(0, 0));
}

int ProjectSearchPopup::count() const {
    return _model->rowCount();
}

int ProjectSearchPopup::highlighted() const {
    return currentIndex().isValid() ? currentIndex().row() : -1;
}

// Stops at both ends instead of wrapping: with three rows, moving by 1 from row 2 stays on row 2.
// With nothing highlighted, moving by 1 goes from -1 to row 0. The empty case returns first
// because std::clamp needs an upper bound that is not below the lower one.
void ProjectSearchPopup::moveHighlight(int delta) {
    if (count() == 0)
        return;
    const int row = std::clamp(highlighted() + delta, 0, count() - 1);
    setCurrentIndex(_model->index(row, 0));
    scrollTo(currentIndex());
}

int ProjectSearchPopup::preferredHeight() const {
    // Three rows take 174; four would take 232 and are capped at 220, so the fourth is partly cut
    // off and the list scrolls.
    return std::min(maxHeight, count() * rowHeight);
}

// The inner block ends the first painter before the base class opens its own on the same viewport,
// as a device takes only one active painter at a time. The order also puts the card beneath the
// rows.
void ProjectSearchPopup::paintEvent(QPaintEvent *event) {
    {
        // The popup's card, under the rows (paint events of a list arrive for its viewport).
        QPainter painter(viewport());
        painter.setRenderHint(QPainter::Antialiasing);
        const ColorScheme &colors = CurrentTheme::get().colors;
        painter.setPen(QPen(colors.outlineVariant, 1));
        painter.setBrush(colors.surface);
        // Half a pixel inwards, so the 1-wide outline falls on whole pixels and is not clipped at
        // the edge.
        painter.drawRoundedRect(QRectF(viewport()->rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    }
    QListView::paintEvent(event);
}

} // namespace kelvora
