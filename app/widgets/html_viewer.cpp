#include "widgets/html_viewer.h"

#include "configs/theme.h"
#include "platform/url_launcher.h"
#include "utils/diagnostics.h"
#include "widgets/general/app_fonts.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtMath>

namespace {

// The payload of a "data:" address; none when it is malformed.
std::optional<QByteArray> dataPayload(const QUrl &url) {
    const QByteArray encoded = url.toEncoded();
    const qsizetype comma = encoded.indexOf(',');
    if (comma < 0)
        return std::nullopt;
    const QByteArray header = encoded.mid(5, comma - 5).toLower(); // after "data:"
    const QByteArray payload = QByteArray::fromPercentEncoding(encoded.mid(comma + 1));
    if (header.endsWith(";base64"))
        return QByteArray::fromBase64(payload);
    return payload;
}

} // namespace

HtmlViewer::HtmlViewer(const QString &html, const QColor &background, QWidget *parent)
    : QTextBrowser(parent), _fragment(html), _background(background) {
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
    _load(true);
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

QString HtmlViewer::pageFor(const ColorScheme &colors) const {
    const QColor background = _background.isValid() ? _background : colors.surface;
    return buildPage(_fragment, background, colors.onSurface, colors.primary);
}

void HtmlViewer::_load(bool force) {
    const QString page = pageFor(CurrentTheme::get().colors);
    if (!force && _loadCount > 0 && page == _lastPage)
        return;
    _lastPage = page;
    ++_loadCount;
    setHtml(page);
    _justifyParagraphs();
    _updateHeight();
}

void HtmlViewer::_justifyParagraphs() {
    // The document's style sheet support knows no "text-align: justify": the blocks the page
    // justifies (all but headings) are set here, unless the fragment aligned them itself.
    const bool headings = justifiesHeadings();
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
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
    if (name.scheme().compare(QLatin1String("data"), Qt::CaseInsensitive) == 0) {
        if (std::optional<QByteArray> payload = dataPayload(name)) {
            if (type == QTextDocument::ImageResource)
                return QImage::fromData(*payload);
            return *payload;
        }
    }
    qCDebug(lcApp) << "HTML viewer refused a resource with scheme" << name.scheme();
    // An empty value rather than none: with none the document would read local files itself.
    if (type == QTextDocument::ImageResource)
        return QImage();
    return QByteArray();
}

void HtmlViewer::_openLink(const QUrl &url) {
    if (!UrlLauncher::isAllowed(url)) {
        qCDebug(lcApp) << "HTML viewer ignored a link with scheme" << url.scheme();
        return;
    }
    UrlLauncher::instance().launch(url);
}

void HtmlViewer::resizeEvent(QResizeEvent *event) {
    QTextBrowser::resizeEvent(event);
    if (event->size().width() != event->oldSize().width())
        _updateHeight();
}

void HtmlViewer::_updateHeight() {
    // Until the view has its real width the height stays where it is (120 at first).
    const int width = this->width() - frameWidth() * 2;
    if (width <= 0 || !testAttribute(Qt::WA_Resized))
        return;
    // Setting the width lays the whole document out again, even at the same width.
    if (document()->textWidth() != width)
        document()->setTextWidth(width);
    const int contentHeight = qCeil(document()->size().height());
    const int height = contentHeight + frameWidth() * 2;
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
