/*
 * Builds a Word document in memory: each part is made as XML text, and write packs the parts into
 * a ZIP archive and returns its bytes. The parts refer to one another by fixed names: the body
 * uses style ids defined in stylesXml, list numbers defined in numberingXml, and the relationship
 * ids that documentRelsXml hands out, so a change in one place usually needs its counterpart. The
 * body and the numbering part agree on list numbers because both derive them from orderedNumIds
 * over the same document. Paragraphs are marked right to left throughout, and a failure of the
 * archive is thrown as StateError.
 */
#include "utils/docx_writer.h"

#include "utils/api_errors.h"

#include <QBuffer>
#include <QDateTime>
#include <QMap>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

namespace kelvora {

namespace {

const char *const xmlHead = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
// Readers match namespace names character by character, so these are identifiers to keep exactly
// as they are.
const char *const wordNs = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
const char *const relNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// For values inside double quotes. The quote is replaced after escapeXml has run; the other way
// round, the ampersand of the quote's entity would be escaped a second time.
QString attr(const QString &text) {
    return DocxWriter::escapeXml(text).replace(u'"', QStringLiteral("&quot;"));
}

// The same family fills all four script slots. Word picks the slot by the kind of character, and
// Persian letters take the complex-script one (w:cs), so leaving that out would drop the face from
// most of the text.
QString fonts() {
    const QString family = attr(DocxWriter::fontFamily);
    return QStringLiteral("<w:rFonts w:ascii=\"%1\" w:hAnsi=\"%1\" w:eastAsia=\"%1\" w:cs=\"%1\"/>")
        .arg(family);
}

// Runs of `text`, line breaks as <w:br/>, each run right to left.
QString runs(const QString &text, bool bold, bool italic) {
    QString properties = QStringLiteral("<w:rPr>") + fonts();
    // Complex-script text takes its weight and slant from the "Cs" twins and Latin text from the
    // plain elements, so both are written.
    if (bold)
        properties += QStringLiteral("<w:b/><w:bCs/>");
    if (italic)
        properties += QStringLiteral("<w:i/><w:iCs/>");
    properties += QStringLiteral("<w:rtl/></w:rPr>");
    QString out;
    // "a\nb" gives two runs, the second opening with a break. Empty text still gives one run, with
    // properties and no text element.
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        out += QStringLiteral("<w:r>") + properties;
        if (i > 0)
            out += QStringLiteral("<w:br/>");
        // Without xml:space="preserve" a reader may drop spaces at the ends of a run, and words
        // would join where a sentence changes to bold or where the footer's pieces meet.
        if (!lines[i].isEmpty())
            out += QStringLiteral("<w:t xml:space=\"preserve\">") +
                   DocxWriter::escapeXml(lines[i]) + QStringLiteral("</w:t>");
        out += QStringLiteral("</w:r>");
    }
    return out;
}

// Each ordered list gets its own numbering instance so that it starts again at 1.
QMap<int, int> orderedNumIds(const ExportDocument &document) {
    // Numbers follow first appearance, not the value of the list id: with lists 7 and then 3, list
    // 7 gets bulletNumId + 1 and list 3 gets bulletNumId + 2. Later items of a list already seen
    // change nothing, so a list interrupted by a paragraph keeps its number.
    QMap<int, int> ids;
    for (const ExportBlock &block : document.blocks)
        if (block.kind == ExportBlock::Kind::listItem && block.ordered &&
            !ids.contains(block.listId))
            ids.insert(block.listId, DocxWriter::bulletNumId + 1 + int(ids.size()));
    return ids;
}

QString paragraph(const ExportBlock &block, const QMap<int, int> &numIds) {
    // The schema fixes the order of paragraph properties: style, numbering, direction, alignment.
    // The pieces below are appended in that order, and a new property has to go in at its own
    // place.
    QString properties = QStringLiteral("<w:pPr>");
    switch (block.kind) {
    case ExportBlock::Kind::heading:
        // stylesXml defines Heading1 to Heading3 only, so a level of 0 becomes 1 and a level of 6
        // becomes 3.
        properties += QStringLiteral("<w:pStyle w:val=\"Heading%1\"/>")
                          .arg(std::clamp(block.headingLevel, 1, 3));
        break;
    case ExportBlock::Kind::listItem:
        // listLevel counts from 1 and w:ilvl from 0, and numberingXml defines nine levels: level 1
        // gives 0, and level 12 is held at 8. The lookup finds each ordered list because
        // documentXml fills numIds from the same blocks.
        properties +=
            QStringLiteral("<w:pStyle w:val=\"ListParagraph\"/><w:numPr>"
                           "<w:ilvl w:val=\"%1\"/><w:numId w:val=\"%2\"/></w:numPr>")
                .arg(std::clamp(block.listLevel - 1, 0, 8))
                .arg(block.ordered ? numIds.value(block.listId) : DocxWriter::bulletNumId);
        break;
    case ExportBlock::Kind::paragraph:
        break;
    }
    properties += QStringLiteral("<w:bidi/>");
    // Body text and list items are justified ("both"); headings keep the alignment of their style.
    if (block.kind != ExportBlock::Kind::heading)
        properties += QStringLiteral("<w:jc w:val=\"both\"/>");
    properties += QStringLiteral("</w:pPr>");
    QString body;
    for (const ExportRun &run : block.runs)
        body += runs(run.text, run.bold, run.italic);
    // Joined with + and not through arg, so a "%1" typed in the document's text stays as typed.
    return QStringLiteral("<w:p>") + properties + body + QStringLiteral("</w:p>");
}

// `content` is finished run markup, inserted as it is: whatever text it holds must have been
// escaped already, which runs does. The single arg call replaces both markers in one pass, so a
// "%1" inside the content is left alone.
QString simpleParagraph(const QString &style, const QString &content) {
    return QStringLiteral("<w:p><w:pPr><w:pStyle w:val=\"%1\"/><w:bidi/></w:pPr>%2</w:p>")
        .arg(style, content);
}

// Gives the content type of each part in the package. The two defaults go by extension; the
// overrides name the parts whose type is more specific than plain XML. A part added in write needs
// its override here as well. Part names start with a slash here, while the entry names in the
// archive do not.
QByteArray contentTypesXml() {
    return QByteArray(xmlHead) +
           "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
           "<Default Extension=\"rels\" "
           "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
           "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
           "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
           "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
           "<Override PartName=\"/word/styles.xml\" ContentType=\"application/"
           "vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>"
           "<Override PartName=\"/word/numbering.xml\" ContentType=\"application/"
           "vnd.openxmlformats-officedocument.wordprocessingml.numbering+xml\"/>"
           "<Override PartName=\"/word/settings.xml\" ContentType=\"application/"
           "vnd.openxmlformats-officedocument.wordprocessingml.settings+xml\"/>"
           "<Override PartName=\"/word/fontTable.xml\" ContentType=\"application/"
           "vnd.openxmlformats-officedocument.wordprocessingml.fontTable+xml\"/>"
           "<Override PartName=\"/word/header1.xml\" ContentType=\"application/"
           "vnd.openxmlformats-officedocument.wordprocessingml.header+xml\"/>"
           "<Override PartName=\"/word/footer1.xml\" ContentType=\"application/"
           "vnd.openxmlformats-officedocument.wordprocessingml.footer+xml\"/>"
           "<Override PartName=\"/docProps/core.xml\" "
           "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>"
           "</Types>";
}

// The way into the package: a reader opens this part first and follows it to the main document and
// to the properties. Targets are relative to the package root.
QByteArray packageRelsXml() {
    return QByteArray(xmlHead) +
           "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
           "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
           "2006/relationships/officeDocument\" Target=\"word/document.xml\"/>"
           "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/package/2006/"
           "relationships/metadata/core-properties\" Target=\"docProps/core.xml\"/>"
           "</Relationships>";
}

QByteArray documentRelsXml() {
    const QByteArray base = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    QByteArray out = QByteArray(xmlHead) +
                     "<Relationships "
                     "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    // The order of this list sets the ids: styles is rId1, and header and footer come out as rId5
    // and rId6, which documentXml writes literally in its section properties. Add new parts at the
    // end, or the page would refer to the wrong ones. Targets are relative to the word folder.
    const QList<std::pair<const char *, const char *>> parts{
        {"styles", "styles.xml"},     {"numbering", "numbering.xml"},
        {"settings", "settings.xml"}, {"fontTable", "fontTable.xml"},
        {"header", "header1.xml"},    {"footer", "footer1.xml"}};
    int id = 1;
    for (const auto &[type, target] : parts)
        out += "<Relationship Id=\"rId" + QByteArray::number(id++) + "\" Type=\"" + base + type +
               "\" Target=\"" + target + "\"/>";
    return out + "</Relationships>";
}

// The default tab stop of 720 twips is half an inch. Compatibility mode 15 is that of Word 2013
// and later; a file without the setting is opened in an older compatibility mode.
QByteArray settingsXml() {
    return QByteArray(xmlHead) + "<w:settings xmlns:w=\"" + wordNs +
           "\"><w:defaultTabStop w:val=\"720\"/>"
           "<w:characterSpacingControl w:val=\"doNotCompress\"/>"
           "<w:compat><w:compatSetting w:name=\"compatibilityMode\" "
           "w:uri=\"http://schemas.microsoft.com/office/word\" w:val=\"15\"/></w:compat>"
           "<w:themeFontLang w:val=\"fa-IR\" w:bidi=\"fa-IR\"/>"
           "</w:settings>";
}

// Declares the document's font with the fallback family as its alternative name, which a reader
// may use where the font is not installed, and then declares the fallback itself.
QByteArray fontTableXml() {
    return QByteArray(xmlHead) + "<w:fonts xmlns:w=\"" + wordNs + "\"><w:font w:name=\"" +
           attr(DocxWriter::fontFamily).toUtf8() + "\"><w:altName w:val=\"" +
           attr(DocxWriter::fallbackFamily).toUtf8() +
           "\"/><w:charset w:val=\"B2\"/><w:family w:val=\"swiss\"/>"
           "<w:pitch w:val=\"variable\"/></w:font><w:font w:name=\"" +
           attr(DocxWriter::fallbackFamily).toUtf8() +
           "\"><w:charset w:val=\"B2\"/><w:family w:val=\"swiss\"/>"
           "<w:pitch w:val=\"variable\"/></w:font></w:fonts>";
}

QByteArray coreXml(const ExportDocument &document) {
    // UTC in ISO form ends in "Z", which makes it a complete W3CDTF value as the xsi:type below
    // announces.
    const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    // The title reads "case title - document title", or the document title alone when there is no
    // case title. Title and time go in through one arg call: with chained calls, a "%2" in the
    // title would be replaced by the time.
    return (QString::fromLatin1(xmlHead) +
            QStringLiteral("<cp:coreProperties "
                           "xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/"
                           "core-properties\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
                           "xmlns:dcterms=\"http://purl.org/dc/terms/\" "
                           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
                           "<dc:title>%1</dc:title><dc:language>fa-IR</dc:language>"
                           "<dcterms:created xsi:type=\"dcterms:W3CDTF\">%2</dcterms:created>"
                           "</cp:coreProperties>")
                .arg(DocxWriter::escapeXml(document.caseTitle.isEmpty()
                                               ? document.title
                                               : document.caseTitle + QStringLiteral(" - ") +
                                                     document.title),
                     now))
        .toUtf8();
}

// Writes one complete entry. It is closed before returning because an archive being written can
// hold only one open entry at a time.
void addEntry(QuaZip &zip, const QString &name, const QByteArray &bytes) {
    QuaZipFile file(&zip);
    QuaZipNewInfo info(name);
    info.dateTime = QDateTime::currentDateTime();
    // A short write counts as a failure, so a truncated part never ends up in a document that is
    // returned.
    if (!file.open(QIODevice::WriteOnly, info) || file.write(bytes) != bytes.size()) {
        throw StateError(QStringLiteral("ساختن فایل Word ممکن نشد"));
    }
    file.close();
    // Closing finishes the compressed data and can itself fail, hence a second check after the
    // write has succeeded.
    if (file.getZipError() != 0)
        throw StateError(QStringLiteral("ساختن فایل Word ممکن نشد"));
}

} // namespace

QString DocxWriter::escapeXml(const QString &text) {
    QString out;
    // Room for some entities, to save reallocations; longer results still grow as needed.
    out.reserve(text.size() + text.size() / 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        // A valid surrogate pair is one character above U+FFFF and is copied whole; the extra ++i
        // steps over its second half. U+1F600, for instance, is stored as D83D DE00. This has to
        // come before the check below, which drops surrogates.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += c;
            out += text.at(++i);
            continue;
        }
        // What XML 1.0 does not allow even as a character reference is dropped: a surrogate
        // without its partner, U+FFFE, U+FFFF, and control characters other than tab, line feed
        // and carriage return. A single one would make the whole part malformed. "a", a vertical
        // tab and "b" come out as "ab".
        if (c.isSurrogate() || u == 0xFFFE || u == 0xFFFF ||
            (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r'))
            continue;
        switch (u) {
        case u'&':
            out += QStringLiteral("&amp;");
            break;
        case u'<':
            out += QStringLiteral("&lt;");
            break;
        case u'>':
            out += QStringLiteral("&gt;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

QByteArray DocxWriter::documentXml(const ExportDocument &document) {
    // Must come from the same document that numberingXml is given, or list items would point at
    // numbers that are not defined there.
    const QMap<int, int> numIds = orderedNumIds(document);
    QString body;
    // An empty title gets no paragraph at all, rather than a blank styled line.
    if (!document.title.isEmpty())
        body += simpleParagraph(QStringLiteral("Title"), runs(document.title, true, false));
    for (const ExportBlock &block : document.blocks)
        body += paragraph(block, numIds);
    // Page size, margins, header and footer. The section properties have to be the last child of
    // the body, so they are appended after all paragraphs. Lengths are in twips, 1440 to the inch.
    const QString section =
        QStringLiteral("<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rId5\"/>"
                       "<w:footerReference w:type=\"default\" r:id=\"rId6\"/>"
                       "<w:pgSz w:w=\"%1\" w:h=\"%2\"/>"
                       "<w:pgMar w:top=\"%3\" w:right=\"%3\" w:bottom=\"%3\" w:left=\"%3\" "
                       "w:header=\"709\" w:footer=\"709\" w:gutter=\"0\"/>"
                       "<w:bidi/></w:sectPr>")
            .arg(pageWidthTwips)
            .arg(pageHeightTwips)
            .arg(marginTwips);
    return (QString::fromLatin1(xmlHead) + QStringLiteral("<w:document xmlns:w=\"") +
            QLatin1String(wordNs) + QStringLiteral("\" xmlns:r=\"") + QLatin1String(relNs) +
            QStringLiteral("\"><w:body>") + body + section +
            QStringLiteral("</w:body></w:document>"))
        .toUtf8();
}

QByteArray DocxWriter::stylesXml() {
    const QString font = fonts();
    // Font sizes are in half-points, so 24 is 12 pt. Spacing after is in twips, 160 being 8 pt,
    // and a line value of 360 with the "auto" rule means 360/240 = 1.5 lines. The one arg call
    // fills both places where the font stands. These defaults hold wherever a style or a run sets
    // nothing of its own.
    QString styles =
        QStringLiteral("<w:docDefaults><w:rPrDefault><w:rPr>%1<w:sz w:val=\"24\"/>"
                       "<w:szCs w:val=\"24\"/><w:rtl/><w:lang w:val=\"fa-IR\" "
                       "w:bidi=\"fa-IR\"/></w:rPr></w:rPrDefault>"
                       "<w:pPrDefault><w:pPr><w:bidi/><w:spacing w:after=\"160\" "
                       "w:line=\"360\" w:lineRule=\"auto\"/></w:pPr></w:pPrDefault>"
                       "</w:docDefaults>"
                       "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\">"
                       "<w:name w:val=\"Normal\"/><w:qFormat/><w:pPr><w:bidi/></w:pPr>"
                       "<w:rPr>%1<w:rtl/></w:rPr></w:style>")
            .arg(font);
    // The style id is the one documentXml gives the title paragraph. Size 40 is 20 pt.
    styles += QStringLiteral("<w:style w:type=\"paragraph\" w:styleId=\"Title\">"
                             "<w:name w:val=\"Title\"/><w:basedOn w:val=\"Normal\"/>"
                             "<w:next w:val=\"Normal\"/><w:qFormat/><w:pPr><w:bidi/>"
                             "<w:spacing w:after=\"240\"/><w:jc w:val=\"center\"/></w:pPr>"
                             "<w:rPr><w:b/><w:bCs/><w:sz w:val=\"40\"/><w:szCs w:val=\"40\"/>"
                             "</w:rPr></w:style>");
    // Half-points again: 18, 16 and 14 pt for levels 1 to 3.
    const int sizes[] = {36, 32, 28};
    // The ids must match the "Heading%1" that paragraph writes. Outline levels count from 0, so
    // Heading1 gets outline level 0; they are what Word's navigation pane and tables of contents
    // go by. keepNext holds a heading on the same page as the text that follows it.
    for (int level = 1; level <= 3; ++level)
        styles += QStringLiteral("<w:style w:type=\"paragraph\" w:styleId=\"Heading%1\">"
                                 "<w:name w:val=\"heading %1\"/><w:basedOn w:val=\"Normal\"/>"
                                 "<w:next w:val=\"Normal\"/><w:qFormat/><w:pPr><w:keepNext/>"
                                 "<w:keepLines/><w:bidi/><w:spacing w:before=\"240\" "
                                 "w:after=\"120\"/><w:outlineLvl w:val=\"%2\"/></w:pPr>"
                                 "<w:rPr><w:b/><w:bCs/><w:sz w:val=\"%3\"/><w:szCs w:val=\"%3\"/>"
                                 "</w:rPr></w:style>")
                      .arg(level)
                      .arg(level - 1)
                      .arg(sizes[level - 1]);
    // contextualSpacing drops the gap between neighbouring list items, which share this style. The
    // Header style's two tab stops, the centre at 4535 and the end at 9070 twips, serve the two
    // tabs that headerXml writes. They are fixed numbers, so changing the page width or margins
    // does not move them.
    styles += QStringLiteral(
        "<w:style w:type=\"paragraph\" w:styleId=\"ListParagraph\">"
        "<w:name w:val=\"List Paragraph\"/><w:basedOn w:val=\"Normal\"/><w:qFormat/>"
        "<w:pPr><w:bidi/><w:spacing w:after=\"80\"/><w:contextualSpacing/></w:pPr></w:style>"
        "<w:style w:type=\"paragraph\" w:styleId=\"Header\"><w:name w:val=\"header\"/>"
        "<w:basedOn w:val=\"Normal\"/><w:pPr><w:bidi/><w:tabs><w:tab w:val=\"center\" "
        "w:pos=\"4535\"/><w:tab w:val=\"right\" w:pos=\"9070\"/></w:tabs><w:spacing "
        "w:after=\"0\"/></w:pPr><w:rPr><w:sz w:val=\"20\"/><w:szCs w:val=\"20\"/></w:rPr>"
        "</w:style>"
        "<w:style w:type=\"paragraph\" w:styleId=\"Footer\"><w:name w:val=\"footer\"/>"
        "<w:basedOn w:val=\"Normal\"/><w:pPr><w:bidi/><w:spacing w:after=\"0\"/>"
        "<w:jc w:val=\"center\"/></w:pPr><w:rPr><w:sz w:val=\"20\"/><w:szCs w:val=\"20\"/>"
        "</w:rPr></w:style>");
    return (QString::fromLatin1(xmlHead) + QStringLiteral("<w:styles xmlns:w=\"") +
            QLatin1String(wordNs) + QStringLiteral("\">") + styles + QStringLiteral("</w:styles>"))
        .toUtf8();
}

QByteArray DocxWriter::numberingXml(const ExportDocument &document) {
    // Two definitions: bullets, and decimal numbers; nine levels each, indented from the
    // start edge (the right one in these right-to-left paragraphs).
    auto levels = [](bool ordered) {
        QString out;
        const QString bullets[] = {QStringLiteral("•"), QStringLiteral("◦"), QStringLiteral("▪")};
        for (int level = 0; level < 9; ++level) {
            // In a level's text "%n" stands for the counter of level n, counted from 1: level 0
            // gets "%1." and level 1 gets "%2.", so a nested item shows only its own number.
            // Bullets repeat every three levels, level 3 using the first sign again. The text is
            // indented by 720 twips a level, 720 at level 0 and 6480 at level 8, with the marker
            // hanging 360 before it.
            const QString format = ordered ? QStringLiteral("decimal") : QStringLiteral("bullet");
            const QString text = ordered ? QStringLiteral("%") + QString::number(level + 1) + u'.'
                                         : bullets[level % 3];
            // Concatenated, not formatted: the level text holds a "%1" of its own.
            out += QStringLiteral("<w:lvl w:ilvl=\"") + QString::number(level) +
                   QStringLiteral("\"><w:start w:val=\"1\"/><w:numFmt w:val=\"") + format +
                   QStringLiteral("\"/><w:lvlText w:val=\"") + attr(text) +
                   QStringLiteral("\"/><w:lvlJc w:val=\"left\"/><w:pPr><w:bidi/>"
                                  "<w:ind w:left=\"") +
                   QString::number(720 * (level + 1)) +
                   QStringLiteral("\" w:hanging=\"360\"/></w:pPr></w:lvl>");
        }
        return out;
    };
    // The schema wants all abstract definitions before the first w:num, so both are written here
    // and the instances are appended after them.
    QString body = QStringLiteral("<w:abstractNum w:abstractNumId=\"0\">"
                                  "<w:multiLevelType w:val=\"hybridMultilevel\"/>") +
                   levels(false) +
                   QStringLiteral("</w:abstractNum><w:abstractNum w:abstractNumId=\"1\">"
                                  "<w:multiLevelType w:val=\"hybridMultilevel\"/>") +
                   levels(true) + QStringLiteral("</w:abstractNum>");
    // Bulleted items all share this one instance, as they have no count to restart.
    body += QStringLiteral("<w:num w:numId=\"%1\"><w:abstractNumId w:val=\"0\"/></w:num>")
                .arg(bulletNumId);
    const QMap<int, int> numIds = orderedNumIds(document);
    // All ordered lists point at the same decimal definition, and without the start override Word
    // would go on counting from one list to the next: a second list after three items would begin
    // at 4. Only level 0 needs it, since deeper levels restart by themselves under a new parent
    // item.
    for (const int numId : numIds)
        body += QStringLiteral("<w:num w:numId=\"%1\"><w:abstractNumId w:val=\"1\"/>"
                               "<w:lvlOverride w:ilvl=\"0\"><w:startOverride w:val=\"1\"/>"
                               "</w:lvlOverride></w:num>")
                    .arg(numId);
    return (QString::fromLatin1(xmlHead) + QStringLiteral("<w:numbering xmlns:w=\"") +
            QLatin1String(wordNs) + QStringLiteral("\">") + body + QStringLiteral("</w:numbering>"))
        .toUtf8();
}

QByteArray DocxWriter::headerXml(const ExportDocument &document) {
    // The case title at the start edge, the date at the end edge.
    QString content = runs(document.caseTitle, true, false);
    // The first tab goes to the centre stop of the Header style and the second to the end stop,
    // where the date then stands. With an empty case title the run before them is empty and the
    // date keeps its place.
    content += QStringLiteral("<w:r><w:tab/></w:r><w:r><w:tab/></w:r>");
    content += runs(document.dateText, false, false);
    return (QString::fromLatin1(xmlHead) + QStringLiteral("<w:hdr xmlns:w=\"") +
            QLatin1String(wordNs) + QStringLiteral("\" xmlns:r=\"") + QLatin1String(relNs) +
            QStringLiteral("\">") + simpleParagraph(QStringLiteral("Header"), content) +
            QStringLiteral("</w:hdr>"))
        .toUtf8();
}

QByteArray DocxWriter::footerXml() {
    // "صفحهٔ N از M" with the PAGE and NUMPAGES fields, which every reader fills in.
    auto field = [](const QString &name) {
        // A field is a sequence of runs: begin, the instruction, separate, the stored result, end.
        // The "1" is only that stored result, shown until the reader works out the real number.
        // The markers have to stay in this order and complete, or the field is broken.
        return QStringLiteral(
                   "<w:r><w:rPr><w:rtl/></w:rPr><w:fldChar w:fldCharType=\"begin\"/></w:r>"
                   "<w:r><w:rPr><w:rtl/></w:rPr><w:instrText xml:space=\"preserve\"> %1 "
                   "</w:instrText></w:r><w:r><w:rPr><w:rtl/></w:rPr>"
                   "<w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:rPr><w:rtl/></w:rPr>"
                   "<w:t>1</w:t></w:r><w:r><w:rPr><w:rtl/></w:rPr>"
                   "<w:fldChar w:fldCharType=\"end\"/></w:r>")
            .arg(name);
    };
    // The spaces inside the literals separate the words from the numbers; the field runs add none
    // of their own.
    const QString content =
        runs(QStringLiteral("صفحهٔ "), false, false) + field(QStringLiteral("PAGE")) +
        runs(QStringLiteral(" از "), false, false) + field(QStringLiteral("NUMPAGES"));
    return (QString::fromLatin1(xmlHead) + QStringLiteral("<w:ftr xmlns:w=\"") +
            QLatin1String(wordNs) + QStringLiteral("\" xmlns:r=\"") + QLatin1String(relNs) +
            QStringLiteral("\">") + simpleParagraph(QStringLiteral("Footer"), content) +
            QStringLiteral("</w:ftr>"))
        .toUtf8();
}

// Packs all parts into an archive held in memory; nothing is written to disk here. The entry names
// are the paths that contentTypesXml and the two relationship parts refer to, so renaming one
// means changing it there too. An exception from addEntry leaves without returning any bytes.
QByteArray DocxWriter::write(const ExportDocument &document) {
    QBuffer buffer;
    QuaZip zip(&buffer);
    if (!zip.open(QuaZip::mdCreate))
        throw StateError(QStringLiteral("ساختن فایل Word ممکن نشد"));
    addEntry(zip, QStringLiteral("[Content_Types].xml"), contentTypesXml());
    addEntry(zip, QStringLiteral("_rels/.rels"), packageRelsXml());
    addEntry(zip, QStringLiteral("word/document.xml"), documentXml(document));
    addEntry(zip, QStringLiteral("word/_rels/document.xml.rels"), documentRelsXml());
    addEntry(zip, QStringLiteral("word/styles.xml"), stylesXml());
    addEntry(zip, QStringLiteral("word/numbering.xml"), numberingXml(document));
    addEntry(zip, QStringLiteral("word/settings.xml"), settingsXml());
    addEntry(zip, QStringLiteral("word/fontTable.xml"), fontTableXml());
    addEntry(zip, QStringLiteral("word/header1.xml"), headerXml(document));
    addEntry(zip, QStringLiteral("word/footer1.xml"), footerXml());
    addEntry(zip, QStringLiteral("docProps/core.xml"), coreXml(document));
    // Closing writes the archive's central directory, without which no reader can open it. The
    // buffer is therefore taken only after the close and its error check.
    zip.close();
    if (zip.getZipError() != 0)
        throw StateError(QStringLiteral("ساختن فایل Word ممکن نشد"));
    return buffer.data();
}

} // namespace kelvora
