/*
 * Runs the page that lists one case's documents and carries out uploads, opening, sharing and
 * deletion on them. User actions start coroutines on the UI thread; after the waits during which
 * the page may be closed, they test a ScreenGuard before touching members. Records come from the
 * storage service into the list model, which feeds the grid, and changes on the server side are
 * shown by loading the list again. The selection and the busy flags are the shared state: their
 * setters end in _updateChrome, which derives title, visibility and enabled buttons from them.
 */
#include "screens/projects/case_files_screen.h"

#include "configs/theme.h"
#include "platform/file_opener.h"
#include "screens/projects/document_preview_screen.h"
#include "screens/projects/widgets/case_file_dialogs.h"
#include "screens/projects/widgets/case_file_grid.h"
#include "screens/projects/widgets/case_file_list_model.h"
#include "screens/projects/widgets/case_file_menu.h"
#include "screens/projects/widgets/file_tile_delegate.h"
#include "utils/api_errors.h"
#include "utils/diagnostics.h"
#include "utils/persian_digits.h"
#include "utils/safe_file_name.h"
#include "widgets/general/app_fonts.h"
#include "widgets/general/card_surface.h"
#include "widgets/general/custom_app_bar.h"
#include "widgets/general/custom_snack_bar.h"
#include "widgets/general/eliding_label.h"
#include "widgets/general/material_icons.h"
#include "widgets/general/navigator.h"
#include "widgets/general/popup_menu.h"
#include "widgets/general/progress_spinner.h"
#include "widgets/general/responsive_page_width.h"
#include "widgets/general/screen_guard.h"
#include "widgets/general/state_view.h"
#include "widgets/general/themed.h"
#include "widgets/general/themed_icon.h"

#include <QCoroTimer>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <typeinfo>

namespace kelvora {

namespace {

// Kept as a variable, not a constant, so that a test can shorten it. It is shared by all instances
// of the screen in the process.
int dialogCloseDelay = CaseFilesScreen::dialogCloseDelayMs;

constexpr int contentMaxWidth = 1100;
constexpr int sidePadding = 16;
// The tall button is 56 high and stands 16 above the bottom edge, so it reaches 72 up; 120 leaves
// 48 more between it and the last row when scrolled to the end.
constexpr int bottomFreeSpace = 120; // the floating buttons never cover a tile
constexpr int floatingMargin = 16;

// Also used as a search text: _startUpload looks for it inside the failure message to choose the
// storage dialog. If the wording stops matching the message, that failure falls through to an
// ordinary error bar.
const QString storageFullText = QStringLiteral("فضای اختصاصی این حساب تکمیل شده است");

// A floating action button: extended (icon and label) or small (icon only, with a tooltip);
// while busy it shows a small spinner in place of the icon.
class FloatingButton : public QAbstractButton {
public:
    enum class Style { primary, secondary, error };

    FloatingButton(QString icon, Style style, bool extended, QWidget *parent = nullptr)
        : QAbstractButton(parent), _icon(std::move(icon)), _style(style), _extended(extended),
          _spinner(new ProgressSpinner(this)) {
        setCursor(Qt::PointingHandCursor);
        setFont(AppFonts::vazir(14, QFont::Bold));
        _spinner->setDiameter(18);
        _spinner->setStrokeWidth(2);
        _spinner->hide();
        // The colours are read at paint time, so a repaint is all a theme change needs.
        connect(&CurrentTheme::instance(), &CurrentTheme::changed, this,
                qOverload<>(&QWidget::update));
    }
    // The spinner is a child widget that paintEvent positions, so the update() here also puts it
    // in place. The foreground colour is handed over on each call because the spinner does not
    // take it from the button.
    void setBusy(bool busy) {
        _busy = busy;
        _spinner->setVisible(busy);
        _spinner->setColor(_colors().second);
        updateGeometry();
        update();
    }
    QSize sizeHint() const override {
        if (!_extended)
            return QSize(40, 40);
        // Padding 20, icon 24, gap 8, the label, padding 20: a label 100 wide gives 172 by 56.
        // paintEvent repeats these numbers, so the two must change together.
        return QSize(20 + 24 + 8 + QFontMetrics(font()).horizontalAdvance(text()) + 20, 56);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        // The bindings are copies of the pair, so the disabled colours below replace them for this
        // paint only.
        auto [fill, foreground] = _colors();
        if (!isEnabled()) {
            fill = CurrentTheme::get().colors.onSurface;
            fill.setAlphaF(0.12);
            foreground = CurrentTheme::get().colors.onSurface;
            foreground.setAlphaF(0.38);
        }
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        QColor shadow(0, 0, 0, 40);
        painter.setBrush(shadow);
        const qreal radius = _extended ? 16 : 12;
        // The shadow goes first, starting 2 lower and inset by 1 at the sides; the fill then stops
        // 2 short of the bottom and leaves a strip of it visible. That is why the icon and text
        // heights below use height() - 2.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 2, -1, 0), radius, radius);
        painter.setBrush(isDown() ? fill.darker(110) : fill);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0, 0, 0, -2), radius, radius);
        const int iconSize = _extended ? 24 : 20;
        QRect iconRect(_extended ? 20 : (width() - iconSize) / 2, (height() - 2 - iconSize) / 2,
                       iconSize, iconSize);
        // The rectangle was computed for left to right and is mirrored here. In a button 172 wide
        // the icon's x of 20 becomes 172 - 20 - 24 = 128.
        iconRect = QStyle::visualRect(layoutDirection(), rect(), iconRect);
        if (_busy) {
            // 9 is half of the spinner's diameter of 18, which centres it on the icon's place;
            // change both together.
            _spinner->move(iconRect.center() - QPoint(9, 9));
        } else {
            MaterialIcons::paint(painter, iconRect, _icon, IconVariant::filled, foreground);
        }
        if (_extended) {
            // What remains after both paddings, icon and gap: 172 - 20 - 24 - 8 - 20 = 100,
            // exactly the label width that sizeHint measured.
            QRect textRect(20 + iconSize + 8, 0, width() - 20 - iconSize - 8 - 20, height() - 2);
            painter.setPen(foreground);
            painter.drawText(QStyle::visualRect(layoutDirection(), rect(), textRect),
                             Qt::AlignVCenter | Qt::AlignLeading, text());
        }
    }

private:
    // Returns fill first and foreground second; setBusy relies on that order when it takes .second
    // for the spinner.
    std::pair<QColor, QColor> _colors() const {
        const auto &c = CurrentTheme::get().colors;
        switch (_style) {
        case Style::secondary:
            return {c.secondaryContainer, c.onSecondaryContainer};
        case Style::error:
            return {c.error, c.onError};
        case Style::primary:
            break;
        }
        return {c.primaryContainer, c.onPrimaryContainer};
    }

    QString _icon;
    Style _style;
    bool _extended;
    bool _busy = false;
    ProgressSpinner *_spinner;
};

// The first string of each entry is the key the menu returns as the choice, and sourceFor must
// know it. An entry added here without a branch there would do nothing when chosen.
QList<CaseFileMenuItem> uploadMenuItems() {
    return {{QStringLiteral("upload-camera"), QStringLiteral("photo_camera"),
             QStringLiteral("دوربین"), QStringLiteral("گرفتن تصویر جدید")},
            {QStringLiteral("upload-gallery"), QStringLiteral("photo_library"),
             QStringLiteral("گالری"), QStringLiteral("انتخاب تصویر از گالری")},
            {QStringLiteral("upload-device-files"), QStringLiteral("folder_open"),
             QStringLiteral("فایل‌های گوشی"), QStringLiteral("تصویر یا PDF")}};
}

// Any other key, the empty one included, gives no source, so the caller starts no upload.
std::optional<FileSource> sourceFor(const QString &key) {
    if (key == QLatin1String("upload-camera"))
        return FileSource::camera;
    if (key == QLatin1String("upload-gallery"))
        return FileSource::gallery;
    if (key == QLatin1String("upload-device-files"))
        return FileSource::deviceFiles;
    return std::nullopt;
}

} // namespace

// The widgets created here without a parent get one when they enter a layout or the stack. Those
// set to nullptr are built in the body, and _updateChrome dereferences them, so it must not run
// before all of them exist.
CaseFilesScreen::CaseFilesScreen(qint64 caseId, QString caseTitle, QWidget *parent)
    : Page(nullptr, parent), _caseId(caseId), _caseTitle(std::move(caseTitle)),
      _appBar(new CustomAppBar), _body(new QWidget), _states(new StateView),
      _banner(new CardSurface({.fill = &ColorScheme::primaryContainer})), _headerTitle(new QLabel),
      _emptyState(nullptr), _emptyAddButton(nullptr), _gridHolder(new QWidget),
      _grid(new CaseFileGrid), _model(new CaseFileListModel(this)), _floating(nullptr),
      _uploadButton(nullptr), _shareButton(nullptr), _deleteButton(nullptr) {
    setObjectName(QStringLiteral("case-files-screen"));

    auto *column = new QVBoxLayout(_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _appBar->setObjectName(QStringLiteral("case-files-app-bar"));
    _appBar->setShowAccount(true);
    _appBar->setShowNotifications(true);
    column->addWidget(_appBar);

    // Order of the stack follows State.
    _states->addLoading(QStringLiteral("case-files-loading"));
    // _setState uses the enum value as the page index: loading 0, failed 1, loaded 2. This page
    // must therefore be added second and the scroll area third.
    _states->addMessage(
        QStringLiteral("case-files-error"),
        StateView::retryMessage(QStringLiteral("دریافت فایل‌ها ناموفق بود"),
                                QStringLiteral("folder_off"), QStringLiteral("case-files-retry"),
                                [this] { _refreshFiles(); }));

    // Loaded: banner, header card, then the empty state or the grid, in one scrolled column.
    auto *loaded = new QWidget;
    auto *loadedColumn = new QVBoxLayout(loaded);
    loadedColumn->setContentsMargins(sidePadding, 8, sidePadding, 0);
    loadedColumn->setSpacing(12);

    _banner->setObjectName(QStringLiteral("case-files-upload-banner"));
    auto *bannerRow = new QHBoxLayout(_banner);
    bannerRow->setContentsMargins(16, 10, 16, 10);
    bannerRow->setSpacing(10);
    auto *bannerSpinner = new ProgressSpinner;
    bannerSpinner->setDiameter(18);
    bannerSpinner->setStrokeWidth(2);
    bannerRow->addWidget(bannerSpinner);
    auto *bannerText = new QLabel(QStringLiteral("در حال آپلود فایل..."));
    bannerText->setTextFormat(Qt::PlainText);
    bannerText->setFont(AppFonts::vazir(13, QFont::Medium));
    bannerRow->addWidget(bannerText, 1);
    _banner->hide();
    loadedColumn->addWidget(_banner);

    auto *header = new CardSurface({.fill = &ColorScheme::surfaceContainerLowest});
    header->setObjectName(QStringLiteral("case-files-header"));
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 14, 16, 14);
    headerRow->setSpacing(12);
    headerRow->addWidget(new ThemedIcon(
        QStringLiteral("folder"), [](const ColorScheme &c) { return c.primary; }, 32));
    auto *headerText = new QVBoxLayout;
    headerText->setSpacing(2);
    _headerTitle->setObjectName(QStringLiteral("case-files-count"));
    _headerTitle->setTextFormat(Qt::PlainText);
    _headerTitle->setFont(AppFonts::vazir(15, QFont::Bold));
    headerText->addWidget(_headerTitle);
    auto *caseLine = new ElidingLabel(_caseTitle);
    caseLine->setObjectName(QStringLiteral("case-files-case-title"));
    caseLine->setFont(AppFonts::vazir(13));
    caseLine->setFixedHeight(QFontMetrics(caseLine->font()).height());
    // An ignored width keeps a long case title from widening the column; the label takes the room
    // it is given and elides.
    caseLine->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    Themed::setTextColor(caseLine, &ColorScheme::onSurfaceVariant);
    headerText->addWidget(caseLine);
    headerRow->addLayout(headerText, 1);
    loadedColumn->addWidget(header);

    auto *emptyAdd = new QPushButton(QStringLiteral("افزودن اولین فایل"));
    emptyAdd->setObjectName(QStringLiteral("case-files-add-first"));
    emptyAdd->setCursor(Qt::PointingHandCursor);
    emptyAdd->setFlat(true);
    QFont underlined = AppFonts::vazir(14, QFont::Bold);
    underlined.setUnderline(true);
    emptyAdd->setFont(underlined);
    _emptyAddButton = emptyAdd;
    // The button is passed as the anchor, so the menu opens next to the one that was pressed; the
    // floating upload button does the same with itself.
    connect(emptyAdd, &QPushButton::clicked, this, [this] { _showUploadMenu(_emptyAddButton); });
    _emptyState =
        StateView::messagePage(QStringLiteral("case-files-empty"),
                               {.text = QStringLiteral("هنوز فایلی به این پرونده اضافه نشده"),
                                .icon = QStringLiteral("folder_open"),
                                .iconColor = &ColorScheme::primary,
                                .ownAction = emptyAdd});
    loadedColumn->addWidget(_emptyState, 1);

    _grid->setObjectName(QStringLiteral("case-files-grid"));
    _grid->setModel(_model);
    _grid->setItemDelegate(new FileTileDelegate(_grid));
    // An item view paints its tiles on the viewport, so that is the widget to repaint; updating
    // the view itself would not redraw them.
    connect(&CurrentTheme::instance(), &CurrentTheme::changed, _grid->viewport(),
            qOverload<>(&QWidget::update));
    connect(_grid, &CaseFileGrid::tileTapped, this,
            [this](int row, QPoint position) { _handleFileTap(row, position); });
    connect(_grid, &CaseFileGrid::selectionToggleRequested, this, [this](int row) {
        // The row comes with a signal and is checked against the current model before a record is
        // fetched by it.
        if (row >= 0 && row < _model->rowCount())
            _toggleSelection(_model->file(row));
    });
    auto *gridColumn = new QVBoxLayout(_gridHolder);
    gridColumn->setContentsMargins(0, 0, 0, 0);
    gridColumn->setSpacing(0);
    gridColumn->addWidget(_grid);
    gridColumn->addSpacing(bottomFreeSpace);
    gridColumn->addStretch(1);
    loadedColumn->addWidget(_gridHolder, 1);

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("case-files-scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    loaded->setAutoFillBackground(false);
    scroll->setWidget(new ResponsivePageWidth(loaded, contentMaxWidth, true));
    _states->addWidget(scroll);
    column->addWidget(_states, 1);

    // Floating buttons at the bottom of the end side, laid out left to right.
    _floating = new QWidget(_body);
    _floating->setObjectName(QStringLiteral("case-files-floating"));
    _floating->setLayoutDirection(Qt::LeftToRight);
    auto *floatingRow = new QHBoxLayout(_floating);
    floatingRow->setContentsMargins(0, 0, 0, 0);
    floatingRow->setSpacing(10);
    auto *upload = new FloatingButton(QStringLiteral("add"), FloatingButton::Style::primary, true);
    upload->setObjectName(QStringLiteral("upload-file"));
    // The row itself is fixed left to right, but this button is laid out right to left, which puts
    // its icon to the right of the label.
    upload->setLayoutDirection(Qt::RightToLeft);
    upload->setText(QStringLiteral("افزودن فایل جدید"));
    _uploadButton = upload;
    connect(upload, &QAbstractButton::clicked, this, [this] { _showUploadMenu(_uploadButton); });
    auto *share =
        new FloatingButton(QStringLiteral("share"), FloatingButton::Style::secondary, false);
    share->setObjectName(QStringLiteral("case-files-share-selected"));
    share->setToolTip(QStringLiteral("اشتراک‌گذاری گروهی"));
    share->setAccessibleName(share->toolTip());
    _shareButton = share;
    connect(share, &QAbstractButton::clicked, this, [this] { _shareSelectedFiles(); });
    auto *remove =
        new FloatingButton(QStringLiteral("delete"), FloatingButton::Style::error, false);
    remove->setObjectName(QStringLiteral("case-files-delete-selected"));
    remove->setToolTip(QStringLiteral("حذف گروهی"));
    remove->setAccessibleName(remove->toolTip());
    _deleteButton = remove;
    connect(remove, &QAbstractButton::clicked, this, [this] { _deleteSelectedFiles(); });
    floatingRow->addWidget(upload, 0, Qt::AlignBottom);
    floatingRow->addWidget(share, 0, Qt::AlignBottom);
    floatingRow->addWidget(remove, 0, Qt::AlignBottom);
    // Installed only now because the filter leads to _placeFloatingButtons, which uses _floating.
    _body->installEventFilter(this);

    setContent(_body);
    _updateChrome();
    // A QCoro task starts at once and runs on after its handle is dropped, so this puts the page
    // in the loading state and the constructor returns without waiting for the list.
    _refreshFiles();
}

QCoro::Task<int> CaseFilesScreen::fileCount(qint64 caseId) {
    // The service lives in the coroutine's frame and so stays alive across the wait. There is no
    // catch: a failed request reaches whoever awaits the task.
    FileStorageService service;
    const QList<FileRecordModel> files = co_await service.getCaseFiles(caseId);
    co_return int(files.size());
}

void CaseFilesScreen::setDialogCloseDelayForTesting(int milliseconds) {
    dialogCloseDelay = milliseconds;
}

QList<FileRecordModel> CaseFilesScreen::files() const {
    return _model->files();
}

QString CaseFilesScreen::pageTitle() const {
    if (_selectionOrder.isEmpty())
        return QStringLiteral("فایل‌های پرونده");
    // The count replaces the normal title for as long as something is selected; _updateChrome
    // copies it to the app bar.
    return PersianDigits::number(_selectionOrder.size()) + QStringLiteral(" فایل انتخاب شد");
}

bool CaseFilesScreen::eventFilter(QObject *watched, QEvent *event) {
    // Resize and show change the room available, and a layout request can mean the row's own size
    // changed. The event is then passed on, not consumed.
    if (watched == _body && (event->type() == QEvent::Resize || event->type() == QEvent::Show ||
                             event->type() == QEvent::LayoutRequest))
        _placeFloatingButtons();
    return Page::eventFilter(watched, event);
}

void CaseFilesScreen::_placeFloatingButtons() {
    // The row gets narrower or wider as the share and delete buttons are hidden or shown, so its
    // size is taken anew each time.
    _floating->adjustSize();
    const QSize size = _floating->sizeHint();
    const QRect leftToRight(floatingMargin, _body->height() - floatingMargin - size.height(),
                            size.width(), size.height());
    // The end side: the left in right-to-left, the right otherwise.
    const QRect placed = layoutDirection() == Qt::RightToLeft
                             ? leftToRight
                             : QStyle::visualRect(Qt::RightToLeft, _body->rect(), leftToRight);
    _floating->setGeometry(placed);
    _floating->raise();
}

void CaseFilesScreen::_setState(State state) {
    _state = state;
    // The page and the chrome are switched before the signal, so a listener sees the new state on
    // the screen as well as in state().
    _states->setCurrentIndex(int(state));
    _updateChrome();
    Q_EMIT stateChanged(state);
}

// The one place that turns the fields into what is shown. It may be called at any time after
// construction and in any number, because it sets each property from the current fields and not
// from a change.
void CaseFilesScreen::_updateChrome() {
    _appBar->setTitle(pageTitle());
    const int count = _model->rowCount();
    _headerTitle->setText(QStringLiteral("اسناد و مدارک پرونده ") + QStringLiteral("( ") +
                          PersianDigits::number(count) + QStringLiteral(" فایل )"));
    // An empty model alone does not prove an empty case: before the first load, or after it
    // failed, the count is 0 too. The text is therefore tied to the loaded state.
    _emptyState->setVisible(_state == State::loaded && count == 0);
    _gridHolder->setVisible(count > 0);
    _banner->setVisible(_uploading);

    // The header knows these members only as QAbstractButton, since FloatingButton is local to
    // this source. The casts hold because the constructor assigns nothing else to the three.
    auto *upload = static_cast<FloatingButton *>(_uploadButton);
    upload->setText(_uploading ? QStringLiteral("در حال آپلود...")
                               : QStringLiteral("افزودن فایل جدید"));
    upload->setBusy(_uploading);
    upload->setEnabled(!_uploading && !_deleting);
    _emptyAddButton->setEnabled(!_uploading && !_deleting);
    const bool selecting = !_selectionOrder.isEmpty();
    _shareButton->setVisible(selecting);
    _deleteButton->setVisible(selecting);
    static_cast<FloatingButton *>(_shareButton)->setBusy(_sharing);
    static_cast<FloatingButton *>(_deleteButton)->setBusy(_deleting);
    // Sharing and deleting work on the same selection and lock each other out; a deletion also
    // locks uploading above.
    _shareButton->setEnabled(!_sharing && !_deleting);
    _deleteButton->setEnabled(!_deleting && !_sharing);
    // The model gets its own view of the selection so that the tiles can show it; changing
    // _selectionOrder without coming here would leave them behind.
    _model->setSelectedIds(_selectionOrder);
    _placeFloatingButtons();
}

void CaseFilesScreen::_setUploading(bool uploading) {
    _uploading = uploading;
    _updateChrome();
}

void CaseFilesScreen::_setSharing(bool sharing) {
    _sharing = sharing;
    _updateChrome();
}

void CaseFilesScreen::_setDeleting(bool deleting) {
    _deleting = deleting;
    _updateChrome();
}

FileRecordModel CaseFilesScreen::_withCase(FileRecordModel file) const {
    // Downloads are kept per case; a record that does not say its case belongs to this one.
    if (file.caseId == 0)
        file.caseId = _caseId;
    return file;
}

void CaseFilesScreen::_toggleSelection(const FileRecordModel &file) {
    if (_selection.contains(file.id)) {
        // The removal already refreshes the chrome, hence the return.
        _removeFromSelection(file.id);
        return;
    }
    // The hash holds the records and the list holds the order of selection; both must contain the
    // same ids, so they are changed together. Keeping whole records lets group actions work
    // without asking the model for rows.
    _selection.insert(file.id, file);
    _selectionOrder.append(file.id);
    _updateChrome();
}

void CaseFilesScreen::_removeFromSelection(const QString &id) {
    _selection.remove(id);
    _selectionOrder.removeAll(id);
    _updateChrome();
}

void CaseFilesScreen::_clearSelection() {
    _selection.clear();
    _selectionOrder.clear();
    _updateChrome();
}

QString CaseFilesScreen::_getUploadErrorMessage(const std::exception &error) {
    return CustomSnackBar::failureText(
        error, QStringLiteral("ذخیره فایل انجام نشد. لطفاً دوباره تلاش کنید."));
}

// Static, so the catch blocks can call it before they have checked whether the screen still
// exists.
void CaseFilesScreen::_logError(const QString &operation, const std::exception &error) {
    qCDebug(lcApp).noquote() << "File operation failed: " + operation;
    qCDebug(lcApp).noquote() << errorText(error);
    // No stack trace is kept for C++ exceptions; the type says where the failure came from.
    qCDebug(lcApp).noquote() << QStringLiteral("(%1)").arg(
        QString::fromLatin1(typeid(error).name()));
}

// Uses no member after its waits, so it needs no guard of its own. Callers have to test theirs
// afterwards, since the page can close during the pause.
QCoro::Task<> CaseFilesScreen::_waitForDialogToClose() {
    co_await QCoro::sleepFor(std::chrono::milliseconds(0)); // the end of the current frame
    co_await QCoro::sleepFor(std::chrono::milliseconds(dialogCloseDelay));
}

QCoro::Task<> CaseFilesScreen::_refreshFiles() {
    const ScreenGuard self(this);
    // Each load takes a new number. If load 1 is still waiting when load 2 starts, the reply to
    // load 1 finds 1 != 2 and leaves without touching the model or the state, so an older list
    // cannot replace a newer one.
    const int generation = ++_loadGeneration;
    _setState(State::loading);
    QList<FileRecordModel> files;
    bool failed = false;
    try {
        files = co_await _service.getCaseFiles(_caseId);
    } catch (const std::exception &error) {
        qCDebug(lcApp).noquote() << "Case files loading failed: " + errorText(error);
        failed = true;
    }
    if (!self || generation != _loadGeneration)
        co_return;
    // After a failure the model keeps the previous list, though the error page hides it until a
    // retry succeeds.
    if (!failed)
        _model->setFiles(std::move(files));
    _setState(failed ? State::failed : State::loaded);
    Q_EMIT operationFinished();
}

QCoro::Task<> CaseFilesScreen::_showUploadMenu(QWidget *anchor) {
    const ScreenGuard self(this);
    // A hidden anchor has no useful place on the screen, and a finished page should open no menu.
    // The anchor is used only before the wait below, so it needs no guard.
    if (!anchor || !anchor->isVisible() || isFinished())
        co_return;
    PopupMenu *menu = CaseFileMenu::create(this, uploadMenuItems(), 245, 300);
    menu->setObjectName(QStringLiteral("case-files-upload-menu"));
    // Against the anchor's top edge: the menu stands on it, aligned with its start side.
    const QSize size = menu->sizeHint();
    // In right to left the right edges are aligned: an anchor 180 wide and a menu 245 wide give x
    // = -65. The negative y lifts the menu by its full height.
    const int x = anchor->isRightToLeft() ? anchor->width() - size.width() : 0;
    const QPoint position = anchor->mapToGlobal(QPoint(x, -size.height()));
    const QString choice = co_await menu->choose(position);
    if (!self)
        co_return;
    menu->deleteLater();
    // A dismissed menu yields no known key and ends here.
    if (const std::optional<FileSource> source = sourceFor(choice))
        co_await _startUpload(*source);
}

QCoro::Task<> CaseFilesScreen::_startUpload(FileSource source) {
    const ScreenGuard self(this);
    // The message doubles as the flag: it stays empty when the upload is allowed. A refusal ends
    // the flow before the user has picked a file or typed a title.
    QString refusal;
    try {
        co_await _service.ensureCanUpload(_caseId);
    } catch (const std::exception &error) {
        refusal = _getUploadErrorMessage(error);
    }
    if (!self)
        co_return;
    if (!refusal.isEmpty()) {
        CustomSnackBar::showError(this, refusal);
        Q_EMIT operationFinished();
        co_return;
    }

    co_await _waitForDialogToClose();
    if (!self)
        co_return;
    std::optional<PickedFile> picked;
    try {
        picked = co_await _service.pickFile(source);
    } catch (const std::exception &error) {
        // A picker that fails is only logged; picked stays empty and the flow ends as it does
        // after a cancel.
        _logError(QStringLiteral("انتخاب فایل"), error);
    }
    if (!self || !picked)
        co_return;

    co_await _waitForDialogToClose();
    if (!self)
        co_return;
    // A title of nothing but spaces is treated like a cancelled dialog; otherwise the trimmed text
    // is what gets uploaded.
    const std::optional<QString> title = co_await CaseFileDialogs::askFileTitle(this);
    if (!self || !title || title->trimmed().isEmpty())
        co_return;

    co_await _waitForDialogToClose();
    if (!self)
        co_return;
    _setUploading(true);
    // Gives the event loop a turn, so the banner and the spinner can appear before the upload
    // begins.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (!self)
        co_return;

    std::optional<FileRecordModel> created;
    // The outcome is carried out of the try block in variables because C++ forbids co_await inside
    // a catch handler, and one of the branches below waits for a dialog.
    QString failure;
    QString failureDetail; // the technical text: a full local disk is told apart by it
    try {
        created = co_await _service._uploadCloud(_caseId, title->trimmed(), *picked);
    } catch (const std::exception &error) {
        _logError(QStringLiteral("ذخیره فایل"), error);
        failure = _getUploadErrorMessage(error);
        failureDetail = errorText(error).toLower();
    }
    if (!self)
        co_return;
    // Cleared on success and failure alike, before any message, so the buttons work again whatever
    // the outcome.
    _setUploading(false);
    if (created) {
        // Not awaited: the success message appears while the list is loading. The reload emits
        // operationFinished itself, in addition to the one at the end of this method.
        _refreshFiles();
        CustomSnackBar::showSuccess(this, QStringLiteral("فایل ذخیره شد"));
    } else if (failure.contains(storageFullText)) {
        // Emitted before the dialog, because the wait after it lasts until the user closes it.
        // Nothing of the screen is used after that wait, so no guard test follows.
        Q_EMIT operationFinished();
        co_await CaseFileDialogs::showStorageFull(this);
        co_return;
    } else if (failureDetail.contains(QLatin1String("space")) ||
               failureDetail.contains(QLatin1String("enospc"))) {
        CustomSnackBar::showError(
            this, QStringLiteral(
                      "فضای گوشی شما کافی نیست. لطفاً فایل‌های "
                      "اضافی را پاک کنید یا از فضای ابری "
                      "استفاده کنید."));
    } else {
        CustomSnackBar::showError(this, failure);
    }
    Q_EMIT operationFinished();
}

QCoro::Task<> CaseFilesScreen::_handleFileTap(int row, QPoint globalPosition) {
    if (row < 0 || row >= _model->rowCount())
        co_return;
    // Copied before the menu opens: the model may be reloaded while the user is choosing, and the
    // row could then mean another file.
    const FileRecordModel file = _model->file(row);
    // While something is selected a plain tap extends or reduces the selection instead of opening
    // the menu. Taking out the last file ends that mode.
    if (!_selectionOrder.isEmpty()) {
        _toggleSelection(file);
        co_return;
    }
    const ScreenGuard self(this);
    const QList<CaseFileMenuItem> items = {
        {QStringLiteral("file-open"), QStringLiteral("visibility"), QStringLiteral("نمایش"),
         file.title},
        {QStringLiteral("file-share"), QStringLiteral("share"),
         QStringLiteral("اشتراک‌گذاری"), QStringLiteral("ارسال فایل برای دیگران")},
        {QStringLiteral("file-delete"), QStringLiteral("delete"), QStringLiteral("حذف"),
         QStringLiteral("حذف فایل از پرونده"), true}};
    PopupMenu *menu = CaseFileMenu::create(this, items, 230, 290);
    menu->setObjectName(QStringLiteral("case-files-file-menu"));
    const QString choice = co_await menu->choose(globalPosition);
    if (!self)
        co_return;
    menu->deleteLater();
    if (choice == QLatin1String("file-open"))
        co_await _openFile(file);
    else if (choice == QLatin1String("file-share"))
        co_await _shareFile(file);
    else if (choice == QLatin1String("file-delete"))
        co_await _confirmDelete(file);
}

// Gets a local copy first, then takes one of three ways: a warning for executables, the built-in
// preview, or the desktop's application. Failures are thrown within the try block so that they
// share one log entry and one message with the download errors.
QCoro::Task<> CaseFilesScreen::_openFile(FileRecordModel file) {
    const ScreenGuard self(this);
    bool failed = false;
    try {
        const QString path = co_await _service.downloadCloud(_withCase(file));
        if (!self)
            co_return; // the screen went meanwhile: nothing is opened for it
        if (!QFileInfo::exists(path))
            throw StateError(QStringLiteral("فایل محلی روی گوشی پیدا نشد"));
        // Must stay ahead of the preview and of open(), so that a path recognised as executable
        // reaches neither. Declining the warning is a normal end and shows no error.
        if (SafeFileName::isExecutable(path)) {
            // Opening it would run it: the user may look at it in the file manager instead.
            qCDebug(lcApp) << "Case file not opened: its extension is executable";
            const bool show = co_await CaseFileDialogs::warnExecutable(this, file.title);
            if (!self)
                co_return;
            if (show && !FileOpener::instance().showInFolder(path))
                throw StateError(QStringLiteral("نمایش فایل در پوشه انجام نشد"));
            Q_EMIT operationFinished();
            co_return;
        }
        if (DocumentPreviewScreen::previews(path)) {
            // PDFs and pictures are shown here first; the preview offers the default
            // application itself.
            if (Navigator *navigator = Navigator::of(this)) {
                navigator->push(new DocumentPreviewScreen(path, file.title));
                Q_EMIT operationFinished();
                co_return;
            }
        }
        if (!FileOpener::instance().open(path))
            throw StateError(QStringLiteral(
                "برنامه‌ای برای باز کردن این فایل پیدا نشد"));
    } catch (const std::exception &error) {
        _logError(QStringLiteral("باز کردن فایل"), error);
        failed = true;
    }
    if (!self)
        co_return;
    // The user sees one general sentence; the precise reason is in the log only.
    if (failed)
        CustomSnackBar::showError(this, QStringLiteral("باز کردن فایل انجام نشد."));
    Q_EMIT operationFinished();
}

QCoro::Task<> CaseFilesScreen::_shareFile(FileRecordModel file) {
    const ScreenGuard self(this);
    bool failed = false;
    try {
        // _withCase comes first because the download is stored under the record's case.
        const QString path = co_await _service.downloadCloud(_withCase(file));
        if (!self)
            co_return; // the screen went meanwhile: nothing is shared for it
        if (!QFileInfo::exists(path))
            throw StateError(
                QStringLiteral("فایل برای اشتراک‌گذاری پیدا نشد"));
        if (!FileOpener::instance().share({path}, file.title))
            throw StateError(QStringLiteral("اشتراک‌گذاری در دسترس نیست"));
    } catch (const std::exception &error) {
        _logError(QStringLiteral("اشتراک‌گذاری فایل"), error);
        failed = true;
    }
    if (!self)
        co_return;
    if (failed)
        CustomSnackBar::showError(
            this, QStringLiteral("اشتراک‌گذاری فایل انجام نشد."));
    else
        CustomSnackBar::showMessage(this, sharedMessage(1));
    Q_EMIT operationFinished();
}

QString CaseFilesScreen::sharedMessage(int count) {
    // One file has a fixed sentence without a number; any other count is put in front of the
    // plural one. The ending about the clipboard is common to both.
    const QString shown =
        count == 1 ? QStringLiteral("فایل در پوشه‌اش نشان داده شد")
                   : PersianDigits::number(count) +
                         QStringLiteral(" فایل در پوشه‌شان نشان داده شد");
    return shown + QStringLiteral(" و در کلیپ‌بورد قرار گرفت.");
}

QCoro::Task<> CaseFilesScreen::_confirmDelete(FileRecordModel file) {
    const ScreenGuard self(this);
    const bool confirmed = co_await CaseFileDialogs::confirmDelete(this, file.title);
    if (!self || !confirmed)
        co_return;
    bool failed = false;
    try {
        // The model is not edited here. The tile disappears when the reload brings the new list.
        co_await _service.deleteFile(file);
    } catch (const std::exception &error) {
        _logError(QStringLiteral("حذف فایل"), error);
        failed = true;
    }
    if (!self)
        co_return;
    if (failed) {
        CustomSnackBar::showError(this,
                                  QStringLiteral("حذف فایل انجام نشد. لطفاً دوباره تلاش کنید."));
        Q_EMIT operationFinished();
        co_return;
    }
    // The id has to leave the selection too, or the title would go on counting a file that is
    // gone. On this path operationFinished comes from the reload, on the failed one from above.
    _removeFromSelection(file.id);
    _refreshFiles();
    CustomSnackBar::showSuccess(this, QStringLiteral("فایل حذف شد"));
}

QCoro::Task<> CaseFilesScreen::_shareSelectedFiles() {
    // Checked here as well as by disabling the buttons, so a second call during a running share or
    // deletion does nothing.
    if (_selectionOrder.isEmpty() || _sharing || _deleting)
        co_return;
    const ScreenGuard self(this);
    QList<FileRecordModel> records;
    // Copied in selection order before the first wait, so a change to the selection during the
    // downloads does not alter what is shared.
    for (const QString &id : _selectionOrder)
        records.append(_withCase(_selection.value(id)));
    _setSharing(true);
    bool failed = false;
    int shared = 0;
    try {
        QStringList paths;
        // Each file gets its own name in the case folder, so two files with the same
        // original name do not overwrite each other.
        QStringList names;
        for (const FileRecordModel &record : records) {
            // The names given so far are passed in, so each must be appended before the next
            // record is handled; two files with one original name would otherwise get the same
            // path.
            const QString name = FileStorageService::distinctLocalName(record, names);
            names.append(name);
            const QString path = co_await _service.downloadCloud(record, name);
            if (!self)
                co_return;
            // A file missing on disk is left out and the rest are still shared: 3 selected with 1
            // missing gives 2 paths, and the message says 2. Only an empty list is a failure. A
            // download that throws, however, ends the whole share.
            if (QFileInfo::exists(path))
                paths.append(path);
        }
        if (paths.isEmpty())
            throw StateError(QStringLiteral(
                "هیچ‌کدام از فایل‌های انتخاب‌شده پیدا نشد"));
        if (!FileOpener::instance().share(paths, QStringLiteral("فایل‌های پرونده ") +
                                                     _caseTitle))
            throw StateError(QStringLiteral("اشتراک‌گذاری در دسترس نیست"));
        shared = int(paths.size());
    } catch (const std::exception &error) {
        _logError(QStringLiteral("اشتراک‌گذاری فایل‌ها"), error);
        failed = true;
    }
    if (!self)
        co_return;
    if (failed)
        CustomSnackBar::showError(
            this, QStringLiteral("اشتراک‌گذاری فایل‌ها انجام نشد."));
    else
        CustomSnackBar::showMessage(this, sharedMessage(shared));
    // Reached after success and failure alike, and ahead of the signal, so a listener finds
    // isSharing() false. The selection is kept.
    _setSharing(false);
    Q_EMIT operationFinished();
}

QCoro::Task<> CaseFilesScreen::_deleteSelectedFiles() {
    if (_selectionOrder.isEmpty() || _sharing || _deleting)
        co_return;
    const ScreenGuard self(this);
    const bool confirmed =
        co_await CaseFileDialogs::confirmGroupDelete(this, int(_selectionOrder.size()));
    if (!self || !confirmed)
        co_return;
    // Set only after the user agreed, so cancelling leaves no flag to reset. From here on the
    // share, delete and upload buttons are disabled.
    _setDeleting(true);
    QList<FileRecordModel> records;
    for (const QString &id : _selectionOrder)
        records.append(_selection.value(id));
    int succeeded = 0;
    int failures = 0;
    for (const FileRecordModel &record : records) {
        // The try block is inside the loop so that one failed file does not stop the others. With
        // 3 files and the second failing, succeeded is 2 and failures is 1, which leads to the
        // mixed message below.
        try {
            co_await _service.deleteFile(record);
            ++succeeded;
        } catch (const std::exception &error) {
            _logError(QStringLiteral("حذف گروهی فایل"), error);
            ++failures;
        }
        // The files not reached yet stay: nobody is left to see the outcome.
        if (!self)
            co_return;
    }
    // Set directly and not through _setDeleting because _clearSelection updates the chrome right
    // after, showing both changes in one step.
    _deleting = false;
    // Files that could not be deleted lose their selection too; to try again the user selects them
    // from the reloaded list.
    _clearSelection();
    _refreshFiles();
    if (failures == 0)
        CustomSnackBar::showSuccess(this, PersianDigits::number(succeeded) +
                                              QStringLiteral(" فایل حذف شد"));
    else if (succeeded == 0)
        CustomSnackBar::showError(
            this, QStringLiteral(
                      "حذف فایل‌ها انجام نشد. لطفاً دوباره تلاش "
                      "کنید."));
    else
        CustomSnackBar::showError(
            this,
            PersianDigits::number(succeeded) +
                QStringLiteral(
                    " فایل حذف شد؛ حذف بعضی فایل‌ها انجام نشد."));
}

} // namespace kelvora
