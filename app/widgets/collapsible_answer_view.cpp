/*
 * Shows an answer whole in one HtmlViewer, or as collapsible panels when it can be cut into
 * sections. A panel builds its body the first time it opens and reports it through bodyBuilt,
 * which leads to _watchCitations. The citation resolver may arrive before or after a body exists:
 * setCitationResolver reaches the bodies already built, and _watchCitations hands it to those
 * built later. Because a law may be named in an earlier section, each section body also gets the
 * preceding text as its lead. viewerHolding uses the same lead to search sections that have not
 * been opened.
 */
#include "widgets/collapsible_answer_view.h"

#include "configs/theme.h"
#include "utils/answer_html.h"
#include "utils/answer_section_parser.h"
#include "utils/html_text_utils.h"
#include "widgets/general/app_fonts.h"
#include "widgets/general/material_icons.h"
#include "widgets/html_viewer.h"

#include <QAbstractButton>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <functional>

namespace kelvora {

namespace {

constexpr qreal panelRadius = 12;
constexpr int headerHeight = 52;
constexpr int headerPadding = 16;
constexpr int chevronSize = 22;
constexpr qreal panelFillOpacity = 0.32;
constexpr qreal highlightedFrameOpacity = 0.28;
constexpr qreal frameOpacity = 0.14;

// Scales the alpha the colour already has: 0.5 at opacity 0.6 becomes 0.3.
QColor withOpacity(QColor color, qreal opacity) {
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

// `over` at `opacity` laid over the opaque `base`.
QColor blended(const QColor &base, const QColor &over, qreal opacity) {
    // Each channel moves from base towards over: 200 and 100 at 0.32 give 168. The result is
    // opaque, whatever alpha the inputs have.
    auto mix = [opacity](int a, int b) {
        return int(qRound(a + (b - a) * opacity));
    };
    return QColor(mix(base.red(), over.red()), mix(base.green(), over.green()),
                  mix(base.blue(), over.blue()));
}

// A section body: the content under the answer view's own body rules.
class SectionBody : public HtmlViewer {
public:
    // No background colour is passed, as the panel paints the fill behind the body.
    SectionBody(const QString &content, QWidget *parent) : HtmlViewer(content, {}, parent) {}

protected:
    // Section bodies take their page from buildHtml; the whole-answer viewer is a plain HtmlViewer
    // and does not come through here.
    QString pageFor(const QString &content, const ColorScheme &colors) const override {
        return CollapsibleAnswerView::buildHtml(content, colors);
    }
    bool justifiesHeadings() const override { return true; }
};

// The tappable title row of a panel, with the chevron at the end side.
class PanelHeader : public QAbstractButton {
public:
    PanelHeader(const QString &title, bool highlighted, QWidget *parent)
        : QAbstractButton(parent), _highlighted(highlighted) {
        setText(title);
        // The checked state is the expansion state itself: isExpanded reads it and toggled drives
        // AnswerPanel::setExpanded, so there is no second flag to keep in step.
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setAccessibleName(title);
    }

    QSize sizeHint() const override { return QSize(200, headerHeight); }
    QSize minimumSizeHint() const override { return QSize(0, headerHeight); }

protected:
    void paintEvent(QPaintEvent *) override {
        const ColorScheme &colors = CurrentTheme::get().colors;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // Laid out left to right, then mirrored: the title at the start, the chevron at the end.
        QRect chevron(width() - headerPadding - chevronSize, (height() - chevronSize) / 2,
                      chevronSize, chevronSize);
        // Three paddings are taken off: before the title, between title and chevron, and after the
        // chevron. At width 400 the title covers 16 to 346 and the chevron 362 to 384; mirrored,
        // the chevron starts at 16 and the title at 54.
        QRect title(headerPadding, 0, width() - 3 * headerPadding - chevronSize, height());
        if (rtl) {
            chevron = QStyle::visualRect(Qt::RightToLeft, rect(), chevron);
            title = QStyle::visualRect(Qt::RightToLeft, rect(), title);
        }
        painter.setFont(
            AppFonts::vazir(CollapsibleAnswerView::titlePixelSize, _highlighted ? 800 : 700));
        painter.setPen(_highlighted ? colors.primary : colors.onSurface);
        // Absolute: the rectangle is already mirrored, the painter must not flip it once more.
        painter.drawText(title,
                         Qt::AlignVCenter | Qt::AlignAbsolute |
                             (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::TextSingleLine,
                         painter.fontMetrics().elidedText(text(), Qt::ElideRight, title.width()));

        painter.save();
        // The origin moves to the middle of the chevron so that the half turn for an open panel
        // spins it in place. The restore below must come before the focus frame, which is drawn in
        // widget coordinates.
        painter.translate(QRectF(chevron).center());
        if (isChecked())
            painter.rotate(180);
        MaterialIcons::paint(
            painter, QRectF(-chevronSize / 2.0, -chevronSize / 2.0, chevronSize, chevronSize),
            MaterialIcons::expandMore, IconVariant::round, colors.onSurfaceVariant);
        painter.restore();
        if (hasFocus()) {
            QPen pen(withOpacity(colors.primary, 0.6), 1.5);
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), panelRadius - 2,
                                    panelRadius - 2);
        }
    }

private:
    bool _highlighted;
};

// One section: the header and, while expanded, its body inside a rounded frame.
class AnswerPanel : public QWidget {
public:
    AnswerPanel(const AnswerSection &section, bool highlighted, QWidget *parent)
        : QWidget(parent), _content(section.content), _highlighted(highlighted) {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        _header = new PanelHeader(section.title, highlighted, this);
        layout->addWidget(_header);
        QObject::connect(_header, &QAbstractButton::toggled, this,
                         [this](bool expanded) { setExpanded(expanded); });
    }

    bool isExpanded() const { return _header->isChecked(); }
    // Null until the panel has been opened once; after that the same viewer stays, also while
    // collapsed.
    HtmlViewer *body() const { return _body; }
    const QString &content() const { return _content; }
    // Called once, when the body is built, so it must be set before the first expansion.
    std::function<void(HtmlViewer *)> bodyBuilt;
    // The panel's position among the sections, used to find its citation lead.
    int index = 0;
    PanelHeader *header() const { return _header; }

    // Works in two steps when the state changes. On a closed panel, setExpanded(true) checks the
    // header and returns; toggled then calls this again with the states equal, and that call
    // builds and shows the body. A click on the header enters directly at the second step.
    // Collapsing a panel that was never opened builds nothing.
    void setExpanded(bool expanded) {
        if (_header->isChecked() != expanded) {
            _header->setChecked(expanded); // comes back here through toggled
            return;
        }
        if (expanded && !_body) {
            // The body sits under the title with the header's side padding.
            _bodyBox = new QWidget(this);
            auto *box = new QVBoxLayout(_bodyBox);
            box->setContentsMargins(headerPadding, 0, headerPadding, headerPadding);
            _body = new SectionBody(_content, _bodyBox);
            box->addWidget(_body);
            layout()->addWidget(_bodyBox);
            // Runs before the box is made visible, so a resolver already at hand reaches the body
            // before it is shown.
            if (bodyBuilt)
                bodyBuilt(_body);
        }
        if (_bodyBox)
            _bodyBox->setVisible(expanded);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        const ColorScheme &colors = CurrentTheme::get().colors;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // Blended into an opaque colour, so the fill does not depend on what lies behind the
        // panel.
        painter.setBrush(blended(colors.surface, colors.surfaceContainerHighest, panelFillOpacity));
        painter.setPen(QPen(_highlighted ? withOpacity(colors.primary, highlightedFrameOpacity)
                                         : withOpacity(colors.outline, frameOpacity),
                            1));
        painter.drawRoundedRect(frame, panelRadius, panelRadius);
    }

private:
    QString _content;
    bool _highlighted;
    PanelHeader *_header;
    QWidget *_bodyBox = nullptr;
    HtmlViewer *_body = nullptr;
};

} // namespace

// Sections are cut from the prepared answer, so deep nesting is flattened before any parser
// or document sees it. An answer too long to split at once is shown whole, in stretches.
QList<AnswerSection> CollapsibleAnswerView::sectionsOf(const QString &answer) {
    // The length is measured before flattening, and an answer of exactly the limit is still cut.
    // The empty list makes the constructor use a single viewer.
    if (answer.size() > maxSectionedLength)
        return {};
    return AnswerSectionParser::parseSections(AnswerHtml::flattened(answer));
}

CollapsibleAnswerView::CollapsibleAnswerView(const QString &answer, const QColor &background,
                                             QWidget *parent)
    : CollapsibleAnswerView(answer, sectionsOf(answer), background, parent) {}

// Takes sections already cut; `answer` itself is shown just when there are none. The initial index
// is computed from the _sections member, as the parameter has been moved from by then, so
// _sections must be declared before _initialSectionIndex.
CollapsibleAnswerView::CollapsibleAnswerView(const QString &answer, QList<AnswerSection> sections,
                                             const QColor &background, QWidget *parent)
    : QWidget(parent), _sections(std::move(sections)),
      _initialSectionIndex(AnswerSectionParser::initialSectionIndex(_sections)),
      _background(background) {
    setLayoutDirection(Qt::RightToLeft);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (_sections.isEmpty()) {
        _wholeAnswer = new HtmlViewer(answer, background, this);
        _wholeAnswer->setObjectName(QStringLiteral("answer-whole"));
        layout->addWidget(_wholeAnswer);
        // The index -1 says that no section comes before this viewer, so it gets no lead.
        _watchCitations(_wholeAnswer, -1);
        return;
    }
    for (qsizetype i = 0; i < _sections.size(); ++i) {
        const bool initial = i == _initialSectionIndex;
        auto *panel = new AnswerPanel(_sections[i], initial, this);
        panel->setObjectName(QStringLiteral("answer-section-%1").arg(i));
        panel->header()->setObjectName(QStringLiteral("answer-section-header-%1").arg(i));
        layout->addWidget(panel);
        layout->addSpacing(panelGap);
        _panels.append(panel);
        panel->index = int(i);
        // Must be in place before the initial panel is expanded below, or its body would be built
        // without being watched.
        panel->bodyBuilt = [this, i](HtmlViewer *body) {
            _watchCitations(body, int(i));
        };
        if (initial)
            panel->setExpanded(true);
    }
}

// An index out of range counts as collapsed, which includes any index while the answer is shown
// whole. The cast relies on the constructor filling _panels with AnswerPanel objects.
bool CollapsibleAnswerView::isExpanded(int index) const {
    if (index < 0 || index >= _panels.size())
        return false;
    return static_cast<AnswerPanel *>(_panels[index])->isExpanded();
}

void CollapsibleAnswerView::setExpanded(int index, bool expanded) {
    if (index >= 0 && index < _panels.size())
        static_cast<AnswerPanel *>(_panels[index])->setExpanded(expanded);
}

// Null for a bad index and also for a section not opened yet; asking does not build the body.
HtmlViewer *CollapsibleAnswerView::sectionBody(int index) const {
    if (index < 0 || index >= _panels.size())
        return nullptr;
    return static_cast<AnswerPanel *>(_panels[index])->body();
}

// Meant to run once for each viewer, as a second call would connect the signal again and forward
// each activation twice. Without a resolver the marking is left to setCitationResolver.
void CollapsibleAnswerView::_watchCitations(HtmlViewer *viewer, int index) {
    connect(viewer, &HtmlViewer::citationActivated, this,
            &CollapsibleAnswerView::citationActivated);
    if (_citations)
        _markCitations(viewer, index);
}

void CollapsibleAnswerView::_markCitations(HtmlViewer *viewer, int index) {
    // The sections before it are read once the library has answered, not with the first screen.
    if (index >= 0)
        viewer->setCitationLead(citationLead(index));
    // Given after the lead, so that the lead is already in place for any marking the resolver sets
    // off.
    viewer->setCitationResolver(_citations);
}

// Panels without a body are passed over; they pick up the stored resolver through bodyBuilt when
// first opened.
void CollapsibleAnswerView::setCitationResolver(std::shared_ptr<const CitationResolver> resolver) {
    _citations = std::move(resolver);
    if (_wholeAnswer)
        _wholeAnswer->setCitationResolver(_citations);
    for (QWidget *widget : _panels) {
        auto *panel = static_cast<AnswerPanel *>(widget);
        if (HtmlViewer *body = panel->body())
            _markCitations(body, panel->index);
    }
}

// Finds the first section citing the article with this key, opens it and returns its viewer. The
// whole-answer viewer is returned without looking for the key. Without a resolver the result is
// null, since keys of unopened sections come from resolving their text.
HtmlViewer *CollapsibleAnswerView::viewerHolding(const QString &key) {
    if (_wholeAnswer)
        return _wholeAnswer;
    if (!_citations)
        return nullptr;
    for (QWidget *widget : _panels) {
        auto *panel = static_cast<AnswerPanel *>(widget);
        bool holds = false;
        // A built body already has its marks, so their keys are compared and the text is not
        // resolved again.
        if (HtmlViewer *body = panel->body()) {
            for (const CitationMark &mark : body->citationMarks())
                holds = holds || mark.key == key;
        }
        if (!holds && !panel->body()) {
            // A section not opened yet: its text, read as the body would show it, after the
            // text of the sections before it.
            const QString lead = citationLead(panel->index);
            const QString text = lead + HtmlTextUtils::plainTextFromHtml(panel->content());
            for (const ResolvedCitation &c : _citations->resolve(recognizeCitations(text))) {
                // Citations from the lead belong to earlier sections. With a lead of 300
                // characters, one at 280 is skipped and one at 310 is this section's own.
                if (c.citation.start < lead.size())
                    continue;
                for (const ResolvedArticle &a : c.articles)
                    holds = holds || CitationMarks::keyOf(c, a) == key;
            }
        }
        if (holds) {
            // Expanding builds the body if there was none, so the pointer returned next is not
            // null.
            panel->setExpanded(true);
            return panel->body();
        }
    }
    return nullptr;
}

namespace {

// Shared by citationText and citationLead so that both lay out a title in the same way.
void appendSectionTitle(QString *text, const AnswerSection &section) {
    text->append(section.title);
    text->append(u'\n');
}

} // namespace

// Two sections T1, C1 and T2, C2 give T1, C1, T2, C2, each followed by a line break.
QString CollapsibleAnswerView::citationText(const QList<AnswerSection> &sections) {
    QString text;
    for (const AnswerSection &section : sections) {
        appendSectionTitle(&text, section);
        text.append(HtmlTextUtils::plainTextFromHtml(section.content));
        text.append(u'\n');
    }
    return text;
}

// The lead ends with the section's own title, which the panel header shows and the body lacks: a
// law named there can still be referred to in the body. For index 1 it is T1, C1, T2, each
// followed by a line break; for index 0 just T1.
QString CollapsibleAnswerView::citationLead(int index) const {
    if (index < 0 || index >= _sections.size())
        return QString();
    QString lead;
    for (int i = 0; i <= index; ++i) {
        appendSectionTitle(&lead, _sections[i]);
        if (i == index)
            break;
        // The plain texts are cached on first use. As i rises from 0, an append always lands at
        // position i, so _sectionTexts[i] stays paired with _sections[i]; changing _sections would
        // require clearing the cache.
        if (_sectionTexts.size() <= i)
            _sectionTexts.append(HtmlTextUtils::plainTextFromHtml(_sections[i].content));
        lead.append(_sectionTexts[i]);
        lead.append(u'\n');
    }
    return lead;
}

QString CollapsibleAnswerView::buildHtml(const QString &content, const ColorScheme &colors) {
    // The colours are written into the page text, so another scheme needs the page built anew.
    const QString style =
        QStringLiteral(
            "body { margin: 0; padding: 0; direction: rtl; background: transparent; "
            "color: %1; font-size: 14.5px; line-height: 1.6; text-align: justify; }\n"
            "p { margin-bottom: 12px; text-align: justify; }\n"
            "li { margin-bottom: 6px; text-align: justify; }\n"
            "ul, ol { margin-right: 6px; margin-bottom: 12px; padding: 0; text-align: justify; }\n"
            "strong, b { color: %2; }\n"
            "em { font-style: italic; }\n")
            .arg(HtmlViewer::toCssColor(colors.onSurface), HtmlViewer::toCssColor(colors.primary));
    // The content is joined on after arg has run, so a percent sign and digit in the answer stay
    // as they are.
    return QStringLiteral("<html dir=\"rtl\"><head><meta charset=\"UTF-8\"><style>\n") + style +
           QStringLiteral("</style></head><body>") + content + QStringLiteral("</body></html>");
}

void CollapsibleAnswerView::setBackgroundColor(const QColor &color) {
    if (_background == color)
        return;
    _background = color;
    // The whole-answer viewer has its own copy of the colour; with sections, this widget's
    // paintEvent fills the area around the panels.
    if (_wholeAnswer)
        _wholeAnswer->setBackgroundColor(color);
    update();
}

void CollapsibleAnswerView::paintEvent(QPaintEvent *) {
    // An invalid colour means no fill, so whatever is behind the view shows through.
    if (!_background.isValid())
        return;
    QPainter painter(this);
    painter.fillRect(rect(), _background);
}

} // namespace kelvora
