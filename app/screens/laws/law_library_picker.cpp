/*
 * Shows a searchable list in a bottom sheet and hands the user's choice back through a coroutine.
 * Each change in the search field goes to PickerModel, which asks LawLibraryPickerFilter for the
 * matching indices and resets itself; PickerDelegate then paints the rows from the model's roles.
 * A click, an activation or Return closes the sheet with the entry's index in the list first
 * passed in, not its position on screen. pickLibraryArticle builds its rows in the order of the
 * articles, so that index leads straight back to the chosen article.
 */
#include "screens/laws/law_library_picker.h"

#include "configs/theme.h"
#include "models/library_text_utils.h"
#include "utils/persian_digits.h"
#include "widgets/general/app_fonts.h"
#include "widgets/general/bottom_sheet.h"
#include "widgets/general/material_icons.h"
#include "widgets/general/rtl_mirror.h"
#include "widgets/general/themed.h"

#include <QAbstractListModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace kelvora {

namespace {

constexpr qreal heightFraction = 0.8;
constexpr int rowHeightOneLine = 52;
constexpr int rowHeightTwoLines = 70;
constexpr qreal sidePadding = 20;
constexpr qreal chevronSize = 20;
constexpr qreal gap = 12;

// Numbered above Qt::UserRole so they can't clash with Qt's own roles. They let the delegate read
// the two lines separately.
enum Roles { LabelRole = Qt::UserRole + 1, SecondLineRole };

// The entries that pass the filter, in their ranked order.
class PickerModel : public QAbstractListModel {
public:
    PickerModel(QList<LawLibraryPickerFilter::Row> rows, QObject *parent)
        : QAbstractListModel(parent), _rows(std::move(rows)), _filter(_rows) {
        // An empty query matches everything, so the sheet opens with the full list in its given
        // order.
        _shown = _filter.filter(QString());
    }

    // A full reset rather than row inserts and removals, because a new query can reorder entries
    // as well as hide them. The reset also clears the view's current row, so after each edit the
    // arrow keys start again from the top and Return picks nothing until a row is marked.
    void setQuery(const QString &query) {
        beginResetModel();
        _shown = _filter.filter(query);
        endResetModel();
    }
    // Turns a row on screen into an index in the original list. With _shown = {4, 0}, row 0 gives
    // 4 and row 1 gives 0; a row out of range gives -1, which the caller must not pass on.
    int sourceIndex(int row) const { return _shown.value(row, -1); }

    int rowCount(const QModelIndex &parent = {}) const override {
        return parent.isValid() ? 0 : int(_shown.size());
    }
    QVariant data(const QModelIndex &index, int role) const override {
        if (!index.isValid() || index.row() >= _shown.size())
            return {};
        // Two steps: the view's row picks an entry of _shown, and that entry picks the row of
        // _rows.
        const LawLibraryPickerFilter::Row &row = _rows[_shown[index.row()]];
        switch (role) {
        case Qt::DisplayRole:
        case LabelRole:
            return row.label;
        case SecondLineRole:
            return row.secondLine;
        case Qt::ToolTipRole:
            // Carries the full text, since the delegate cuts long lines with an ellipsis.
            return row.secondLine.isEmpty() ? row.label : row.label + u'\n' + row.secondLine;
        default:
            return {};
        }
    }

private:
    // Must stay declared before _filter: members are initialised in declaration order, and the
    // constructor builds _filter from _rows after `rows` has been moved from.
    QList<LawLibraryPickerFilter::Row> _rows;
    LawLibraryPickerFilter _filter;
    // Indices into _rows, rebuilt by each query. _rows itself is never reordered, which keeps
    // these indices valid as results of the sheet.
    QList<int> _shown;
};

// One entry: label, optional second line, forward chevron, thin divider below.
class PickerDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        // Fixed heights, so a long list lays out without measuring any text.
        const bool two = !index.data(SecondLineRole).toString().isEmpty();
        return QSize(option.rect.width(), two ? rowHeightTwoLines : rowHeightOneLine);
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override {
        const ColorScheme &colors = CurrentTheme::get().colors;
        const QRectF row = option.rect;
        // Laid out left to right, mirrored once for the Persian layout.
        const RtlMirror visual(row, option.direction);
        // The view paints its other rows with the same painter, so the pen, font and render hint
        // set here are undone at the end.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (option.state & (QStyle::State_Selected | QStyle::State_MouseOver)) {
            QColor wash = colors.primary;
            // Selection wins over hover: a row that is both gets the stronger wash.
            wash.setAlphaF(option.state & QStyle::State_Selected ? 0.10 : 0.05);
            painter->fillRect(row, wash);
        }
        const QRectF chevron(row.right() - sidePadding - chevronSize,
                             row.center().y() - chevronSize / 2, chevronSize, chevronSize);
        MaterialIcons::paint(*painter, visual(chevron), MaterialIcons::chevronRight,
                             IconVariant::filled, colors.onSurfaceVariant, option.direction);
        const qreal textLeft = row.left() + sidePadding;
        // The text ends one gap before the chevron. In a row 400 wide starting at 0, the chevron
        // begins at 360, the text at 20, and 328 remains for the text.
        const qreal textWidth = chevron.left() - gap - textLeft;
        const QString label = index.data(LabelRole).toString();
        const QString second = index.data(SecondLineRole).toString();
        const Qt::Alignment align = visual.start() | Qt::AlignVCenter;
        const QFont labelFont = AppFonts::vazir(15, QFont::Medium);
        const QFont secondFont = AppFonts::vazir(12);
        const qreal labelHeight = QFontMetricsF(labelFont).height();
        const qreal secondHeight = QFontMetricsF(secondFont).height();
        // The lines are centred as one block, with 2 between them when there is a second line. A
        // label alone is therefore centred by itself.
        const qreal block = second.isEmpty() ? labelHeight : labelHeight + 2 + secondHeight;
        const qreal top = row.center().y() - block / 2;
        painter->setFont(labelFont);
        painter->setPen(colors.onSurface);
        const QRectF labelRect(textLeft, top, textWidth, labelHeight);
        painter->drawText(visual(labelRect), align,
                          QFontMetricsF(labelFont).elidedText(label, Qt::ElideRight, textWidth));
        if (!second.isEmpty()) {
            painter->setFont(secondFont);
            painter->setPen(colors.onSurfaceVariant);
            const QRectF secondRect(textLeft, labelRect.bottom() + 2, textWidth, secondHeight);
            painter->drawText(
                visual(secondRect), align,
                QFontMetricsF(secondFont).elidedText(second, Qt::ElideRight, textWidth));
        }
        painter->setPen(QPen(colors.outlineVariant, 1));
        // Needs no mirroring, as the inset is the same at both ends.
        painter->drawLine(QPointF(row.left() + sidePadding, row.bottom() + 0.5),
                          QPointF(row.right() - sidePadding, row.bottom() + 0.5));
        painter->restore();
    }
};

// The sheet's content; it keeps only the query typed so far (in its field).
class Picker : public QWidget {
public:
    // `rows` ends up in the model, and `sheet` is both the parent and the object that a choice
    // closes.
    Picker(const QString &title, const QString &hint, QList<LawLibraryPickerFilter::Row> rows,
           BottomSheet *sheet)
        : QWidget(sheet) {
        setObjectName(QStringLiteral("law-library-picker"));
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(12);

        auto *heading = new QLabel(title, this);
        // Plain text, because QLabel would otherwise guess the format and could read markup in the
        // title.
        heading->setTextFormat(Qt::PlainText);
        heading->setObjectName(QStringLiteral("law-library-picker-title"));
        heading->setFont(AppFonts::vazir(17, QFont::Bold));
        heading->setContentsMargins(20, 0, 20, 0);
        layout->addWidget(heading);

        auto *field = new QLineEdit(this);
        field->setObjectName(QStringLiteral("law-library-picker-search"));
        field->setPlaceholderText(hint);
        // The action starts with an empty icon, and Themed receives a pointer to the colour member
        // of the scheme instead of a fixed colour.
        Themed::setIcon(field->addAction(QIcon(), QLineEdit::LeadingPosition),
                        MaterialIcons::search, IconVariant::filled, &ColorScheme::onSurfaceVariant,
                        20);
        field->setMinimumHeight(48);
        auto *fieldRow = new QHBoxLayout;
        fieldRow->setContentsMargins(20, 0, 20, 0);
        fieldRow->addWidget(field);
        layout->addLayout(fieldRow);

        _model = new PickerModel(std::move(rows), this);
        auto *stack = new QStackedWidget(this);
        auto *list = new QListView(stack);
        list->setObjectName(QStringLiteral("law-library-picker-list"));
        list->setModel(_model);
        list->setItemDelegate(new PickerDelegate(list));
        list->setFrameShape(QFrame::NoFrame);
        list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        // Pointer moves with no button held must reach the view for the hover wash to follow the
        // pointer.
        list->setMouseTracking(true);
        // Lays the rows out in batches with event handling between them, so a long list doesn't
        // hold up the window.
        list->setLayoutMode(QListView::Batched);
        // Together with the style sheet below, this lets the background behind the list show
        // through.
        list->viewport()->setAutoFillBackground(false);
        list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
        auto *empty = new QLabel(QStringLiteral("موردی پیدا نشد"), stack);
        empty->setTextFormat(Qt::PlainText);
        empty->setObjectName(QStringLiteral("law-library-picker-empty"));
        empty->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        empty->setContentsMargins(20, 24, 20, 0);
        empty->setFont(AppFonts::vazir(14));
        // The order of these two calls matters: the code below relies on the list being page 0 and
        // the message page 1.
        stack->addWidget(list);
        stack->addWidget(empty);
        layout->addWidget(stack, 1);

        // Shared by the pointer and the keyboard. It translates the row before closing, and
        // ignores a row that the model no longer shows.
        const auto choose = [sheet, this](const QModelIndex &index) {
            const int source = _model->sourceIndex(index.row());
            if (source >= 0)
                sheet->close(source);
        };
        connect(list, &QListView::clicked, this, choose);
        // Also covers keys pressed while the list itself has the focus, which the event filter on
        // the field doesn't see.
        connect(list, &QListView::activated, this, choose);
        // While typing, Up and Down move through the list and Return picks the row marked.
        _field = field;
        _list = list;
        _choose = choose;
        // Installed once _field, _list and _choose are set, since eventFilter uses all three.
        field->installEventFilter(this);
        connect(field, &QLineEdit::textChanged, this, [this, stack, list](const QString &text) {
            // The query must be applied first: the choice of page below reads the new row count.
            _model->setQuery(text);
            stack->setCurrentWidget(_model->rowCount() > 0 ? static_cast<QWidget *>(list)
                                                           : stack->widget(1));
        });
        // Scrolling the list by hand puts the typing away, as on a touch screen.
        connect(list->verticalScrollBar(), &QScrollBar::sliderPressed, field, &QWidget::clearFocus);
        // No text has changed yet, so the first page is chosen here; an empty list opens on the
        // message.
        stack->setCurrentIndex(_model->rowCount() > 0 ? 0 : 1);
        // Focus given to the picker goes to the search field, so typing can start at once.
        setFocusProxy(field);
    }

    // As tall as the sheet allows: it takes its fraction of the window whatever the count.
    QSize sizeHint() const override { return QSize(BottomSheet::maximumWidth, 100000); }

protected:
    // Takes over the arrow and Return keys while the typing focus stays in the field. Other keys,
    // and Return with no row marked, go on to the line edit.
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched != _field || event->type() != QEvent::KeyPress)
            return QWidget::eventFilter(watched, event);
        const int key = static_cast<QKeyEvent *>(event)->key();
        const int count = _model->rowCount();
        const QModelIndex current = _list->currentIndex();
        if ((key == Qt::Key_Down || key == Qt::Key_Up) && count > 0) {
            // With no current row, either arrow marks row 0. Otherwise the clamp below stops at
            // the ends without wrapping: in a list of 3, Down on row 2 gives 3, which becomes 2.
            int row = current.isValid() ? current.row() + (key == Qt::Key_Down ? 1 : -1) : 0;
            row = std::clamp(row, 0, count - 1);
            const QModelIndex target = _model->index(row, 0);
            // Moves the current row and the selection together: Return reads the first, and the
            // delegate's stronger wash shows the second.
            _list->selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect);
            _list->scrollTo(target);
            return true;
        }
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && current.isValid() &&
            _list->isVisible()) {
            _choose(current);
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    PickerModel *_model;
    QLineEdit *_field = nullptr;
    QListView *_list = nullptr;
    std::function<void(const QModelIndex &)> _choose;
};

} // namespace

// The strings and rows are taken by value, so the coroutine holds its own copies for as long as it
// runs.
QCoro::Task<std::optional<int>> showLawLibraryPickerRows(QWidget *context, QString hint,
                                                         QList<LawLibraryPickerFilter::Row> rows,
                                                         QString title) {
    auto *sheet = new BottomSheet;
    sheet->setObjectName(QStringLiteral("law-library-picker-sheet"));
    sheet->setMaxHeightFraction(heightFraction);
    sheet->setContent(new Picker(title, hint, std::move(rows), sheet));
    const QVariant result = co_await BottomSheet::show(context, sheet);
    // Must be tested before toInt(), which gives 0 for an invalid value as well: a dismissed sheet
    // would look like a choice of the first entry.
    if (!result.isValid())
        co_return std::nullopt;
    co_return result.toInt();
}

// Both sides of the title comparison are normalised, so a title differing from the label only in
// ways the normalisation removes isn't repeated. With neither title nor source the second line is
// empty, and the entry gets the lower row height.
LawLibraryPickerFilter::Row libraryArticlePickerRow(const LibraryArticle &article) {
    const QString label = PersianDigits::of(libraryArticleLabel(article.number));
    QStringList parts;
    if (article.title && !article.title->isEmpty() &&
        normalizeLawSearch(*article.title) != normalizeLawSearch(label))
        parts.append(*article.title);
    if (const std::optional<QString> source = librarySourceLabel(article.sourceType))
        parts.append(*source);
    return {label, parts.join(QStringLiteral(" · "))};
}

// `articles` is held by value across the wait. Only the rows are moved into the sheet, so the
// returned index still refers to an intact list.
QCoro::Task<std::optional<LibraryArticle>> pickLibraryArticle(QWidget *context,
                                                              QList<LibraryArticle> articles) {
    QList<LawLibraryPickerFilter::Row> rows;
    rows.reserve(articles.size());
    for (const LibraryArticle &article : articles)
        rows.append(libraryArticlePickerRow(article));
    const std::optional<int> index =
        co_await showLawLibraryPickerRows(context, QStringLiteral("شماره یا عنوان ماده را بنویسید"),
                                          std::move(rows), QStringLiteral("انتخاب ماده"));
    if (!index || *index >= articles.size())
        co_return std::nullopt;
    co_return articles[*index];
}

} // namespace kelvora
