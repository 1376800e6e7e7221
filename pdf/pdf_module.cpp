// Entry point of the PDF module: the application loads this library the first time a PDF is
// shown, so Qt PDF (and the network stack it links) stays out of every start-up.
#include "platform/pdf_module.h"

#include <QPainter>
#include <QPdfDocument>

namespace {

class QtPdfPages : public kelvora::PdfPages {
public:
    explicit QtPdfPages(std::unique_ptr<QPdfDocument> document) : _document(std::move(document)) {}

    int pageCount() const override { return _document->pageCount(); }

    QSizeF pagePointSize(int page) const override {
        if (page < 0 || page >= _document->pageCount())
            return {};
        return _document->pagePointSize(page);
    }

    QImage render(int page, QSize pixels) override {
        if (page < 0 || page >= _document->pageCount() || pixels.isEmpty())
            return {};
        QImage image = _document->render(page, pixels);
        if (image.isNull())
            return image;
        // Pages without a background of their own are transparent; paper is white.
        if (image.hasAlphaChannel()) {
            QImage paper(image.size(), QImage::Format_RGB32);
            paper.fill(Qt::white);
            QPainter painter(&paper);
            painter.drawImage(0, 0, image);
            painter.end();
            return paper;
        }
        return image;
    }

private:
    std::unique_ptr<QPdfDocument> _document;
};

} // namespace

extern "C" {

// The document at `path`, or null with `status` set to a PdfModule::Status.
Q_DECL_EXPORT kelvora::PdfPages *kelvoraOpenPdf(const QString &path, int *status) {
    using Status = kelvora::PdfModule::Status;
    auto document = std::make_unique<QPdfDocument>();
    const QPdfDocument::Error error = document->load(path);
    Status outcome = Status::damaged;
    switch (error) {
    case QPdfDocument::Error::None:
        outcome = document->pageCount() > 0 ? Status::opened : Status::damaged;
        break;
    case QPdfDocument::Error::IncorrectPassword:
    case QPdfDocument::Error::UnsupportedSecurityScheme:
        outcome = Status::locked;
        break;
    case QPdfDocument::Error::FileNotFound:
        outcome = Status::missingFile;
        break;
    default:
        outcome = Status::damaged;
        break;
    }
    if (status)
        *status = int(outcome);
    if (outcome != Status::opened)
        return nullptr;
    return new QtPdfPages(std::move(document));
}
}
