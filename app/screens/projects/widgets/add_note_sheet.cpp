/*
 * Runs the two steps of adding a note in one bottom sheet: a grid of types, then an editor for the
 * type picked. The static open() creates the sheet, sizes it for the window and waits for its
 * result. Picking a tile replaces the grid with an AddNoteSection, whose save button runs the
 * caller's save action; the sheet closes with true only if that succeeds. The pending text and
 * last type are pointers to the caller's data, which must outlive the sheet.
 */
#include "screens/projects/widgets/add_note_sheet.h"

#include "configs/theme.h"
#include "screens/projects/widgets/add_note_section.h"
#include "utils/case_entry_type_catalog.h"
#include "widgets/general/adaptive_button_label.h"
#include "widgets/general/app_fonts.h"
#include "widgets/general/custom_text_field.h"
#include "widgets/general/material_icons.h"
#include "widgets/general/screen_guard.h"
#include "widgets/general/themed.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QTextLayout>
#include <QVBoxLayout>

namespace kelvora {

namespace {

// tileHeight() has these values written into its formula (3 columns, and 14 for two gaps of 7), so
// a change here needs one there.
constexpr int gridColumns = 3;
constexpr int gridGap = 7;

// One type tile: a tinted circle with the type icon over its label (two lines at most).
class TypeTile : public QAbstractButton {
public:
    TypeTile(const CaseEntryTypeInfo &type, QWidget *parent)
        : QAbstractButton(parent), _type(type) {
        setObjectName(QStringLiteral("note-type-%1").arg(type.id));
        setText(type.label);
        setAccessibleName(type.label);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        // Columns share the width, while the height is left to the sheet, which sets it on each
        // resize of the grid.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        const ColorScheme &colors = CurrentTheme::get().colors;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(colors.outlineVariant, 1));
        QColor fill = colors.surface;
        if (underMouse() || hasFocus())
            fill = colors.surfaceContainerHigh;
        painter.setBrush(fill);
        // The inset of half a pixel centres the 1 wide border on whole pixels, so it is drawn
        // sharp and not clipped at the edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 13, 13);
        // Circle 32, gap 4 and label strip 26 make a block of 62, centred in the tile: it starts
        // at 17 in a tile 96 high and at 9 in one 80 high.
        const qreal blockHeight = 32 + 4 + 26;
        const qreal top = (height() - blockHeight) / 2;
        const QRectF circle(width() / 2.0 - 16, top, 32, 32);
        QColor tint = _type.color;
        tint.setAlphaF(0.12f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint);
        painter.drawEllipse(circle);
        MaterialIcons::paint(painter, circle.adjusted(7, 7, -7, -7), _type.icon,
                             _type.iconStyle == CaseEntryTypeInfo::IconStyle::round
                                 ? IconVariant::round
                                 : IconVariant::filled,
                             _type.color, layoutDirection());
        // The label in a strip 26 high, shrunk until it fits in two lines.
        const QRectF strip(4, top + 36, width() - 8, 26);
        QFont font = AppFonts::vazir(10, QFont::Bold);
        painter.setPen(colors.onSurface);
        // Tries 10, 9, 8, then 7 pixels, with half a pixel of tolerance: if the label needs 30 at
        // size 10 and 26.4 at size 9, it stops at 9. Size 7 is taken even when the text is still
        // too high, so the label stays readable.
        for (int size = 10; size >= 7; --size) {
            font.setPixelSize(size);
            const QRectF needed = QFontMetricsF(font).boundingRect(
                strip, Qt::AlignCenter | Qt::TextWordWrap, _type.label);
            if (needed.height() <= strip.height() + 0.5 || size == 7)
                break;
        }
        painter.setFont(font);
        painter.drawText(strip, Qt::AlignCenter | Qt::TextWordWrap, _type.label);
    }

private:
    CaseEntryTypeInfo _type;
};

QLabel *plain(const QString &text, const QFont &font, SchemeColor color, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setWordWrap(true);
    Themed::setTextColor(label, std::move(color));
    return label;
}

} // namespace

// Wide windows get a fixed height. Otherwise the panel margins (32) and the two gaps (14) come
// off, and a third of the rest is divided by the aspect 1.35: width 400 gives 118 / 1.35, so 87,
// while width 360 would give 77 and is raised to 80.
int AddNoteSheet::tileHeight(int width, int windowWidth) {
    if (windowWidth >= 1200)
        return 96;
    return std::max(80, int((width - 32 - 14) / 3.0 / 1.35));
}

// A wide but low window needs a larger share to hold the same grid: 1200 x 800 gives 0.72 (576
// high), 1200 x 500 gives 0.9 (450 high).
qreal AddNoteSheet::selectionHeightFraction(const QSize &window) {
    if (window.width() >= 1200)
        return window.height() >= 600 ? 0.72 : 0.9;
    return 0.52; // no on-screen keyboard on the desktop
}

// Neither pointer is copied from beyond the first type read here, so both must be non-null and
// stay valid while the sheet lives.
AddNoteSheet::AddNoteSheet(QString *pendingText, int *lastNoteType, SaveAction save,
                           QWidget *parent)
    : BottomSheet(parent), _pendingText(pendingText), _lastNoteType(lastNoteType),
      _saveAction(std::move(save)), _selectedType(*lastNoteType) {
    setObjectName(QStringLiteral("add-note-sheet"));
    _selection = _buildNoteTypeSelection();
    setContent(_selection);
}

QWidget *AddNoteSheet::_buildNoteTypeSelection() {
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("note-type-selection"));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(16, 4, 16, 16);
    column->setSpacing(6);
    column->addWidget(plain(QStringLiteral("نوع رویداد را انتخاب کنید"),
                            AppFonts::vazir(18, QFont::ExtraBold), &ColorScheme::onSurface, panel));
    column->addWidget(
        plain(QStringLiteral("ابتدا نوع رویداد را مشخص کنید، سپس متن آن را وارد کنید."),
              AppFonts::vazir(13), &ColorScheme::onSurfaceVariant, panel));
    column->addSpacing(10);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(gridGap);
    grid->setVerticalSpacing(gridGap);
    const QList<CaseEntryTypeInfo> &types = CaseEntryTypeCatalog::noteTypes();
    for (int i = 0; i < types.size(); ++i) {
        auto *tile = new TypeTile(types[i], panel);
        // Copied into the lambda by value, since the click is handled long after this loop has
        // ended.
        const int id = types[i].id;
        // Queued: choosing replaces the grid, tile included.
        connect(
            tile, &QAbstractButton::clicked, this, [this, id] { chooseType(id); },
            Qt::QueuedConnection);
        // Fills row by row: index 7 lands in row 2, column 1.
        grid->addWidget(tile, i / gridColumns, i % gridColumns);
    }
    column->addLayout(grid);
    column->addStretch(1);
    return panel;
}

void AddNoteSheet::resizeEvent(QResizeEvent *event) {
    BottomSheet::resizeEvent(event);
    // The grid pointer is null once a type is chosen, and a resize can also arrive before the grid
    // exists; in both cases there are no tiles to size.
    if (!_selection || atEditor())
        return;
    // The window's width picks the height rule, while the sheet's own width, which may be smaller,
    // sets the tile size.
    const int windowWidth = window() ? window()->width() : width();
    const int h = tileHeight(width(), windowWidth);
    for (auto *tile : _selection->findChildren<QAbstractButton *>())
        tile->setFixedHeight(h);
}

// Swaps the grid for the editor. `_editor` is set and `_selection` cleared before setContent
// deletes the grid, so a resize during the swap cannot reach deleted tiles. The type is also
// written to the caller's variable, which a sheet opened later starts from.
void AddNoteSheet::chooseType(int type) {
    _selectedType = type;
    *_lastNoteType = type;
    auto *editor = new AddNoteSection(
        type, _pendingText, [this] { _save(); }, [this] { close(); });
    _editor = editor;
    _selection = nullptr;
    setMaxHeightFraction(editorHeightFraction);
    setContent(editor); // deletes the type grid
    editor->field()->setFocus();
}

// A second press while a save is running returns at once, so one note is not saved twice. If the
// action reports false, the sheet stays open with the text and can be saved again.
QCoro::Task<> AddNoteSheet::_save() {
    if (_saving)
        co_return;
    const ScreenGuard self(this);
    _saving = true;
    const bool saved = co_await _saveAction();
    // The sheet may be destroyed while the save action is suspended; no member may be touched
    // before this check.
    if (!self)
        co_return;
    _saving = false;
    if (saved)
        close(true);
}

QCoro::Task<bool> AddNoteSheet::open(QWidget *context, QString *pendingText, int *lastNoteType,
                                     const SaveAction &save) {
    auto *sheet = new AddNoteSheet(pendingText, lastNoteType, save);
    // Without a context there is no window to measure, and the sheet keeps its default height
    // limit.
    if (QWidget *window = context ? context->window() : nullptr)
        sheet->setMaxHeightFraction(selectionHeightFraction(window->size()));
    const QVariant result = co_await BottomSheet::show(context, sheet);
    // Any result but a boolean true, such as the empty one left by a dismissal, counts as not
    // saved.
    co_return result.typeId() == QMetaType::Bool &&result.toBool();
}

} // namespace kelvora
