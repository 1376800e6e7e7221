/*
 * Turns an export request into a Word file, a PDF file or a print job. The buttons call `exportAs`
 * or `print`, and both go through `_run`, which allows one job at a time and shows the busy state
 * around it. The work itself is in the static `exportFile` and `printDocument`, which take any
 * widget as context and report failures themselves. Each builds the document first, then waits for
 * a dialog, and checks its `ScreenGuard` after waiting before it touches the widget again.
 */
#include "widgets/document_export_bar.h"

#include "configs/theme.h"
#include "platform/file_picker.h"
#include "utils/api_errors.h"
#include "utils/diagnostics.h"
#include "utils/document_typeface.h"
#include "utils/docx_writer.h"
#include "utils/export_file_name.h"
#include "utils/off_thread.h"
#include "utils/paged_document_layout.h"
#include "widgets/general/app_fonts.h"
#include "widgets/general/custom_snack_bar.h"
#include "widgets/general/progress_spinner.h"
#include "widgets/general/screen_guard.h"
#include "widgets/general/themed.h"

#include <QApplication>
#include <QCoroFuture>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPromise>
#include <QResizeEvent>
#include <QToolButton>

#include <memory>

namespace kelvora {

namespace {

// One factory shared by the whole process, empty until `setFileDeviceFactory` sets it. Being a
// local static, it is created on first use.
ExportFileWriter::DeviceFactory &deviceFactory() {
    static ExportFileWriter::DeviceFactory factory;
    return factory;
}

QString kindOf(const ExportRequest &request) {
    return request.isBrief ? ExportDocumentParser::briefTitle : ExportDocumentParser::answerTitle;
}

// The document of `request`, or the refusal shown as a toast.
std::optional<ExportDocument> documentOf(QWidget *context, const ExportRequest &request) {
    try {
        // `build` refuses a request by throwing. An empty result from this helper means the toast
        // has already been shown, so callers just return.
        return ExportDocumentParser::build(request, QDate::currentDate());
    } catch (const std::exception &error) {
        qCDebug(lcApp).noquote() << "Document export refused: " + errorText(error);
        CustomSnackBar::showFailure(context, error, DocumentExportBar::failedText);
        return std::nullopt;
    }
}

} // namespace

DocumentExportBar::DocumentExportBar(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("document-export-bar"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    _word = _button(QStringLiteral("export-word"), wordLabel, QStringLiteral("description"));
    _pdf = _button(QStringLiteral("export-pdf"), pdfLabel, QStringLiteral("picture_as_pdf"));
    _print = _button(QStringLiteral("export-print"), printLabel, QStringLiteral("print"));
    // Replaces the plain label that `_button` set as the tooltip.
    _print->setToolTip(printLabel + QStringLiteral(" (Ctrl+P)"));
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without an
    // owner, so the click handler returns while the export continues.
    connect(_word, &QToolButton::clicked, this, [this] { exportAs(Format::word); });
    connect(_pdf, &QToolButton::clicked, this, [this] { exportAs(Format::pdf); });
    connect(_print, &QToolButton::clicked, this, [this] { print(); });
    row->addWidget(_word);
    row->addWidget(_pdf);
    row->addWidget(_print);
    _spinner = new ProgressSpinner(this);
    _spinner->setObjectName(QStringLiteral("export-busy"));
    _spinner->setFixedSize(20, 20);
    _spinner->hide();
    row->addWidget(_spinner);
    _busyLabel = new QLabel(busyText, this);
    _busyLabel->setTextFormat(Qt::PlainText);
    _busyLabel->setFont(AppFonts::vazir(12));
    Themed::setTextColor(_busyLabel, &ColorScheme::onSurfaceVariant);
    _busyLabel->hide();
    row->addWidget(_busyLabel);
    row->addStretch(1);
    // No request is set yet, so the buttons start disabled.
    _updateEnabled();
}

QToolButton *DocumentExportBar::_button(const QString &objectName, const QString &label,
                                        const QString &icon) {
    auto *button = new QToolButton(this);
    button->setObjectName(objectName);
    button->setText(label);
    button->setAccessibleName(label);
    // The tooltip repeats the label because compact mode hides the button's text.
    button->setToolTip(label);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setFont(AppFonts::vazir(13, 500));
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(36);
    Themed::setIcon(button, icon, IconVariant::round, &ColorScheme::primary, 18);
    Themed::setStyleSheet(button, [](const Theme &theme) {
        const ColorScheme &c = theme.colors;
        QColor hover = c.primary;
        hover.setAlphaF(0.08);
        QColor outline = c.outline;
        outline.setAlphaF(0.5);
        QColor disabled = c.onSurface;
        disabled.setAlphaF(0.38);
        // The translucent colours are written as `HexArgb`, since the plain `name()` leaves out
        // the alpha and would make the hover fill and outline solid.
        return QStringLiteral("QToolButton { color: %1; background: transparent; border: 1px solid "
                              "%2; border-radius: 10px; padding: 4px 12px; }"
                              "QToolButton:hover { background: %3; }"
                              "QToolButton:disabled { color: %4; }")
            .arg(c.primary.name(), outline.name(QColor::HexArgb), hover.name(QColor::HexArgb),
                 disabled.name(QColor::HexArgb));
    });
    return button;
}

QSize DocumentExportBar::minimumSizeHint() const {
    // Icons alone, so that the bar never widens a narrow page.
    return QSize(3 * 44 + 2 * 8, 36);
}

void DocumentExportBar::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // The labelled width is measured once, while the texts are still shown; a negative value means
    // not yet. Measuring in compact mode would add up icon-only buttons, and the bar would switch
    // back too early.
    if (_labelledWidth < 0 && !_compact) {
        _labelledWidth = 2 * 8;
        for (QToolButton *button : {_word, _pdf, _print})
            _labelledWidth += button->sizeHint().width();
    }
    // With size hints of 110, 100 and 90 the labelled width is 316: a bar 315 wide turns compact,
    // and one 316 wide keeps its labels.
    _setCompact(_labelledWidth > 0 && event->size().width() < _labelledWidth);
}

void DocumentExportBar::_setCompact(bool compact) {
    if (compact == _compact)
        return;
    _compact = compact;
    for (QToolButton *button : {_word, _pdf, _print}) {
        button->setToolButtonStyle(compact ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    }
    // Compact mode drops the busy text as well, leaving the spinner alone to show that a job is
    // running.
    _busyLabel->setVisible(_busy && !compact);
}

// An empty request disables the buttons. A job already running is not affected, because it was
// given its own copy of the request.
void DocumentExportBar::setRequest(std::optional<ExportRequest> request) {
    _request = std::move(request);
    _updateEnabled();
}

void DocumentExportBar::_updateEnabled() {
    const bool enabled = _request.has_value() && !_busy;
    for (QToolButton *button : {_word, _pdf, _print})
        button->setEnabled(enabled);
}

// The one place where the busy flag changes, so that the spinner, the text and the buttons stay in
// step with it.
void DocumentExportBar::_setBusy(bool busy) {
    _busy = busy;
    _spinner->setVisible(busy);
    _busyLabel->setVisible(busy && !_compact);
    _updateEnabled();
}

QCoro::Task<> DocumentExportBar::exportAs(Format format) {
    co_await _run(format);
}

QCoro::Task<> DocumentExportBar::print() {
    co_await _run(std::nullopt);
}

// Runs one job; an empty `format` means printing.
QCoro::Task<> DocumentExportBar::_run(std::optional<Format> format) {
    // The flag is tested and set with no wait in between, so a second call made during a job finds
    // it set and returns without effect.
    if (_busy)
        co_return;
    // The buttons are disabled without a request, so this message answers direct calls to
    // `exportAs` or `print`.
    if (!_request) {
        CustomSnackBar::showError(this, ExportDocumentParser::emptyText);
        co_return;
    }
    const ScreenGuard self(this);
    _setBusy(true);
    if (format)
        co_await exportFile(this, *_request, *format);
    else
        co_await printDocument(this, *_request);
    // The bar may have been destroyed during the wait, and then even clearing the busy flag would
    // touch freed memory.
    if (!self)
        co_return;
    _setBusy(false);
}

QString DocumentExportBar::documentFamily() {
    return DocumentTypeface::registerFaces(
        {QStringLiteral(":/fonts/vazirmatn/Vazirmatn-Regular.ttf"),
         QStringLiteral(":/fonts/vazirmatn/Vazirmatn-Medium.ttf"),
         QStringLiteral(":/fonts/vazirmatn/Vazirmatn-Bold.ttf")},
        AppFonts::vazirmatnFamily());
}

QString DocumentExportBar::extensionOf(Format format) {
    return format == Format::word ? QStringLiteral("docx") : QStringLiteral("pdf");
}

// Affects exports that start writing later; one already handed to the pool thread holds its own
// copy of the factory.
void DocumentExportBar::setFileDeviceFactory(ExportFileWriter::DeviceFactory factory) {
    deviceFactory() = std::move(factory);
}

// Returns true only once the file is written; a refusal, a cancelled dialog or an error gives
// false. The request is taken by value because the coroutine outlives the caller's statement.
QCoro::Task<bool> DocumentExportBar::exportFile(QWidget *context, ExportRequest request,
                                                Format format) {
    const ScreenGuard self(context);
    // Built before the dialog opens, so that a request that cannot be exported is refused before
    // the user picks a file.
    std::optional<ExportDocument> document = documentOf(context, request);
    if (!document)
        co_return false;
    const QString extension = extensionOf(format);
    const QString suggested = ExportFileName::suggest(request.caseTitle, kindOf(request),
                                                      QDate::currentDate(), extension);
    // Named, not temporaries in the awaited call: GCC 12 mishandles those in coroutines.
    const QStringList extensions{extension};
    const QString label =
        format == Format::word ? QStringLiteral("سند Word") : QStringLiteral("سند PDF");
    std::optional<QString> path;
    try {
        path = co_await FilePicker::instance().pickSaveFile(suggested, extensions, label);
    } catch (const std::exception &error) {
        qCDebug(lcApp).noquote() << "Save dialog failed: " + errorText(error);
        if (self)
            CustomSnackBar::showError(context, failedText);
        co_return false;
    }
    // An empty path means the dialog was cancelled, which ends the export without a message.
    if (!self || !path)
        co_return false;

    // The fonts are registered here, on the interface thread; the pages are laid out and the
    // file written on a pool thread (a long brief takes seconds).
    const QString family = documentFamily();
    // The work owns all it uses: the document is moved in, and the path, family and factory are
    // copied. It holds no widget, so it can finish after the page is gone; `document` must not be
    // used below this point.
    auto work = [document = std::move(*document), family, format, target = *path,
                 factory = deviceFactory()] {
        // The whole file is made in memory first, so an error while laying it out is thrown before
        // the target is opened for writing.
        const QByteArray bytes = format == Format::word
                                     ? DocxWriter::write(document)
                                     : PdfDocumentWriter::write(document, family);
        ExportFileWriter(factory).write(target, bytes);
        return bytes.size();
    };
    try {
        co_await OffThread::run(std::move(work));
    } catch (const std::exception &error) {
        qCDebug(lcApp).noquote() << "Document export failed: " + errorText(error);
        if (self)
            CustomSnackBar::showFailure(context, error, failedText);
        co_return false;
    }
    // If the context went away during the writing, the file still exists: the toast is skipped but
    // the result stays true.
    if (self)
        CustomSnackBar::showSuccess(context, savedText);
    co_return true;
}

// Unlike `exportFile`, this paints the pages in the coroutine itself rather than handing them to
// `OffThread`. It returns true when painting ended without an exception, which says nothing about
// the paper coming out.
QCoro::Task<bool> DocumentExportBar::printDocument(QWidget *context, ExportRequest request) {
    const ScreenGuard self(context);
    std::optional<ExportDocument> document = documentOf(context, request);
    if (!document)
        co_return false;
    // The dialog gets only the bare pointer, so this frame keeps the printer alive through the
    // wait and then paints with the settings chosen in the dialog.
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(ExportFileName::suggest(request.caseTitle, kindOf(request),
                                                QDate::currentDate(), QStringLiteral("pdf")));
    // Set before the dialog is made, so that it opens with the document's page settings.
    PagedDocumentLayout::preparePage(*printer);
    // Without a context, the active window becomes the parent.
    QPointer<QPrintDialog> dialog =
        new QPrintDialog(printer.get(), context ? context->window() : QApplication::activeWindow());
    dialog->setObjectName(QStringLiteral("print-dialog"));
    // The dialog deletes itself after closing, so nothing below the wait may use it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog's answer through a future: awaiting the signal itself never resumed after
    // the print dialog closed.
    auto answer = std::make_shared<QPromise<int>>();
    QFuture<int> closed = answer->future();
    answer->start();
    // Runs up to twice for one dialog, and only the first call counts. Accepting sends `Accepted`
    // through `finished`; the deletion that follows sends `Rejected` through `destroyed` and is
    // ignored. The lambda holds the promise by value, so it stays valid for as long as the
    // connections do.
    auto settle = [answer](int result) {
        if (answer->future().isFinished())
            return;
        answer->addResult(result);
        answer->finish();
    };
    QObject::connect(dialog, &QDialog::finished, dialog, settle);
    // A window closed under the dialog takes it along unanswered.
    QObject::connect(dialog, &QObject::destroyed, [settle] { settle(QDialog::Rejected); });
    // `open` returns at once and the answer comes through the future, so no nested event loop runs
    // here as it would with `exec`.
    dialog->open();
    const int code = co_await closed;
    // A lost context is treated like a cancelled dialog: nothing is printed and no message is
    // shown.
    if (!self || code != QDialog::Accepted)
        co_return false;
    try {
        // The margins again: the dialog may have changed the paper, never the layout.
        PagedDocumentLayout::preparePage(*printer, true);
        PagedDocumentLayout::paint(*printer, *document, documentFamily());
    } catch (const std::exception &error) {
        qCDebug(lcApp).noquote() << "Printing failed: " + errorText(error);
        // The context can be used without another check, as nothing has been awaited since the
        // guard was tested.
        CustomSnackBar::showFailure(context, error, printFailedText);
        co_return false;
    }
    co_return true;
}

} // namespace kelvora
