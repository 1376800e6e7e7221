/*
 * Shows one PDF page or one picture from a local file, with controls for paging, zooming, opening
 * it elsewhere and saving a copy. The document is loaded once, at construction, and an unreadable
 * one shows a message in place of the page. Paging, zooming and fitting change the page index, the
 * scale or the fitted flag, then redraw the image and bring labels and buttons up to date, in that
 * order. The viewport's resize events, caught by an event filter, give the first drawing and keep
 * a fitted page in step with the view. Saving is a coroutine that may still be waiting when the
 * screen is gone.
 */
#include "screens/projects/document_preview_screen.h"

#include "configs/theme.h"
#include "platform/file_opener.h"
#include "platform/file_picker.h"
#include "utils/diagnostics.h"
#include "utils/file_copy.h"
#include "utils/persian_digits.h"
#include "widgets/general/app_fonts.h"
#include "widgets/general/card_surface.h"
#include "widgets/general/custom_app_bar.h"
#include "widgets/general/custom_snack_bar.h"
#include "widgets/general/screen_guard.h"
#include "widgets/general/state_view.h"
#include "widgets/general/themed.h"

#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>
#include <functional>

namespace kelvora {

namespace {

// Below this width the actions show their icons only (their names stay as tooltips).
constexpr int compactWidth = 720;
// 100 % is a PDF page at its printed size on a 96 dpi screen.
constexpr qreal pointsToPixels = 96.0 / 72.0;

// The drawn page on the program's background: centred across, from the top down, with a
// hairline and a soft shadow around the paper.
class PreviewCanvas : public QWidget {
public:
    // The callback runs from paintEvent, once for each image given to setPage, so it tells that
    // the page has really been painted and not just prepared.
    explicit PreviewCanvas(std::function<void()> onFirstPaint)
        : _onFirstPaint(std::move(onFirstPaint)) {
        setObjectName(QStringLiteral("preview-canvas"));
        setAttribute(Qt::WA_OpaquePaintEvent, false);
    }

    // Clearing _announced makes the next paint report again, even when the same page is only drawn
    // at a new scale. The canvas has to call adjustSize itself, because the scroll area is set not
    // to resize its widget.
    void setPage(QImage image, QSize logicalSize) {
        _image = std::move(image);
        _logicalSize = logicalSize;
        _announced = false;
        updateGeometry();
        adjustSize();
        update();
    }
    // Empty while there is no image; the screen's resize handling takes that as a sign that a page
    // still has to be drawn.
    QSize logicalSize() const { return _image.isNull() ? QSize() : _logicalSize; }

    // The margin counts on both sides, so with a margin of 10 a 600 by 800 page would ask for 620
    // by 820.
    QSize sizeHint() const override {
        const int margin = DocumentPreviewScreen::pageMargin;
        return _logicalSize + QSize(2 * margin, 2 * margin);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        if (_image.isNull())
            return;
        QPainter painter(this);
        const ColorScheme &colors = CurrentTheme::get().colors;
        const int margin = DocumentPreviewScreen::pageMargin;
        // Centred across by the canvas's real width, which may differ from the size hint;
        // downwards it starts at the margin.
        const QRect paper((width() - _logicalSize.width()) / 2, margin, _logicalSize.width(),
                          _logicalSize.height());
        QColor shadow = colors.shadow;
        shadow.setAlphaF(0.18);
        // The paper is painted over this, so what stays visible of the shadow is one pixel at each
        // side and three below: two from the shift and one from the growth.
        painter.fillRect(paper.translated(0, 2).adjusted(-1, 0, 1, 1), shadow);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(paper, _image);
        painter.setPen(colors.outlineVariant);
        // The rectangle is one pixel larger to the left and top, which puts the line just outside
        // the paper. For paper covering x 20 to 119, the lines fall on 19 and 120 and hide nothing
        // of the page.
        painter.drawRect(paper.adjusted(-1, -1, 0, 0));
        // The painter is closed before the callback, so whatever listens to it does not run in the
        // middle of painting.
        painter.end();
        if (!_announced) {
            // Set before the call, so that a repaint caused by the listener does not announce the
            // same image twice.
            _announced = true;
            _onFirstPaint();
        }
    }

private:
    std::function<void()> _onFirstPaint;
    QImage _image;
    // The size on screen in logical pixels; the image itself may hold more pixels on a
    // high-density display, and is scaled into this size when painted.
    QSize _logicalSize;
    bool _announced = false;
};

// Made without a parent; the layout it is added to gives it one. The label also serves as tooltip
// and accessible name, so the button stays understandable when only its icon is shown.
QToolButton *toolButton(const QString &key, const QString &icon, const QString &label) {
    auto *button = new QToolButton;
    button->setObjectName(key);
    button->setText(label);
    button->setToolTip(label);
    button->setAccessibleName(label);
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoRaise(true);
    button->setFont(AppFonts::vazir(13, QFont::Medium));
    button->setMinimumHeight(40);
    button->setIconSize(QSize(22, 22));
    Themed::setIcon(button, icon, IconVariant::filled, &ColorScheme::primary, 22);
    return button;
}

QLabel *figureLabel(const QString &key) {
    auto *label = new QLabel;
    label->setObjectName(key);
    label->setTextFormat(Qt::PlainText);
    label->setFont(AppFonts::vazir(13, QFont::Medium));
    label->setAlignment(Qt::AlignCenter);
    Themed::setTextColor(label, &ColorScheme::onSurface);
    return label;
}

} // namespace

// Members are initialised in the order the class declares them, so _path must be declared before
// _document and _title before _appBar, as those read the members and not the moved-from
// parameters.
DocumentPreviewScreen::DocumentPreviewScreen(QString path, QString title, QWidget *parent)
    : Page(nullptr, parent), _path(std::move(path)), _title(std::move(title)),
      _document(PreviewDocument::load(_path)), _appBar(new CustomAppBar(_title)),
      _states(new StateView), _scroll(new QScrollArea), _canvas(nullptr),
      _pageLabel(figureLabel(QStringLiteral("preview-page-label"))),
      _zoomLabel(figureLabel(QStringLiteral("preview-zoom-label"))),
      _previousButton(toolButton(QStringLiteral("preview-previous-page"),
                                 QStringLiteral("expand_less"), QStringLiteral("صفحهٔ قبل"))),
      _nextButton(toolButton(QStringLiteral("preview-next-page"), QStringLiteral("expand_more"),
                             QStringLiteral("صفحهٔ بعد"))),
      _zoomOutButton(toolButton(QStringLiteral("preview-zoom-out"), QStringLiteral("zoom_out"),
                                QStringLiteral("کوچک‌نمایی"))),
      _zoomInButton(toolButton(QStringLiteral("preview-zoom-in"), QStringLiteral("zoom_in"),
                               QStringLiteral("بزرگ‌نمایی"))),
      _fitButton(toolButton(QStringLiteral("preview-fit"), QStringLiteral("fit_screen"),
                            QStringLiteral("اندازهٔ صفحه"))),
      _openButton(
          toolButton(QStringLiteral("preview-open-external"), QStringLiteral("open_in_new"),
                     QStringLiteral("باز کردن با برنامهٔ پیش‌فرض"))),
      _saveButton(toolButton(QStringLiteral("preview-save"), QStringLiteral("save_alt"),
                             QStringLiteral("ذخیره در..."))),
      _pageGroup(new QWidget), _zoomGroup(new QWidget) {
    setObjectName(QStringLiteral("document-preview-screen"));
    if (!_document.isReadable())
        qCDebug(lcApp) << "Document preview: the file could not be shown, reason"
                       << int(_document.failure());

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _appBar->setObjectName(QStringLiteral("preview-app-bar"));
    column->addWidget(_appBar);

    // The tool row: the page and zoom controls at the start, the two ways out at the end.
    auto *tools = new CardSurface({.fill = &ColorScheme::surfaceContainerLowest, .radius = 12});
    tools->setObjectName(QStringLiteral("preview-tools"));
    auto *row = new QHBoxLayout(tools);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(4);
    auto *pageRow = new QHBoxLayout(_pageGroup);
    pageRow->setContentsMargins(0, 0, 0, 0);
    pageRow->setSpacing(2);
    pageRow->addWidget(_previousButton);
    pageRow->addWidget(_pageLabel);
    pageRow->addWidget(_nextButton);
    row->addWidget(_pageGroup);
    auto *zoomRow = new QHBoxLayout(_zoomGroup);
    zoomRow->setContentsMargins(0, 0, 0, 0);
    zoomRow->setSpacing(2);
    zoomRow->addWidget(_zoomOutButton);
    zoomRow->addWidget(_zoomLabel);
    zoomRow->addWidget(_zoomInButton);
    zoomRow->addWidget(_fitButton);
    row->addWidget(_zoomGroup);
    row->addStretch(1);
    row->addWidget(_openButton);
    row->addWidget(_saveButton);
    auto *toolsHolder = new QWidget;
    auto *toolsMargins = new QVBoxLayout(toolsHolder);
    toolsMargins->setContentsMargins(16, 4, 16, 8);
    toolsMargins->addWidget(tools);
    column->addWidget(toolsHolder);

    _states->addMessage(QStringLiteral("preview-error"),
                        {.text = PreviewDocument::failureMessage(_document.failure()),
                         .icon = _document.kind() == DocumentKind::image
                                     ? QStringLiteral("broken_image")
                                     : QStringLiteral("report_gmailerrorred")});
    auto *canvas = new PreviewCanvas([this] { Q_EMIT pageShown(_page); });
    // Must be set before the event filter goes in, since the filter's resize branch reads the
    // canvas.
    _canvas = canvas;
    _scroll->setObjectName(QStringLiteral("preview-scroll"));
    _scroll->setFrameShape(QFrame::NoFrame);
    // The canvas keeps the size it gives itself, so a page larger than the view can be scrolled.
    _scroll->setWidgetResizable(false);
    _scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    _scroll->setFocusPolicy(Qt::StrongFocus);
    _scroll->setWidget(canvas);
    _scroll->viewport()->setAutoFillBackground(false);
    // The viewport, not the scroll area, gets the wheel events and has the size that a page is
    // fitted to, so it is the one to watch.
    _scroll->viewport()->installEventFilter(this);
    const int content = _states->addContent(_scroll);
    // The error message was added first and so stands at index 0; adding it after the content
    // would break this choice.
    _states->setCurrentIndex(_document.isReadable() ? content : 0);
    column->addWidget(_states, 1);

    connect(_previousButton, &QToolButton::clicked, this, [this] { previousPage(); });
    connect(_nextButton, &QToolButton::clicked, this, [this] { nextPage(); });
    connect(_zoomInButton, &QToolButton::clicked, this, [this] { zoomIn(); });
    connect(_zoomOutButton, &QToolButton::clicked, this, [this] { zoomOut(); });
    connect(_fitButton, &QToolButton::clicked, this, [this] { fit(); });
    connect(_openButton, &QToolButton::clicked, this, [this] { _openExternally(); });
    connect(_saveButton, &QToolButton::clicked, this, [this] { _saveCopy(); });

    const auto shortcut = [this](const QKeySequence &keys, void (DocumentPreviewScreen::*run)()) {
        auto *action = new QShortcut(keys, this);
        // The keys work only while the focus is on this screen or something inside it, so other
        // widgets of the same window keep their own use of them.
        action->setContext(Qt::WidgetWithChildrenShortcut);
        connect(action, &QShortcut::activated, this, run);
    };
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Equal), &DocumentPreviewScreen::zoomIn);
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Plus), &DocumentPreviewScreen::zoomIn);
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus), &DocumentPreviewScreen::zoomOut);
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_0), &DocumentPreviewScreen::fit);
    shortcut(QKeySequence(Qt::Key_PageDown), &DocumentPreviewScreen::nextPage);
    shortcut(QKeySequence(Qt::Key_PageUp), &DocumentPreviewScreen::previousPage);

    // A repaint is enough here, because the canvas reads the colours each time it paints; the page
    // image does not depend on them.
    connect(&CurrentTheme::instance(), &CurrentTheme::changed, this, [this] {
        _scroll->viewport()->update();
        _canvas->update();
    });
    Themed::follow(_scroll->viewport(), [this] {
        QPalette palette = _scroll->viewport()->palette();
        palette.setColor(QPalette::Window, CurrentTheme::get().colors.surfaceContainer);
        _scroll->viewport()->setPalette(palette);
        _scroll->viewport()->setAutoFillBackground(true);
    });

    setContent(body);
    // Focus given to the screen goes to the scroll area, which lets its scrolling keys work and
    // keeps the shortcuts above active.
    setFocusProxy(_scroll);
    _updateChrome();
}

DocumentPreviewScreen::~DocumentPreviewScreen() = default;

bool DocumentPreviewScreen::previews(const QString &path) {
    return DocumentKinds::ofFile(path) != DocumentKind::other;
}

// The page's size at scale 1: points for a PDF, the image's own pixels for a picture. A scale
// therefore means logical pixels per point or per image pixel. Empty when there is nothing to
// draw.
QSizeF DocumentPreviewScreen::_pageUnits() const {
    if (!_document.isReadable())
        return {};
    if (PdfPages *pdf = _document.pdf())
        return pdf->pagePointSize(_page);
    return QSizeF(_document.image().size());
}

// A PDF page is fitted to the width only, and its lower part is reached by scrolling. A picture is
// fitted both ways: 1600 by 1200 in a free space of 800 by 300 gives 0.5 across and 0.25 down, so
// 0.25 is used, if the limits allow it.
qreal DocumentPreviewScreen::_fittedScale() const {
    const QSizeF units = _pageUnits();
    if (units.isEmpty())
        return 1;
    const QSize view = _scroll->viewport()->size();
    // A view narrower than its two margins would give a zero or negative scale; the minimum of 1
    // prevents that.
    const qreal across = qMax(1, view.width() - 2 * pageMargin) / units.width();
    if (_document.pdf())
        return std::clamp(across, minScale, _largestScale());
    // A picture fits inside the view and is never blown up past its own size.
    const qreal down = qMax(1, view.height() - 2 * pageMargin) / units.height();
    return std::clamp(std::min({across, down, qreal(1)}), minScale, _largestScale());
}

// While fitted, the scale is worked out from the current view at each call and _scale is not used,
// so callers should ask here and not read _scale.
qreal DocumentPreviewScreen::scale() const {
    return _fitted ? _fittedScale() : _scale;
}

QSize DocumentPreviewScreen::shownPageSize() const {
    return static_cast<PreviewCanvas *>(_canvas)->logicalSize();
}

QString DocumentPreviewScreen::pageText() const {
    return QStringLiteral("صفحه ") + PersianDigits::number(_page + 1) + QStringLiteral(" از ") +
           PersianDigits::number(pageCount());
}

// Takes an index from 0 and moves one outside the range to the nearest end: with 5 pages, asking
// for 9 shows index 4. Asking for the page already shown does nothing, so the scroll position
// stays.
void DocumentPreviewScreen::showPage(int page) {
    if (!_document.isReadable())
        return;
    page = std::clamp(page, 0, pageCount() - 1);
    if (page == _page)
        return;
    _page = page;
    _render();
    // A new page starts at its top instead of at the offset the last one was scrolled to.
    _scroll->verticalScrollBar()->setValue(0);
    _updateChrome();
}

// Steps from the scale on screen, so the first zoom after a fit goes on from the fitted size
// without a jump.
void DocumentPreviewScreen::zoomIn() {
    _setScale(scale() * zoomStep);
}

void DocumentPreviewScreen::zoomOut() {
    _setScale(scale() / zoomStep);
}

void DocumentPreviewScreen::fit() {
    if (_fitted)
        return;
    _fitted = true;
    _render();
    _updateChrome();
}

qreal DocumentPreviewScreen::_largestScale() const {
    // The page is never drawn larger than maxRenderSide device pixels on its longer side.
    const QSizeF units = _pageUnits();
    if (units.isEmpty())
        return maxScale;
    // The side in device pixels at scale 1: a page 842 points long on a display of ratio 2 gives
    // 1684, so the limit becomes maxRenderSide / 1684 if that is below maxScale.
    const qreal side = std::max(units.width(), units.height()) * devicePixelRatioF();
    // Never below minScale, because std::clamp in the callers needs its lower bound not to exceed
    // the upper one.
    return std::max(minScale, std::min(maxScale, maxRenderSide / side));
}

void DocumentPreviewScreen::_setScale(qreal scale) {
    if (!_document.isReadable())
        return;
    _scale = std::clamp(scale, minScale, _largestScale());
    // Has to come before _render, which asks scale() and would otherwise still get the fitted
    // value. From here on, resizing the view leaves the scale alone until fit() is called.
    _fitted = false;
    _render();
    _updateChrome();
}

// Draws the current page at the current scale and hands it to the canvas. A PDF page of 600 by 800
// points at scale 1.5 and ratio 2 gets a logical size of 900 by 1200 and is rendered at 1800 by
// 2400 pixels.
void DocumentPreviewScreen::_render() {
    auto *canvas = static_cast<PreviewCanvas *>(_canvas);
    const QSizeF units = _pageUnits();
    // A view without width cannot be fitted to; the canvas is emptied, and the next viewport
    // resize tries again because the shown size is empty.
    if (units.isEmpty() || _scroll->viewport()->width() <= 0) {
        canvas->setPage({}, {});
        return;
    }
    const qreal shown = scale();
    const QSize logical(qMax(1, qRound(units.width() * shown)),
                        qMax(1, qRound(units.height() * shown)));
    const qreal ratio = devicePixelRatioF();
    QSize pixels(qRound(logical.width() * ratio), qRound(logical.height() * ratio));
    // Still needed beside _largestScale, since for a very large page that returns minScale even
    // where this exceeds the side limit. The canvas stretches the smaller image to the logical
    // size.
    pixels = pixels.boundedTo(QSize(maxRenderSide, maxRenderSide));
    QImage image;
    if (PdfPages *pdf = _document.pdf())
        image = pdf->render(_page, pixels);
    else
        image = _document.image().scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (image.isNull()) {
        qCDebug(lcApp) << "Document preview: page" << _page << "could not be drawn";
        return;
    }
    image.setDevicePixelRatio(ratio);
    canvas->setPage(std::move(image), logical);
}

// Resize events are acted on and still passed on. A wheel turn with Ctrl is consumed, so the page
// does not scroll while it zooms; without Ctrl it scrolls as usual.
bool DocumentPreviewScreen::eventFilter(QObject *watched, QEvent *event) {
    if (watched == _scroll->viewport()) {
        if (event->type() == QEvent::Resize) {
            // A fitted page follows the view; a zoomed one keeps its size.
            if (_fitted || shownPageSize().isEmpty())
                _render();
            _updateChrome();
        } else if (event->type() == QEvent::Wheel) {
            auto *wheel = static_cast<QWheelEvent *>(event);
            if (wheel->modifiers() & Qt::ControlModifier) {
                if (wheel->angleDelta().y() > 0)
                    zoomIn();
                else if (wheel->angleDelta().y() < 0)
                    zoomOut();
                return true;
            }
        }
    }
    return Page::eventFilter(watched, event);
}

void DocumentPreviewScreen::resizeEvent(QResizeEvent *event) {
    Page::resizeEvent(event);
    _updateButtonStyles();
}

void DocumentPreviewScreen::_updateButtonStyles() {
    const Qt::ToolButtonStyle style =
        width() < compactWidth ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon;
    _openButton->setToolButtonStyle(style);
    _saveButton->setToolButtonStyle(style);
}

// Derives every label and button state from the page, scale, fitted and saving state, so it has to
// be called after any of these changes.
void DocumentPreviewScreen::_updateChrome() {
    const bool readable = _document.isReadable();
    const bool paged = readable && _document.pdf();
    _pageGroup->setVisible(paged);
    _zoomGroup->setVisible(readable);
    _pageLabel->setText(pageText());
    _canvas->setAccessibleName(paged ? pageText() : _title);
    _previousButton->setEnabled(paged && _page > 0);
    _nextButton->setEnabled(paged && _page + 1 < pageCount());
    const qreal shown = scale();
    // A PDF at scale 2 reads 150 percent, as 2 / (96 / 72) is 1.5; a picture at scale 0.5 reads
    // 50.
    const qreal percent = shown * 100 / (_document.pdf() ? pointsToPixels : 1);
    _zoomLabel->setText(PersianDigits::number(qRound(percent)) + QStringLiteral("٪"));
    // The small tolerance keeps a rounding difference from leaving a button enabled when the scale
    // is already at its limit.
    _zoomInButton->setEnabled(readable && shown < _largestScale() - 1e-9);
    _zoomOutButton->setEnabled(readable && shown > minScale + 1e-9);
    _fitButton->setEnabled(readable && !_fitted);
    // Not tied to readable: a file that cannot be shown here can still be saved, or opened in
    // another program.
    _saveButton->setEnabled(!_saving);
    _updateButtonStyles();
}

void DocumentPreviewScreen::_openExternally() {
    if (!FileOpener::instance().open(_path)) {
        qCDebug(lcApp) << "Document preview: the default application did not open the file";
        CustomSnackBar::showError(
            this,
            QStringLiteral(
                "برنامه‌ای برای باز کردن این فایل پیدا نشد."));
    }
    // Sent whether or not the file was opened, so it means the attempt is over and not that it
    // succeeded.
    Q_EMIT operationFinished();
}

// Asks for a place and copies the file there. A second call during a save returns at once and
// sends no signal. An absent or empty target ends quietly, without a message, unless choosing
// itself failed.
QCoro::Task<> DocumentPreviewScreen::_saveCopy() {
    if (_saving)
        co_return;
    const ScreenGuard self(this);
    _saving = true;
    _updateChrome();
    const QFileInfo source(_path);
    const QString suggested = source.fileName();
    QStringList extensions;
    // The last suffix in lower case: "Contract.PDF" gives "pdf". A name without a suffix leaves
    // the list empty.
    if (!source.suffix().isEmpty())
        extensions.append(source.suffix().toLower());
    std::optional<QString> target;
    bool failed = false;
    try {
        target = co_await FilePicker::instance().pickSaveFile(suggested, extensions,
                                                              QStringLiteral("فایل"));
    } catch (const std::exception &error) {
        qCDebug(lcApp) << "Document preview: choosing where to save failed:" << error.what();
        failed = true;
    }
    // The screen may have been destroyed while the picker was open, so this check must come before
    // any use of a member. Nothing after it suspends the coroutine again.
    if (!self)
        co_return;
    if (target && !target->isEmpty()) {
        QString reason;
        if (FileCopy::copyWhole(_path, *target, &reason)) {
            CustomSnackBar::showSuccess(this, QStringLiteral("فایل ذخیره شد"));
        } else {
            qCDebug(lcApp).noquote() << "Document preview: saving a copy failed: " + reason;
            failed = true;
        }
    }
    if (failed)
        CustomSnackBar::showError(
            this, QStringLiteral("ذخیرهٔ فایل انجام نشد. جای دیگری را انتخاب کنید یا "
                                 "دسترسی پوشه را بررسی کنید."));
    // Cleared before _updateChrome, which reads it to enable the save button, and before the
    // signal, so a listener finds the screen ready for another save.
    _saving = false;
    _updateChrome();
    Q_EMIT operationFinished();
}

} // namespace kelvora
