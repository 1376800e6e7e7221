#pragma once

#include "kelvora_export.h"

#include "utils/preview_document.h"
#include "widgets/general/page.h"

#include <QCoroTask>
#include <QImage>
#include <QString>

class QAbstractButton;
class QLabel;
class QScrollArea;
class QToolButton;

namespace kelvora {

class CustomAppBar;
class StateView;

// A PDF or a picture of a case shown inside the program before anything else opens it: one
// page at a time with its number ("صفحه ۳ از ۲۰۰"), previous and next (buttons, PageUp and
// PageDown), zoom in and out and back to the fitted size (buttons, Ctrl+=, Ctrl+-, Ctrl+0,
// Ctrl with the wheel). A PDF is fitted to the width, a picture into the view. Beside it the
// file can be opened with the desktop's default application or saved where the user picks. A
// file that cannot be shown says why in the page, with the same two actions.
class KELVORA_APP_EXPORT DocumentPreviewScreen : public Page {
    Q_OBJECT
public:
    // `path` is the downloaded file, `title` the document's title in the case.
    DocumentPreviewScreen(QString path, QString title, QWidget *parent = nullptr);
    ~DocumentPreviewScreen() override;

    // True when the case files screen shows `path` here rather than opening it elsewhere.
    static bool previews(const QString &path);

    QString path() const { return _path; }
    DocumentKind kind() const { return _document.kind(); }
    PreviewDocument::Failure failure() const { return _document.failure(); }
    int pageCount() const { return _document.pageCount(); }
    // Zero-based.
    int currentPage() const { return _page; }
    // Logical pixels per point of a PDF page, or per pixel of a picture.
    qreal scale() const;
    bool isFitted() const { return _fitted; }
    // The logical size the current page is shown at (empty before it is drawn).
    QSize shownPageSize() const;
    QString pageText() const;

    void showPage(int page);
    void nextPage() { showPage(_page + 1); }
    void previousPage() { showPage(_page - 1); }
    void zoomIn();
    void zoomOut();
    void fit();

    static constexpr qreal zoomStep = 1.25;
    static constexpr qreal minScale = 0.1;
    static constexpr qreal maxScale = 6.0;
    // The longest side a page is drawn at, in device pixels, whatever the zoom (an A4 page
    // at that size is some 70 MB of picture).
    static constexpr int maxRenderSide = 5000;
    static constexpr int pageMargin = 16;

Q_SIGNALS:
    // After a page was drawn and painted for the first time at its current size.
    void pageShown(int page);
    // After "open with the default application" or "save to..." finished, for tests.
    void operationFinished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<> _saveCopy();
    void _openExternally();
    void _setScale(qreal scale);
    qreal _fittedScale() const;
    qreal _largestScale() const;
    QSizeF _pageUnits() const;
    void _render();
    void _updateChrome();
    void _updateButtonStyles();

    QString _path;
    QString _title;
    PreviewDocument _document;
    int _page = 0;
    bool _fitted = true;
    qreal _scale = 1;
    bool _saving = false;

    CustomAppBar *_appBar;
    StateView *_states;
    QScrollArea *_scroll;
    QWidget *_canvas;
    QLabel *_pageLabel;
    QLabel *_zoomLabel;
    QToolButton *_previousButton;
    QToolButton *_nextButton;
    QToolButton *_zoomOutButton;
    QToolButton *_zoomInButton;
    QToolButton *_fitButton;
    QToolButton *_openButton;
    QToolButton *_saveButton;
    QWidget *_pageGroup;
    QWidget *_zoomGroup;
};

} // namespace kelvora
