/*
 * Keeps one ranked list in step with what is typed in the field. Each change of the query or of
 * the loaded data goes through _rerank, which asks the index for sections, appends matching text
 * hits, and rebuilds the model together with _rowItems, a parallel list of pointers into _shown.
 * Keys, clicks and the height calculation then read _rowItems, where a null entry means a row that
 * cannot be chosen. Laws, articles and text hits arrive through coroutines that nobody awaits, so
 * each one handles its own errors and checks that the view still exists before touching it.
 */
#include "features/palette/palette_view.h"

#include "configs/theme.h"
#include "features/palette/palette_recent.h"
#include "utils/diagnostics.h"
#include "widgets/general/app_fonts.h"
#include "widgets/general/material_icons.h"
#include "widgets/general/rtl_mirror.h"
#include "widgets/general/screen_guard.h"
#include "widgets/general/themed.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

namespace kelvora {

namespace {

// HeadingRole is set on section headings and also on the nothing-found line, so both get the lower
// row height. EmptyRole is what tells the second from the first when painting.
enum Roles { HeadingRole = Qt::UserRole + 1, SubtitleRole, IconRole, EmptyRole };

// Horizontal layout of an item row: the icon starts at 14 and ends at 34, and the text starts at
// 46. With 14 kept free at the far side, a row 300 wide leaves 240 for text.
constexpr qreal sidePadding = 14;
constexpr qreal iconSize = 20;
constexpr qreal gap = 12;

QString iconFor(PaletteItem::Kind kind) {
    switch (kind) {
    case PaletteItem::Kind::caseItem:
        return QStringLiteral("folder");
    case PaletteItem::Kind::article:
        return QStringLiteral("gavel");
    case PaletteItem::Kind::textHit:
        return QStringLiteral("article");
    case PaletteItem::Kind::action:
        return QStringLiteral("bolt");
    }
    return {};
}

// A heading or an item row, painted from the theme.
class PaletteDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Heights must come from the same two constants that PaletteView::preferredHeight adds up,
    // otherwise the height it reports no longer fits the rows.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        return QSize(option.rect.width(), index.data(HeadingRole).toBool()
                                              ? PaletteView::headingHeight
                                              : PaletteView::rowHeight);
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override {
        const ColorScheme &colors = CurrentTheme::get().colors;
        const QRectF row = option.rect;
        // All rectangles below are worked out as if the row ran left to right, and pass through
        // visual only when drawn. A new element has to do the same or it will stay on the wrong
        // side in a right-to-left layout.
        const RtlMirror visual(row, option.direction);
        const Qt::Alignment align = visual.start() | Qt::AlignVCenter;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (index.data(HeadingRole).toBool()) {
            // A heading, or the line saying that nothing was found.
            const bool empty = index.data(EmptyRole).toBool();
            painter->setFont(AppFonts::vazir(empty ? 13 : 12, empty ? QFont::Normal : QFont::Bold));
            painter->setPen(empty ? colors.onSurfaceVariant : colors.primary);
            const QRectF text(row.left() + sidePadding, row.top() + 6,
                              row.width() - 2 * sidePadding, row.height() - 6);
            painter->drawText(visual(text), align | Qt::TextSingleLine, index.data().toString());
            painter->restore();
            return;
        }
        if (option.state & (QStyle::State_Selected | QStyle::State_MouseOver)) {
            QColor wash = colors.primary;
            // Selection wins when a row is both selected and under the mouse: 0.22 on a dark theme
            // or 0.12 on a light one, against 0.06 for hover alone.
            wash.setAlphaF(option.state & QStyle::State_Selected ? (colors.dark ? 0.22 : 0.12)
                                                                 : 0.06);
            painter->setPen(Qt::NoPen);
            painter->setBrush(wash);
            painter->drawRoundedRect(row.adjusted(6, 2, -6, -2), 10, 10);
        }
        const QRectF iconRect(row.left() + sidePadding, row.center().y() - iconSize / 2, iconSize,
                              iconSize);
        MaterialIcons::paint(*painter, visual(iconRect), index.data(IconRole).toString(),
                             IconVariant::outlined, colors.onSurfaceVariant, option.direction);
        const qreal textLeft = iconRect.right() + gap;
        const qreal textWidth = row.right() - sidePadding - textLeft;
        const QString subtitle = index.data(SubtitleRole).toString();
        const QFont titleFont = AppFonts::vazir(14, QFont::Bold);
        const QFont subtitleFont = AppFonts::vazir(12);
        painter->setFont(titleFont);
        painter->setPen(colors.onSurface);
        // With a subtitle the title takes 5 to 29 of the row's 52 and the subtitle 29 to 49.
        // Without one the title gets the full row height, so vertical centring puts it in the
        // middle.
        const QRectF titleRect(textLeft, subtitle.isEmpty() ? row.top() : row.top() + 5, textWidth,
                               subtitle.isEmpty() ? row.height() : 24);
        painter->drawText(visual(titleRect), align | Qt::TextSingleLine,
                          QFontMetricsF(titleFont).elidedText(index.data().toString(),
                                                              Qt::ElideRight, textWidth));
        if (!subtitle.isEmpty()) {
            painter->setFont(subtitleFont);
            painter->setPen(colors.onSurfaceVariant);
            const QRectF subtitleRect(textLeft, titleRect.bottom(), textWidth, 20);
            painter->drawText(
                visual(subtitleRect), align | Qt::TextSingleLine,
                QFontMetricsF(subtitleFont).elidedText(subtitle, Qt::ElideRight, textWidth));
        }
        painter->restore();
    }
};

} // namespace

// The index is filled before the first _rerank, so cases, actions and cached laws show at once.
// Either source may be null; its part of the index then stays empty and no loading or text search
// is started for it.
PaletteView::PaletteView(std::shared_ptr<PaletteCaseSource> cases,
                         std::shared_ptr<PaletteLawSource> laws, QList<PaletteAction> actions,
                         QWidget *parent)
    : QWidget(parent), _cases(std::move(cases)), _laws(std::move(laws)),
      _field(new QLineEdit(this)), _list(new QListView(this)), _model(new QStandardItemModel(this)),
      _textTimer(new QTimer(this)) {
    setObjectName(QStringLiteral("palette-view"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    _field->setObjectName(QStringLiteral("palette-field"));
    _field->setPlaceholderText(QStringLiteral("جستجوی پرونده، ماده قانون یا کار…"));
    _field->setAccessibleName(QStringLiteral("جستجو در همه‌چیز"));
    _field->setMinimumHeight(46);
    _field->setFont(AppFonts::vazir(14));
    _field->setClearButtonEnabled(true);
    Themed::setIcon(_field->addAction(QIcon(), QLineEdit::LeadingPosition), MaterialIcons::search,
                    IconVariant::filled, &ColorScheme::onSurfaceVariant, 20);
    // The filter sees key presses before the line edit does, which is how the navigation keys
    // reach the list while the focus stays in the field.
    _field->installEventFilter(this);
    layout->addWidget(_field);

    _list->setObjectName(QStringLiteral("palette-list"));
    _list->setAccessibleName(QStringLiteral("نتایج"));
    _list->setModel(_model);
    _list->setItemDelegate(new PaletteDelegate(_list));
    // The field keeps the focus: the list follows Up/Down typed into it.
    _list->setFocusPolicy(Qt::NoFocus);
    _list->setFrameShape(QFrame::NoFrame);
    _list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _list->setSelectionMode(QAbstractItemView::SingleSelection);
    _list->setMouseTracking(true);
    _list->viewport()->setAttribute(Qt::WA_Hover);
    _list->viewport()->setAutoFillBackground(false);
    layout->addWidget(_list, 1);
    // A click on a heading finds a null entry and does nothing. The current index is set first
    // because chooseCurrent reads the highlighted row, not the clicked one.
    connect(_list, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        if (index.isValid() && index.row() < _rowItems.size() && _rowItems[index.row()]) {
            _list->setCurrentIndex(index);
            chooseCurrent();
        }
    });

    // Starting a running timer restarts it, so a burst of keystrokes leads to one search, 300 ms
    // after the last of them.
    _textTimer->setSingleShot(true);
    _textTimer->setInterval(textSearchPauseMs);
    connect(_textTimer, &QTimer::timeout, this, [this] { _runTextSearch(); });
    connect(_field, &QLineEdit::textChanged, this, &PaletteView::_queryChanged);
    // The delegate reads the theme's colours at each paint, so a repaint is enough and the rows
    // need no rebuilding.
    connect(&CurrentTheme::instance(), &CurrentTheme::changed, _list->viewport(),
            qOverload<>(&QWidget::update));

    _index.setCases(_cases ? _cases->cases() : QList<ProjectModel>{});
    _index.setActions(actions);
    if (_laws) {
        _index.setLaws(_laws->cachedLaws());
        _index.addArticles(_laws->cachedArticles());
    }
    _recent = PaletteRecent::load();
    _rerank();
    // Done after the first ranking, so the list is usable while the laws load. Laws already in the
    // cache were indexed above and are not requested again.
    if (_laws && _laws->cachedLaws().isEmpty())
        _loadLaws();
}

// One heading and three items give 30 + 3 * 52 = 186 for the rows, to which the field, the layout
// spacing, the frame and 4 spare pixels are added. The nothing-found line counts as a heading.
int PaletteView::preferredHeight() const {
    int rows = 0;
    for (const PaletteItem *item : _rowItems)
        rows += item ? rowHeight : headingHeight;
    return _field->sizeHint().height() + layout()->spacing() + rows + 2 * _list->frameWidth() + 4;
}

// The pointer leads into _shown and is valid only until the next _rerank. With no highlight the
// row is -1 and the result is null.
const PaletteItem *PaletteView::currentItem() const {
    const int row = _list->currentIndex().row();
    return row >= 0 && row < _rowItems.size() ? _rowItems[row] : nullptr;
}

// Takes one item at a time, so a jump of 5 near the end still lands on the last item. With rows
// heading, item, item, heading, item, moving down from row 2 skips row 3 and stops at row 4;
// moving up from row 1 finds only the heading and stays. With no highlight the row is -1, so
// moving down reaches the first item and moving up does nothing.
void PaletteView::moveHighlight(int delta) {
    int row = _list->currentIndex().row();
    const int step = delta < 0 ? -1 : 1;
    for (int moves = std::abs(delta); moves > 0; --moves) {
        int next = row + step;
        while (next >= 0 && next < _rowItems.size() && !_rowItems[next])
            next += step;
        if (next < 0 || next >= _rowItems.size())
            break;
        row = next;
    }
    if (row >= 0 && row < _rowItems.size() && _rowItems[row]) {
        _list->setCurrentIndex(_model->index(row, 0));
        _list->scrollTo(_list->currentIndex());
    }
}

void PaletteView::chooseCurrent() {
    const PaletteItem *item = currentItem();
    if (!item)
        return;
    // A copy is needed because a slot that changes the query makes _rerank replace _shown, which
    // would leave item dangling while the signal is still being delivered.
    const PaletteItem chosenItem = *item;
    PaletteRecent::remember(chosenItem);
    Q_EMIT chosen(chosenItem);
}

// Returning true keeps the handled keys from the line edit. All other keys go on to it, so typing
// and moving the cursor sideways work as usual.
bool PaletteView::eventFilter(QObject *watched, QEvent *event) {
    if (watched == _field && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        switch (key->key()) {
        case Qt::Key_Down:
            moveHighlight(1);
            return true;
        case Qt::Key_Up:
            moveHighlight(-1);
            return true;
        case Qt::Key_PageDown:
            moveHighlight(5);
            return true;
        case Qt::Key_PageUp:
            moveHighlight(-5);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            chooseCurrent();
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PaletteView::_queryChanged() {
    // Whatever the text search was doing is for an older query now.
    ++_textGeneration;
    _textTimer->stop();
    // The check on _laws is what lets _runTextSearch use the source without testing it. Spaces at
    // the ends do not count, so one letter followed by a space starts no search.
    if (_field->text().trimmed().size() >= minTextQuery && _laws)
        _textTimer->start();
    _rerank();
}

// Rebuilds the whole list for the current text. It may run at any time after construction, since
// data arriving late calls it as well as typing.
void PaletteView::_rerank() {
    const QString query = _field->text();
    // Read before _shown is replaced, because currentItem points into the old one. The key is kept
    // as a value and can be matched against the new items.
    const QString previousKey = currentItem() ? currentItem()->key() : QString();
    _shown = _index.rank(query, _recent);
    // Hits stay stored when the query moves on but show only under the query they answer. Typing a
    // letter and deleting it therefore brings them back without waiting for a new search.
    if (!_textHits.isEmpty() && _textQuery == query.trimmed()) {
        PaletteSection text = PaletteIndex::textSection(_textHits);
        // An article already listed above is not listed again as a text hit.
        QSet<QString> listed;
        for (const PaletteSection &section : _shown.sections)
            for (const PaletteItem &item : section.items)
                listed.insert(item.key());
        text.items.removeIf(
            [&listed](const PaletteItem &item) { return listed.contains(item.key()); });
        if (!text.items.isEmpty())
            _shown.sections.append(text);
    }
    // The model and _rowItems must be cleared together and then grow by one entry per row, as row
    // numbers are used to look up both. The old pointers refer to the _shown that was just
    // replaced.
    _model->clear();
    _rowItems.clear();
    int firstItemRow = -1;
    int keepRow = -1;
    for (const PaletteSection &section : _shown.sections) {
        auto *heading = new QStandardItem(section.heading);
        heading->setData(true, HeadingRole);
        heading->setFlags(Qt::NoItemFlags);
        heading->setData(QStringLiteral("heading"), Qt::AccessibleDescriptionRole);
        _model->appendRow(heading);
        _rowItems.append(nullptr);
        for (const PaletteItem &item : section.items) {
            auto *row = new QStandardItem(item.title);
            row->setData(item.subtitle, SubtitleRole);
            row->setData(iconFor(item.kind), IconRole);
            // The subtitle lives in a custom role that only the delegate reads, so it is joined to
            // the title here for screen readers.
            row->setData(item.subtitle.isEmpty()
                             ? item.title
                             : item.title + QStringLiteral("، ") + item.subtitle,
                         Qt::AccessibleTextRole);
            row->setEditable(false);
            _model->appendRow(row);
            if (firstItemRow < 0)
                firstItemRow = int(_rowItems.size());
            // Text hits arriving keep the highlight where the user had it.
            if (keepRow < 0 && !previousKey.isEmpty() && item.key() == previousKey)
                keepRow = int(_rowItems.size());
            // This stores the address of an element of _shown.sections, so the sections must not
            // be changed after this point without rebuilding _rowItems.
            _rowItems.append(&item);
        }
    }
    // An empty query with no rows leaves the list blank, since nothing has been searched for yet.
    if (_rowItems.isEmpty() && !query.trimmed().isEmpty()) {
        auto *empty = new QStandardItem(nothingFoundText);
        empty->setData(true, HeadingRole);
        empty->setData(true, EmptyRole);
        empty->setFlags(Qt::NoItemFlags);
        _model->appendRow(empty);
        _rowItems.append(nullptr);
    }
    // The highlight is kept only if _textQuery equals the trimmed query, which also holds at the
    // start when both are empty. After typing "abc" over hits for "ab" they differ, and the first
    // item is highlighted.
    const int current = keepRow >= 0 && _textQuery == query.trimmed() ? keepRow : firstItemRow;
    if (current >= 0)
        _list->setCurrentIndex(_model->index(current, 0));
    // Marking laws as asked stops repeated requests while one is under way. It also means that a
    // failed load is not tried again by this view.
    if (_shown.lawWithoutArticles && !_articlesAsked.contains(*_shown.lawWithoutArticles))
        _loadArticles(*_shown.lawWithoutArticles);
    // Emitted last, when rows and highlight agree, so a listener can call preferredHeight or
    // currentItem straight away.
    Q_EMIT listChanged();
}

QCoro::Task<> PaletteView::_loadLaws() {
    const ScreenGuard self(this);
    // The local copy keeps the source alive across the wait even if the view, which owns the other
    // reference, is destroyed meanwhile.
    const std::shared_ptr<PaletteLawSource> laws = _laws;
    try {
        QList<LibraryLaw> loaded = co_await laws->loadLaws();
        if (!self)
            co_return;
        _index.setLaws(loaded);
        _rerank();
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        qCDebug(lcApp) << "Palette laws loading failed:" << error.what();
    }
}

QCoro::Task<> PaletteView::_loadArticles(qint64 lawId) {
    const ScreenGuard self(this);
    // Inserted before the wait, because each keystroke during it runs _rerank, which would
    // otherwise start the same load again.
    _articlesAsked.insert(lawId);
    const std::shared_ptr<PaletteLawSource> laws = _laws;
    try {
        QList<LibraryArticle> articles = co_await laws->loadArticles(lawId);
        if (!self)
            co_return;
        // Even an empty law is marked as read, so it is not asked for again.
        for (LibraryArticle &article : articles)
            article.lawId = lawId;
        if (articles.isEmpty())
            articles.append(LibraryArticle{0, lawId, {}, {}, {}, {}});
        _index.addArticles(articles);
        _rerank();
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        qCDebug(lcApp) << "Palette articles loading failed:" << error.what();
    }
}

QCoro::Task<> PaletteView::_runTextSearch() {
    const ScreenGuard self(this);
    // If this search gets number 5 and a letter is typed during the wait, the counter becomes 6
    // and the answer no longer matches.
    const int generation = ++_textGeneration;
    const QString query = _field->text().trimmed();
    const std::shared_ptr<PaletteLawSource> laws = _laws;
    // Counts searches started, including those that fail or are dropped; _shownTextQueries grows
    // only for answers that reach the list.
    ++_textSearchCount;
    QList<LibraryTextMatch> hits;
    try {
        hits = co_await laws->textSearch(query);
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        qCDebug(lcApp) << "Palette text search failed:" << error.what();
        co_return;
    }
    if (!self || generation != _textGeneration)
        co_return; // closed, or typed on since: the hits are for a query no longer shown
    // Query and hits are replaced together before _rerank, which relies on them belonging to each
    // other. An answer without hits is stored too.
    _textQuery = query;
    _textHits = hits;
    _shownTextQueries.append(query);
    _rerank();
}

} // namespace kelvora
