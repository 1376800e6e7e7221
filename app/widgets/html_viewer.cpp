#include "widgets/html_viewer.h"

#include "configs/theme.h"
#include "platform/url_launcher.h"
#include "utils/answer_html.h"
#include "utils/diagnostics.h"
#include "utils/document_resources.h"
#include "utils/off_thread.h"
#include "widgets/general/app_fonts.h"
#include "widgets/general/screen_guard.h"
#include "widgets/general/secondary_button.h"

#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QImage>
#include <QPaintEvent>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QtMath>

namespace kelvora {

namespace {

// The view holds this many pieces at once before the reader asks for more.
int piecesPerStretch() {
    const AnswerHtmlLimits limits;
    return int(qMax<qsizetype>(1, limits.shownLength / limits.chunkLength));
}

} // namespace

HtmlViewer::HtmlViewer(const QString &html, const QColor &background, QWidget *parent)
    : QTextBrowser(parent), _fragment(html), _background(background) {
    _reader = std::make_unique<AnswerHtmlReader>(html);
    _shownPieces = piecesPerStretch();
    setFrameShape(QFrame::NoFrame);
    setReadOnly(true);
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setUndoRedoEnabled(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLayoutDirection(Qt::RightToLeft);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setContextMenuPolicy(Qt::NoContextMenu);
    viewport()->setAutoFillBackground(false);
    // A page, not an input: none of the application's text-field outline, padding or focus
    // ring (the widget's own sheet wins over the application's, focused state included).
    setStyleSheet(QStringLiteral(
        "QTextBrowser { background: transparent; border: none; padding: 0; margin: 0; }"));
    document()->setDocumentMargin(0);
    QFont font(AppFonts::vazirmatnFamily());
    font.setPixelSize(14);
    document()->setDefaultFont(font);
    setFixedHeight(_height);

    _appendTimer.setSingleShot(true);
    _appendTimer.setInterval(0);
    connect(&_appendTimer, &QTimer::timeout, this, &HtmlViewer::_appendNextPiece);
    _layoutTimer.setSingleShot(true);
    _layoutTimer.setInterval(0);
    connect(&_layoutTimer, &QTimer::timeout, this, &HtmlViewer::_layoutStep);
    // The layout's own idle-time steps are held while the viewer lays the document out in
    // steps of its own (see eventFilter).
    document()->documentLayout()->installEventFilter(this);
    _more = new SecondaryButton(QStringLiteral("نمایش ادامه"), QString(), this);
    _more->setObjectName(QStringLiteral("html-viewer-more"));
    _more->setOnPressed([this] { showMore(); });
    _more->hide();

    _markTimer.setSingleShot(true);
    _markTimer.setInterval(0);
    connect(&_markTimer, &QTimer::timeout, this, &HtmlViewer::_applyMarks);

    connect(this, &QTextBrowser::anchorClicked, this, &HtmlViewer::_openLink);
    connect(&CurrentTheme::instance(), &CurrentTheme::changed, this, [this] { _load(false); });
    // Loaded once the subclass, if any, is complete: pageFor is virtual.
    QMetaObject::invokeMethod(
        this, [this] { _load(false); }, Qt::QueuedConnection);
}

void HtmlViewer::setHtmlFragment(const QString &html) {
    if (html == _fragment && _loadCount > 0)
        return;
    _fragment = html;
    _pieces.clear();
    _reader = std::make_unique<AnswerHtmlReader>(html);
    _shownPieces = piecesPerStretch();
    _load(true);
}

void HtmlViewer::showMore() {
    if (!_havePiece(_shownPieces))
        return;
    _shownPieces += piecesPerStretch();
    _continueLoading();
}

bool HtmlViewer::_havePiece(int index) {
    // The answer is prepared only as far as it is shown, and one piece more.
    while (_pieces.size() <= index && _reader) {
        std::optional<QString> piece = _reader->next();
        if (!piece) {
            _reader.reset();
            break;
        }
        _pieces.append(std::move(*piece));
    }
    return index < _pieces.size();
}

void HtmlViewer::setBackgroundColor(const QColor &color) {
    _background = color;
}

QString HtmlViewer::toCssColor(const QColor &color) {
    const QRgb rgb = color.rgb();
    return QStringLiteral("#%1%2%3")
        .arg(qRed(rgb), 2, 16, QLatin1Char('0'))
        .arg(qGreen(rgb), 2, 16, QLatin1Char('0'))
        .arg(qBlue(rgb), 2, 16, QLatin1Char('0'));
}

namespace {

// <link>, <meta> and <base> have no end tag, but the rich-text parser keeps them open as
// hidden containers, so all text after one vanished. In an answer they can do nothing here
// (nothing is loaded, no page is redirected): they are dropped.
QString withoutHeadOnlyTags(const QString &fragment) {
    static const QRegularExpression headOnly(
        QStringLiteral("<\\s*/?\\s*(?:link|meta|base)\\b[^>]*>"),
        QRegularExpression::CaseInsensitiveOption);
    if (!fragment.contains(QLatin1Char('<')))
        return fragment;
    QString cleaned = fragment;
    cleaned.remove(headOnly);
    return cleaned;
}

} // namespace

QString HtmlViewer::buildPage(const QString &fragment, const QColor &background, const QColor &text,
                              const QColor &accent) {
    // The face comes from the library's own resources, so the page links no web font.
    const QString family = AppFonts::vazirmatnFamily();
    const QString style =
        QStringLiteral(
            "* { margin: 0; padding: 0; box-sizing: border-box; }\n"
            "html { height: 100%; overflow-x: hidden; overflow-y: scroll; }\n"
            "body { min-height: 100%; overflow-x: hidden; overflow-y: scroll; }\n"
            "body.rtl { background-color: %1; color: %2; font-family: '%4', 'Tahoma', sans-serif; "
            "padding: 0; margin: 0; line-height: 1.6; text-align: right; font-size: 14.5px; }\n"
            "p { margin-bottom: 12px; text-align: justify; padding-right: 0; }\n"
            "ul, ol { margin: 8px 20px 12px 0; text-align: justify; }\n"
            "li { margin-bottom: 6px; text-align: justify; }\n"
            "strong, b { color: %3; }\n"
            "h1, h2, h3, h4 { margin-bottom: 12px; color: %3; }\n"
            ".rtl { direction: rtl; text-align: right; }\n")
            .arg(toCssColor(background), toCssColor(text), toCssColor(accent), family);
    return QStringLiteral("<!DOCTYPE html>\n<html dir=\"rtl\">\n<head>\n<meta charset=\"UTF-8\">\n"
                          "<meta name=\"viewport\" content=\"width=device-width, "
                          "initial-scale=1.0, user-scalable=yes\">\n<style>\n") +
           style + QStringLiteral("</style>\n</head>\n<body class=\"rtl\">") +
           withoutHeadOnlyTags(fragment) + QStringLiteral("</body>\n</html>\n");
}

QString HtmlViewer::pageFor(const QString &content, const ColorScheme &colors) const {
    const QColor background = _background.isValid() ? _background : colors.surface;
    return buildPage(content, background, colors.onSurface, colors.primary);
}

void HtmlViewer::_load(bool force) {
    _havePiece(0);
    const QString page = pageFor(_pieces.value(0), CurrentTheme::get().colors);
    if (!force && _loadCount > 0 && page == _lastPage)
        return;
    _lastPage = page;
    ++_loadCount;
    _appendTimer.stop();
    ++_generation; // a piece still being converted belongs to the page replaced here
    _stopSteppedLayout();
    _pendingPiece.reset();
    setHtml(page);
    _loadedPieces = qMin(1, int(_pieces.size()));
    _justifyParagraphs(0);
    _updateHeight();
    _marks.clear();
    _scheduleMarks(0);
    _continueLoading();
}

namespace {

// The rich-text form of a page, as QTextCursor::insertHtml makes it, on any thread: the
// document that answers its resources (none it would read) is its own, with the viewer's font.
QTextDocumentFragment fragmentOf(const QString &page, const QFont &font) {
    ProgramResourceDocument resources;
    resources.setDefaultFont(font);
    return QTextDocumentFragment::fromHtml(page, &resources);
}

// True when the text of `piece` ends in white space, behind any end tags it closes with: a
// run of text cut there had a space at the cut.
bool endsInSpace(const QString &piece) {
    qsizetype end = piece.size();
    while (end > 0 && piece.at(end - 1) == u'>') {
        const qsizetype open = piece.lastIndexOf(u'<', end - 1);
        if (open < 0 || open + 1 >= end || piece.at(open + 1) != u'/')
            break;
        end = open;
    }
    return end > 0 && piece.at(end - 1).isSpace();
}

} // namespace

void HtmlViewer::_appendNextPiece() {
    if (_converting || _layingOut || _loadedPieces >= _shownPieces || !_havePiece(_loadedPieces))
        return;
    // Inserted HTML runs its first block into the block at the cursor, in that block's format
    // (a heading would lose its level). A leading line break takes that place instead and is
    // then removed, so each block of the piece keeps the format it has in the whole answer.
    const QString page =
        pageFor(QStringLiteral("<br>") + _pieces.at(_loadedPieces), CurrentTheme::get().colors);
    if (page.size() < offThreadPageLength) {
        _insertPiece(fragmentOf(page, document()->defaultFont()));
        return;
    }
    _convertPiece(page);
}

QCoro::Task<> HtmlViewer::_convertPiece(QString page) {
    // Parsing the HTML and matching its style rules is half the cost of a piece: done on a
    // pool thread. Only the document is touched here, once the piece is back.
    const ScreenGuard self(this);
    const int generation = _generation;
    _converting = true;
    auto convert = [page = std::move(page), font = document()->defaultFont()] {
        return fragmentOf(page, font);
    };
    QTextDocumentFragment fragment = co_await OffThread::run(std::move(convert));
    if (!self)
        co_return;
    _converting = false;
    if (generation == _generation)
        _insertPiece(fragment);
    else
        _continueLoading(); // the page was loaded anew meanwhile: its own pieces follow
}

void HtmlViewer::_insertPiece(const QTextDocumentFragment &fragment) {
    if (_layingOut) {
        // An edit lays out everything before it at once: the piece waits for the steps.
        _pendingPiece = fragment;
        return;
    }
    // One edit for all of it (the piece, the joins, the alignment): the document lays the
    // changed blocks out once at its end, not after every step.
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    cursor.movePosition(QTextCursor::End);
    const int from = cursor.position();
    cursor.insertFragment(fragment);
    QTextCursor join(document());
    join.setPosition(from);
    if (document()->characterAt(from) == QChar::LineSeparator)
        join.deleteChar();
    // The white space after the last page's body ended up in its last block: gone too, as in
    // the whole answer, where that block is followed by the next.
    while (join.position() > 0 && document()->characterAt(join.position() - 1) == u' ')
        join.deletePreviousChar();
    // Where the piece goes on with the text of that block, the space at the cut (if the text
    // had one there) is the text's own: one comes back, or the two words would run together.
    const bool continues = !join.atBlockEnd() && !join.atBlockStart();
    if (continues && endsInSpace(_pieces.at(_loadedPieces - 1)))
        join.insertText(QStringLiteral(" "));
    // Every change lays its whole block out again: a run of text without end (a paragraph cut
    // into many pieces, or deep nesting flattened into one) goes on in a new block of the same
    // format once its block is long, so no append costs more than a piece or two.
    if (continues && join.position() - join.block().position() >= AnswerHtmlLimits().maxBlockLength)
        join.insertBlock();
    ++_loadedPieces;
    _justifyParagraphs(from);
    cursor.endEditBlock();
    _updateHeight();
    _scheduleMarks(from);
    _continueLoading();
}

void HtmlViewer::_continueLoading() {
    // One piece per turn, so the window keeps answering while a long answer comes in.
    // A piece on its way to a pool thread and back carries on from here once it is in.
    if (!_converting && !_layingOut) {
        if (_loadedPieces < _shownPieces && _havePiece(_loadedPieces))
            _appendTimer.start();
        else
            _shownPieces = qMax(_loadedPieces, qMin(_shownPieces, int(_pieces.size())));
    }
    const bool more = _loadedPieces >= _shownPieces && _havePiece(_shownPieces);
    if (more == _more->isVisible())
        return;
    _more->setVisible(more);
    setViewportMargins(0, 0, 0, more ? SecondaryButton::buttonHeight + 8 : 0);
    _placeMoreButton();
    _updateHeight(); // the height takes the button in, or no longer
}

void HtmlViewer::_placeMoreButton() {
    if (_more->isVisible())
        _more->setGeometry(0, height() - SecondaryButton::buttonHeight, width(),
                           SecondaryButton::buttonHeight);
}

void HtmlViewer::_justifyParagraphs(int fromPosition) {
    // The document's style sheet support knows no "text-align: justify": the blocks the page
    // justifies (all but headings) are set here, unless the fragment aligned them itself.
    const bool headings = justifiesHeadings();
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    for (QTextBlock block = document()->findBlock(fromPosition); block.isValid();
         block = block.next()) {
        const QTextBlockFormat format = block.blockFormat();
        QTextBlockFormat change;
        const bool aligned = format.hasProperty(QTextFormat::BlockAlignment);
        const Qt::Alignment horizontal = format.alignment() & Qt::AlignHorizontal_Mask;
        // Right is what the page's start side gives; any other alignment the fragment chose.
        const bool pageAligned = !aligned || horizontal == Qt::AlignRight;
        if (pageAligned && (headings || format.headingLevel() == 0))
            change.setAlignment(Qt::AlignJustify);
        else if (aligned && (horizontal == Qt::AlignLeft || horizontal == Qt::AlignRight))
            // A side named in the page's style is that side of the page; the importer keeps it
            // relative, and a right-to-left block would mirror it (headings at the left).
            change.setAlignment(format.alignment() | Qt::AlignAbsolute);
        if (change.properties().isEmpty())
            continue;
        cursor.setPosition(block.position());
        cursor.mergeBlockFormat(change);
    }
    cursor.endEditBlock();
}

QVariant HtmlViewer::loadResource(int type, const QUrl &name) {
    Q_UNUSED(type);
    // Never an empty answer: with one, the document would read the name from disk itself.
    return DocumentResources::resource(name);
}

void HtmlViewer::_openLink(const QUrl &url) {
    if (const QString key = CitationMarks::keyOfLink(url); !key.isEmpty()) {
        for (const CitationMark &mark : _marks) {
            if (mark.key == key) {
                Q_EMIT citationActivated(key, mark.articleId);
                break;
            }
        }
        return;
    }
    if (!UrlLauncher::isAllowed(url)) {
        qCDebug(lcApp) << "HTML viewer ignored a link with scheme" << url.scheme();
        return;
    }
    UrlLauncher::instance().launch(url);
}

void HtmlViewer::resizeEvent(QResizeEvent *event) {
    const bool widthChanged = event->size().width() != event->oldSize().width();
    if (widthChanged && document()->characterCount() >= steppedLayoutLength) {
        // The text browser would lay the whole document out at the new width in this turn
        // (the view is as tall as the document): it is laid out in steps instead.
        QAbstractScrollArea::resizeEvent(event);
        _placeMoreButton();
        _startSteppedLayout();
        return;
    }
    QTextBrowser::resizeEvent(event);
    _placeMoreButton();
    if (widthChanged)
        _updateHeight();
}

void HtmlViewer::_startSteppedLayout() {
    const int width = this->width() - frameWidth() * 2;
    if (width <= 0)
        return;
    _layingOut = true;
    // Lays out only the start of the document; the rest is left for the steps.
    document()->setTextWidth(width);
    _laidOutTo = document()->begin();
    _laidOutBottom = document()->documentLayout()->blockBoundingRect(_laidOutTo).bottom();
    _layoutTimer.start();
}

void HtmlViewer::_layoutStep() {
    if (!_layingOut)
        return;
    // Asking where a block is lays the document out as far as that block, and no further
    // than the next point the layout can stop at: a few blocks at a time, until the step's
    // time is used.
    QAbstractTextDocumentLayout *layout = document()->documentLayout();
    QElapsedTimer clock;
    clock.start();
    QTextBlock block = _laidOutTo;
    bool done = !block.isValid();
    while (!done && clock.elapsed() < layoutStepMs) {
        for (int i = 0; i < 16 && block.next().isValid(); ++i)
            block = block.next();
        _laidOutBottom = layout->blockBoundingRect(block).bottom();
        _laidOutTo = block;
        done = !block.next().isValid();
    }
    if (!done) {
        viewport()->update();
        _layoutTimer.start();
        return;
    }
    _stopSteppedLayout();
    _updateHeight();
    viewport()->update();
    if (_pendingPiece) {
        const QTextDocumentFragment piece = *_pendingPiece;
        _pendingPiece.reset();
        _insertPiece(piece);
    } else {
        _continueLoading();
    }
}

void HtmlViewer::_stopSteppedLayout() {
    _layingOut = false;
    _layoutTimer.stop();
}

void HtmlViewer::paintEvent(QPaintEvent *event) {
    if (!_layingOut) {
        QTextBrowser::paintEvent(event);
        return;
    }
    // Only the part laid out at the new width is painted: painting further down would lay
    // the document out that far in this turn. The rest follows as the steps reach it.
    const int bottom = qFloor(_laidOutBottom) - verticalScrollBar()->value();
    const QRect part = event->rect().intersected(QRect(0, 0, viewport()->width(), bottom));
    if (part.isEmpty())
        return;
    QPaintEvent partEvent(part);
    QTextBrowser::paintEvent(&partEvent);
}

bool HtmlViewer::eventFilter(QObject *watched, QEvent *event) {
    // The layout's idle-time steps double in length each time, so one of them could hold the
    // thread longer than a turn should: they wait while the viewer's own steps run.
    if (_layingOut && event->type() == QEvent::Timer && watched == document()->documentLayout())
        return true;
    return QTextBrowser::eventFilter(watched, event);
}

void HtmlViewer::_updateHeight() {
    if (_layingOut)
        return; // the height from before stays until the steps are done
    // Until the view has its real width the height stays where it is (120 at first).
    const int width = this->width() - frameWidth() * 2;
    if (width <= 0 || !testAttribute(Qt::WA_Resized))
        return;
    // Setting the width lays the whole document out again, even at the same width.
    if (document()->textWidth() != width)
        document()->setTextWidth(width);
    const int contentHeight = qCeil(document()->size().height());
    const int button = _more->isVisible() ? SecondaryButton::buttonHeight + 8 : 0;
    const int height = contentHeight + frameWidth() * 2 + button;
    if (height == _height)
        return;
    _height = height;
    setFixedHeight(_height);
    updateGeometry();
}

QSize HtmlViewer::sizeHint() const {
    return QSize(QTextBrowser::sizeHint().width(), _height);
}

QSize HtmlViewer::minimumSizeHint() const {
    return QSize(0, _height);
}

void HtmlViewer::setCitationResolver(std::shared_ptr<const CitationResolver> resolver) {
    _citations = std::move(resolver);
    _scheduleMarks(0);
}

void HtmlViewer::_scheduleMarks(int from) {
    if (!_citations)
        return;
    // Marked in a turn of its own: the first screen of the page is shown before any mark.
    _markFrom = _markFrom < 0 ? from : qMin(_markFrom, from);
    _markTimer.start();
}

void HtmlViewer::_applyMarks() {
    if (!_citations || _markFrom < 0)
        return;
    if (_layingOut || _converting) {
        // An edit now would lay out the whole document at once: after the steps.
        _markTimer.start(layoutStepMs);
        return;
    }
    const int from = _markFrom;
    _markFrom = -1;
    _marks = CitationMarks::apply(document(), *_citations, from, CurrentTheme::get().colors,
                                  _citationLead);
    Q_EMIT citationsMarked();
}

std::optional<QRect> HtmlViewer::citationRect(const QString &key) const {
    for (const CitationMark &mark : _marks) {
        if (mark.key != key)
            continue;
        QTextCursor cursor(document());
        cursor.setPosition(mark.start);
        const QRect start = cursorRect(cursor);
        cursor.setPosition(mark.start + mark.length);
        return start.united(cursorRect(cursor)).translated(viewport()->pos());
    }
    return std::nullopt;
}

} // namespace kelvora
