#pragma once

#include "kelvora_export.h"

#include "utils/export_document.h"
#include "utils/export_file_writer.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>
#include <optional>

class QLabel;
class QToolButton;

namespace kelvora {

class ProgressSpinner;

// The row of "خروجی Word", "خروجی PDF" and "چاپ" under an answer or a brief, with a busy state
// while a file is being made. The flows are static as well, for menus that export a record
// without showing it.
class KELVORA_APP_EXPORT DocumentExportBar : public QWidget {
    Q_OBJECT
public:
    enum class Format { word, pdf };

    explicit DocumentExportBar(QWidget *parent = nullptr);

    // What the buttons export; none disables them.
    void setRequest(std::optional<ExportRequest> request);
    bool isBusy() const { return _busy; }
    // Narrower than the labelled buttons need, the buttons show their icons alone (the label
    // stays their tooltip and accessible name).
    bool isCompact() const { return _compact; }
    QSize minimumSizeHint() const override;

    // The buttons' actions, as a press runs them (Ctrl+P runs print()).
    QCoro::Task<> exportAs(Format format);
    QCoro::Task<> print();

    // Builds the document, asks where it goes and writes it off the interface thread; toasts
    // say how it went. True when the file was written. An answer without text is refused.
    static QCoro::Task<bool> exportFile(QWidget *context, ExportRequest request, Format format);
    // The print dialog, then the same pages as the PDF on the printer chosen.
    static QCoro::Task<bool> printDocument(QWidget *context, ExportRequest request);

    // How the temporary file of an export is written (tests give a device that fails as a full
    // disk does); none restores plain files.
    static void setFileDeviceFactory(ExportFileWriter::DeviceFactory factory);

    static QString extensionOf(Format format);
    // The family PDFs and printouts are set in (the program's Vazirmatn, made readable back).
    static QString documentFamily();
    static inline const QString wordLabel = QStringLiteral("خروجی Word");
    static inline const QString pdfLabel = QStringLiteral("خروجی PDF");
    static inline const QString printLabel = QStringLiteral("چاپ");
    static inline const QString busyText = QStringLiteral("در حال ساختن فایل...");
    static inline const QString savedText = QStringLiteral("فایل ذخیره شد");
    static inline const QString failedText = QStringLiteral("ساختن فایل ناموفق بود");
    static inline const QString printFailedText = QStringLiteral("چاپ ناموفق بود");

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // One export (a format) or the printout (none), with the busy state around it.
    QCoro::Task<> _run(std::optional<Format> format);
    void _setCompact(bool compact);
    void _setBusy(bool busy);
    void _updateEnabled();
    QToolButton *_button(const QString &objectName, const QString &label, const QString &icon);

    std::optional<ExportRequest> _request;
    bool _busy = false;
    bool _compact = false;
    int _labelledWidth = -1; // what the labelled buttons take, measured once shown
    QToolButton *_word = nullptr;
    QToolButton *_pdf = nullptr;
    QToolButton *_print = nullptr;
    ProgressSpinner *_spinner = nullptr;
    QLabel *_busyLabel = nullptr;
};

} // namespace kelvora
