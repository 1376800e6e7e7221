/*
 * Paints an exported document onto a paged device, either a printer or a PDF kept in memory. The
 * body is built as one continuous text document measured on that device, then split into pages of
 * equal height. Each page is painted in turn as header, rule, body lines and footer, and the page
 * count goes back to the caller. Page size and margins have to be set before painting, because the
 * paintable rectangle is read from the device at the start. Layout and painting share one body
 * height; if they differed, lines would be cut off or misplaced.
 */
#include "utils/paged_document_layout.h"

#include "utils/api_errors.h"
#include "utils/jalali_date_utils.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QFontMetricsF>
#include <QHash>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace kelvora {

namespace {

QFont fontOf(const QString &family, qreal points, bool bold = false) {
    QFont font(family);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

QTextBlockFormat blockFormat(Qt::Alignment alignment, qreal after) {
    QTextBlockFormat format;
    format.setLayoutDirection(Qt::RightToLeft);
    format.setAlignment(alignment);
    // Proportional height is a percentage, so lines stand one and a half times their natural
    // height apart at whatever font size the block has.
    format.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
    format.setBottomMargin(after);
    return format;
}

// The body as a text document measured on `device`, so that its lines break as they print.
void fillDocument(QTextDocument &text, const ExportDocument &document, const QString &family) {
    text.setDefaultFont(fontOf(family, PagedDocumentLayout::bodyPointSize));
    QTextOption option = text.defaultTextOption();
    option.setTextDirection(Qt::RightToLeft);
    text.setDefaultTextOption(option);
    // The device's own margins already frame the page; a document margin would come on top of them
    // and narrow the lines.
    text.setDocumentMargin(0);

    QTextCursor cursor(&text);
    // A new text document already holds one empty block. The first format is applied to that block
    // instead of inserting another, which would leave a blank line at the top of the first page.
    bool first = true;
    auto nextBlock = [&](const QTextBlockFormat &format, const QTextCharFormat &chars) {
        if (first) {
            cursor.setBlockFormat(format);
            cursor.setBlockCharFormat(chars);
            first = false;
        } else {
            cursor.insertBlock(format, chars);
        }
    };

    QTextCharFormat plain;
    plain.setFont(fontOf(family, PagedDocumentLayout::bodyPointSize));
    if (!document.title.isEmpty()) {
        QTextCharFormat titleChars;
        titleChars.setFont(fontOf(family, 18, true));
        nextBlock(blockFormat(Qt::AlignHCenter, 18), titleChars);
        cursor.insertText(document.title, titleChars);
    }
    // List markers are text of their items (numbers in Persian digits), so that a reader of
    // the file gets them back as well.
    QHash<int, int> numbers;
    for (const ExportBlock &block : document.blocks) {
        QTextCharFormat base = plain;
        // Ragged rather than justified: Qt justifies Persian lines by widening the gaps between
        // letters, which text extraction (search, copying) then reads as separate words.
        QTextBlockFormat format = blockFormat(Qt::AlignLeading, 8);
        if (block.kind == ExportBlock::Kind::heading) {
            const qreal sizes[] = {17, 15, 13.5};
            // The clamp keeps the index inside the array: level 1 gives 17 points, level 3 and
            // deeper give 13.5, and level 0 is treated as 1. The block format below still receives
            // the level unclamped.
            base.setFont(fontOf(family, sizes[std::clamp(block.headingLevel, 1, 3) - 1], true));
            format = blockFormat(Qt::AlignLeading, 6);
            format.setTopMargin(10);
            format.setHeadingLevel(block.headingLevel);
        } else if (block.kind == ExportBlock::Kind::listItem) {
            format.setBottomMargin(4);
            // A list level of 0 is indented like level 1, so an item always stands apart from
            // plain paragraphs.
            format.setIndent(std::max(1, block.listLevel));
        }
        nextBlock(format, base);
        if (block.kind == ExportBlock::Kind::listItem) {
            // A missing hash entry starts at 0, so the first item of a list gets 1. Counting goes
            // by list id, so a list interrupted by a paragraph carries on: items 1 and 2, the
            // paragraph, then 3.
            const QString marker =
                block.ordered
                    ? JalaliDateUtils::toPersianDigits(QString::number(++numbers[block.listId])) +
                          QStringLiteral(". ")
                    : QStringLiteral("• ");
            cursor.insertText(marker, base);
        }
        for (const ExportRun &run : block.runs) {
            QTextCharFormat chars = base;
            if (run.bold)
                chars.setFontWeight(QFont::Bold);
            if (run.italic)
                chars.setFontItalic(true);
            QString content = run.text;
            // A line break inserted as it stands would open a new block with its own bottom
            // margin. The line separator breaks the line but stays in the same paragraph, under
            // the same marker.
            content.replace(u'\n', QChar::LineSeparator);
            cursor.insertText(content, chars);
        }
    }
}

// Paints the lines that start on page `page` (of height `height`), and only those: a
// paragraph that runs on to the next page is never drawn there and clipped, which a text
// reader would still see.
void paintPage(QPainter &painter, QTextDocument &text, int page, qreal height) {
    const qreal top = page * height;
    const qreal bottom = top + height;
    QAbstractTextDocumentLayout *layout = text.documentLayout();
    for (QTextBlock block = text.begin(); block.isValid(); block = block.next()) {
        const QRectF bounds = layout->blockBoundingRect(block);
        // Skips whole blocks that cannot have a line on this page. A block that merely touches the
        // top edge still passes, and the test on each line settles it.
        if (bounds.bottom() < top || bounds.top() >= bottom)
            continue;
        const QTextLayout *lines = block.layout();
        // Line positions are relative to their block, so the block's origin has to be added to
        // compare them with the page's range in the document.
        const QPointF origin = lines->position();
        for (int i = 0; i < lines->lineCount(); ++i) {
            const QTextLine line = lines->lineAt(i);
            const qreal y = origin.y() + line.y();
            // The range includes its top and excludes its bottom, so a line belongs to exactly one
            // page. With a height of 1000, a line at 999 is painted on page 0 and a line at 1000
            // on page 1.
            if (y >= top && y < bottom)
                line.draw(&painter, origin);
        }
    }
}

} // namespace

void PagedDocumentLayout::preparePage(QPagedPaintDevice &device, bool keepPageSize) {
    if (!keepPageSize) {
        device.setPageSize(QPageSize(QPageSize::A4));
        device.setPageOrientation(QPageLayout::Portrait);
    }
    device.setPageMargins(
        QMarginsF(marginMillimetres, marginMillimetres, marginMillimetres, marginMillimetres),
        QPageLayout::Millimeter);
}

QString PagedDocumentLayout::pageNumberText(int page, int pages) {
    return JalaliDateUtils::toPersianDigits(QStringLiteral("صفحهٔ %1 از %2").arg(page).arg(pages));
}

int PagedDocumentLayout::paint(QPagedPaintDevice &device, const ExportDocument &document,
                               const QString &fontFamily) {
    QTextDocument text;
    // Has to come before the text is laid out: point sizes turn into pixels through the device's
    // resolution, and the page rectangle below is in the same pixels.
    text.documentLayout()->setPaintDevice(&device);
    fillDocument(text, document, fontFamily);

    // Device pixels from the page's paintable rectangle: painting starts at its top-left.
    const QRectF area(QPointF(0, 0),
                      device.pageLayout().paintRectPixels(device.logicalDpiX()).size());
    const QFont headerFont = fontOf(fontFamily, headerPointSize);
    const QFontMetricsF headerMetrics(headerFont, &device);
    // Of these 2.2 text heights the header line takes the first, the rule lies at 1.4, and the
    // remaining 0.8 separates the rule from the body.
    const qreal headerHeight = headerMetrics.height() * 2.2;
    const qreal footerHeight = headerMetrics.height() * 2.2;
    const QRectF body(area.left(), area.top() + headerHeight, area.width(),
                      area.height() - headerHeight - footerHeight);
    // The width decides where lines wrap and the height where pages break, so the page count is
    // meaningful only after this call.
    text.setPageSize(body.size());
    // At least one page is painted, so even an empty document gets its header and footer.
    const int pages = std::max(1, text.pageCount());

    QPainter painter;
    if (!painter.begin(&device))
        throw StateError(QStringLiteral("آماده کردن صفحه‌ها ممکن نشد"));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (int page = 0; page < pages; ++page) {
        // Beginning to paint already provides the first page; asking for one at page 0 would leave
        // a blank sheet in front.
        if (page > 0 && !device.newPage()) {
            painter.end();
            throw StateError(QStringLiteral("افزودن صفحه ممکن نشد"));
        }
        painter.setFont(headerFont);
        painter.setPen(QColor(0x42, 0x42, 0x42));
        painter.setLayoutDirection(Qt::RightToLeft);
        const QRectF headerLine(area.left(), area.top(), area.width(), headerMetrics.height());
        // The title is shortened to 70 percent of the width because the date shares this line, and
        // a long title would run into it.
        painter.drawText(
            headerLine, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
            headerMetrics.elidedText(document.caseTitle, Qt::ElideRight, area.width() * 0.7));
        painter.drawText(headerLine, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         document.dateText);
        const qreal ruleY = area.top() + headerMetrics.height() * 1.4;
        // Scales the rule with the resolution but keeps it at least one pixel wide: 2 pixels at
        // 300 dots per inch, 1 at 96.
        painter.setPen(QPen(QColor(0xBD, 0xBD, 0xBD), std::max(1.0, device.logicalDpiX() / 150.0)));
        painter.drawLine(QPointF(area.left(), ruleY), QPointF(area.right(), ruleY));

        painter.save();
        // Moves the document up by the pages already painted. With a body height of 3000, page 2
        // shifts by 6000, so the line at 6000 lands at the top of the body area. The surrounding
        // save and restore keep this shift away from the footer.
        painter.translate(body.left(), body.top() - page * body.height());
        painter.setPen(Qt::black);
        paintPage(painter, text, page, body.height());
        painter.restore();

        painter.setFont(headerFont);
        painter.setPen(QColor(0x42, 0x42, 0x42));
        const QRectF footer(area.left(), area.bottom() - headerMetrics.height(), area.width(),
                            headerMetrics.height());
        painter.drawText(footer, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine,
                         pageNumberText(page + 1, pages));
    }
    painter.end();
    return pages;
}

QByteArray PdfDocumentWriter::write(const ExportDocument &document, const QString &fontFamily) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner scope destroys the writer while its buffer still exists and before the bytes
        // are taken out.
        QPdfWriter writer(&buffer);
        // At this resolution the 170 mm between the side margins of A4 come to about 2008 pixels.
        writer.setResolution(300);
        writer.setCreator(QStringLiteral("Kelvora"));
        writer.setTitle(document.caseTitle.isEmpty()
                            ? document.title
                            : document.caseTitle + QStringLiteral(" - ") + document.title);
        PagedDocumentLayout::preparePage(writer);
        PagedDocumentLayout::paint(writer, document, fontFamily);
    }
    return buffer.data();
}

} // namespace kelvora
