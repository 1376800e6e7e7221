#pragma once

#include "kelvora_export.h"

#include "utils/answer_section.h"

#include <QColor>
#include <QList>
#include <QWidget>

#include <memory>

class QVBoxLayout;

namespace kelvora {

struct ColorScheme;
class CitationResolver;
class HtmlViewer;

// An AI answer split at its level-3 headings into collapsible panels. The panel titled
// "تحلیل و استدلال" starts expanded and highlighted; the others start collapsed, and their
// bodies are built the first time they open, so a long answer shows its first screen fast.
// Without sections, or when the answer is longer than maxSectionedLength (splitting reads it
// whole, about 20 ms per 256 K characters), the whole answer is shown by one HtmlViewer.
class KELVORA_APP_EXPORT CollapsibleAnswerView : public QWidget {
    Q_OBJECT
public:
    CollapsibleAnswerView(const QString &answer, const QColor &background,
                          QWidget *parent = nullptr);
    // With the sections sectionsOf(answer) gave, computed beforehand (on a pool thread, say:
    // splitting a long answer takes longer than a frame).
    CollapsibleAnswerView(const QString &answer, QList<AnswerSection> sections,
                          const QColor &background, QWidget *parent = nullptr);

    // The sections the view shows for `answer`: none when it has no level-3 heading or is
    // longer than maxSectionedLength. Pure: safe on any thread.
    static QList<AnswerSection> sectionsOf(const QString &answer);

    // The colour drawn behind the sections (and behind the whole answer's viewer).
    void setBackgroundColor(const QColor &color);
    QColor backgroundColor() const { return _background; }

    // Computed once, when the view is made.
    const QList<AnswerSection> &sections() const { return _sections; }
    int initialSectionIndex() const { return _initialSectionIndex; }

    int panelCount() const { return int(_panels.size()); }
    bool isExpanded(int index) const;
    void setExpanded(int index, bool expanded);
    // The body of a panel (null until it was first expanded), or the whole answer's viewer.
    HtmlViewer *sectionBody(int index) const;
    HtmlViewer *wholeAnswerViewer() const { return _wholeAnswer; }

    // Marks the cited articles in every body shown now or later (see HtmlViewer).
    void setCitationResolver(std::shared_ptr<const CitationResolver> resolver);
    // The text the citations of an answer in `sections` are read from: each section's title on
    // a line, then its text. A section's citations are read after the text of those before it
    // (citationLead), so "همان قانون" in one section finds the law named in an earlier one,
    // and the chips (which count over the whole text) and the marks agree. Pure.
    static QString citationText(const QList<AnswerSection> &sections);
    // The text before the body of section `index` in citationText(sections()).
    QString citationLead(int index) const;
    // The body that holds a citation with `key`, its section opened (built if need be); null
    // when none does.
    HtmlViewer *viewerHolding(const QString &key);

    // The page of a section body: the content under the body rules of the answer view.
    static QString buildHtml(const QString &content, const ColorScheme &colors);

    static constexpr qsizetype maxSectionedLength = 256 * 1024;
    // Longer answers are best split (sectionsOf) away from the interface thread.
    static constexpr qsizetype inlineSplitLength = 32 * 1024;
    static constexpr int panelGap = 8;
    static constexpr int titlePixelSize = 14;

Q_SIGNALS:
    void citationActivated(const QString &key, qint64 articleId);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // `index` is the viewer's section, -1 for the whole answer.
    void _watchCitations(HtmlViewer *viewer, int index);
    void _markCitations(HtmlViewer *viewer, int index);

    QList<AnswerSection> _sections;
    int _initialSectionIndex = -1;
    QColor _background;
    QList<QWidget *> _panels;
    HtmlViewer *_wholeAnswer = nullptr;
    std::shared_ptr<const CitationResolver> _citations;
    mutable QStringList _sectionTexts; // each section's text, read once when first needed
};

} // namespace kelvora
