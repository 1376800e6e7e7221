#include "utils/answer_section_parser.h"

#include <gumbo.h>

#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kelvora {

namespace {

struct OutputDeleter {
    void operator()(GumboOutput *output) const {
        gumbo_destroy_output(&kGumboDefaultOptions, output);
    }
};

bool isElement(const GumboNode *node) {
    return node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE;
}

bool isH3(const GumboNode *node) {
    return isElement(node) && node->v.element.tag == GUMBO_TAG_H3 &&
           node->v.element.tag_namespace == GUMBO_NAMESPACE_HTML;
}

std::string tagName(const GumboElement &element) {
    if (element.tag != GUMBO_TAG_UNKNOWN)
        return gumbo_normalized_tagname(element.tag);
    GumboStringPiece piece = element.original_tag;
    gumbo_tag_from_original_text(&piece);
    std::string name(piece.data ? piece.data : "", piece.length);
    for (char &c : name)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return name;
}

bool isVoid(GumboTag tag) {
    switch (tag) {
    case GUMBO_TAG_AREA:
    case GUMBO_TAG_BASE:
    case GUMBO_TAG_BASEFONT:
    case GUMBO_TAG_BGSOUND:
    case GUMBO_TAG_BR:
    case GUMBO_TAG_COL:
    case GUMBO_TAG_EMBED:
    case GUMBO_TAG_FRAME:
    case GUMBO_TAG_HR:
    case GUMBO_TAG_IMG:
    case GUMBO_TAG_INPUT:
    case GUMBO_TAG_KEYGEN:
    case GUMBO_TAG_LINK:
    case GUMBO_TAG_META:
    case GUMBO_TAG_PARAM:
    case GUMBO_TAG_SOURCE:
    case GUMBO_TAG_TRACK:
    case GUMBO_TAG_WBR:
        return true;
    default:
        return false;
    }
}

// Elements whose text is written as it is, without escaping.
bool keepsRawText(GumboTag tag) {
    switch (tag) {
    case GUMBO_TAG_STYLE:
    case GUMBO_TAG_SCRIPT:
    case GUMBO_TAG_XMP:
    case GUMBO_TAG_IFRAME:
    case GUMBO_TAG_NOEMBED:
    case GUMBO_TAG_NOFRAMES:
    case GUMBO_TAG_PLAINTEXT:
    case GUMBO_TAG_NOSCRIPT:
        return true;
    default:
        return false;
    }
}

void appendEscaped(std::string &out, std::string_view text, bool attribute) {
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '&') {
            out += "&amp;";
        } else if (c == '\xC2' && i + 1 < text.size() && text[i + 1] == '\xA0') {
            out += "&nbsp;"; // U+00A0 in UTF-8
            ++i;
        } else if (attribute && c == '"') {
            out += "&quot;";
        } else if (!attribute && c == '<') {
            out += "&lt;";
        } else if (!attribute && c == '>') {
            out += "&gt;";
        } else {
            out += c;
        }
    }
}

void serializeChildren(std::string &out, const GumboNode *node);

// An element as its outer HTML; text escaped as HTML writes it. Comments are left out: they
// were never meant to be seen.
void serializeNode(std::string &out, const GumboNode *node, bool rawText) {
    switch (node->type) {
    case GUMBO_NODE_ELEMENT:
    case GUMBO_NODE_TEMPLATE: {
        const GumboElement &element = node->v.element;
        const std::string name = tagName(element);
        out += '<';
        out += name;
        for (unsigned i = 0; i < element.attributes.length; ++i) {
            const auto *attribute = static_cast<const GumboAttribute *>(element.attributes.data[i]);
            out += ' ';
            out += attribute->name;
            out += "=\"";
            appendEscaped(out, attribute->value, true);
            out += '"';
        }
        out += '>';
        if (element.tag_namespace == GUMBO_NAMESPACE_HTML && isVoid(element.tag))
            return;
        serializeChildren(out, node);
        out += "</";
        out += name;
        out += '>';
        return;
    }
    case GUMBO_NODE_TEXT:
    case GUMBO_NODE_WHITESPACE:
    case GUMBO_NODE_CDATA:
        if (rawText)
            out += node->v.text.text;
        else
            appendEscaped(out, node->v.text.text, false);
        return;
    default:
        return;
    }
}

void serializeChildren(std::string &out, const GumboNode *node) {
    const GumboElement &element = node->v.element;
    const bool raw = element.tag_namespace == GUMBO_NAMESPACE_HTML && keepsRawText(element.tag);
    for (unsigned i = 0; i < element.children.length; ++i)
        serializeNode(out, static_cast<const GumboNode *>(element.children.data[i]), raw);
}

// The text of every descendant text node, in order.
void appendTextContent(std::string &out, const GumboNode *node) {
    if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE ||
        node->type == GUMBO_NODE_CDATA) {
        out += node->v.text.text;
        return;
    }
    if (!isElement(node))
        return;
    const GumboVector &children = node->v.element.children;
    for (unsigned i = 0; i < children.length; ++i)
        appendTextContent(out, static_cast<const GumboNode *>(children.data[i]));
}

// Every h3 element of the tree, in document order.
std::vector<const GumboNode *> headingsOf(const GumboNode *root) {
    std::vector<const GumboNode *> headings;
    std::vector<const GumboNode *> stack{root};
    while (!stack.empty()) {
        const GumboNode *node = stack.back();
        stack.pop_back();
        if (node->type != GUMBO_NODE_DOCUMENT && !isElement(node))
            continue;
        if (isH3(node))
            headings.push_back(node);
        const GumboVector &children = node->type == GUMBO_NODE_DOCUMENT ? node->v.document.children
                                                                        : node->v.element.children;
        for (unsigned i = children.length; i > 0; --i)
            stack.push_back(static_cast<const GumboNode *>(children.data[i - 1]));
    }
    return headings;
}

bool isPatternSpace(QChar c) {
    return c.isSpace() || c == QChar(0xFEFF);
}

} // namespace

QList<AnswerSection> AnswerSectionParser::parseSections(const QString &html) {
    const QByteArray utf8 = html.toUtf8();
    const std::unique_ptr<GumboOutput, OutputDeleter> output(
        gumbo_parse_with_options(&kGumboDefaultOptions, utf8.constData(), size_t(utf8.size())));
    QList<AnswerSection> sections;
    if (!output)
        return sections;

    std::string buffer;
    for (const GumboNode *heading : headingsOf(output->document)) {
        const GumboNode *parent = heading->parent;
        if (!parent || !isElement(parent))
            continue;
        const GumboVector &siblings = parent->v.element.children;
        const unsigned index = unsigned(heading->index_within_parent);
        if (index >= siblings.length || siblings.data[index] != heading)
            continue;

        buffer.clear();
        appendTextContent(buffer, heading);
        const QString title = QString::fromUtf8(buffer.data(), qsizetype(buffer.size())).trimmed();
        if (title.isEmpty())
            continue;

        buffer.clear();
        const bool raw = parent->v.element.tag_namespace == GUMBO_NAMESPACE_HTML &&
                         keepsRawText(parent->v.element.tag);
        for (unsigned i = index + 1; i < siblings.length; ++i) {
            const auto *node = static_cast<const GumboNode *>(siblings.data[i]);
            if (isH3(node))
                break;
            serializeNode(buffer, node, raw);
        }
        sections.append(
            {title, QString::fromUtf8(buffer.data(), qsizetype(buffer.size())).trimmed()});
    }
    return sections;
}

QString AnswerSectionParser::normalizeTitle(const QString &title) {
    QString out;
    out.reserve(title.size());
    bool inSpace = false;
    for (QChar c : title) {
        if (c == QChar(0x200C) || isPatternSpace(c)) {
            inSpace = true;
            continue;
        }
        if (inSpace && !out.isEmpty())
            out.append(u' ');
        inSpace = false;
        out.append(c);
    }
    return out;
}

int AnswerSectionParser::initialSectionIndex(const QList<AnswerSection> &sections) {
    for (qsizetype i = 0; i < sections.size(); ++i)
        if (normalizeTitle(sections[i].title) == expandedTitle)
            return int(i);
    return -1;
}

} // namespace kelvora
