#pragma once

#include "kelvora_export.h"

#include "utils/answer_html.h"
#include "widgets/citation_marks.h"

#include <QColor>
#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocumentFragment>
#include <QTimer>

#include <memory>
#include <optional>

class QTextDocumentFragment;

namespace kelvora {

struct ColorScheme;
class SecondaryButton;

// Shows an HTML fragment from the server as a right-to-left page in the theme's colours and
// the Vazirmatn face. Nothing outside the page is ever loaded: a resource that is not an
// inline "data:" image or one of the program's own is answered with a blank image (no network,
// no local files), and links open only through the URL launcher, for https and tel. The height
// follows the content, so the view sits in a scrolling page like a paragraph. The page is rebuilt
// when the theme changes and reloaded only when its text differs from the one loaded last. The
// fragment is prepared first (nesting capped, split into pieces): the first piece is loaded at once
// and each further one in its own turn of the event loop, up to a length, after which "نمایش ادامه"
// shows the next stretch. A long document is laid out again at a new width in steps, a few
// milliseconds per turn, keeping its height until the whole of it is laid out.
class KELVORA_APP_EXPORT HtmlViewer : public QTextBrowser {
    Q_OBJECT
public:
    static constexpr int initialHeight = 120;
    // Pages of a piece at least this long are converted to rich text on a pool thread.
    static constexpr qsizetype offThreadPageLength = 2 * 1024;
    // Documents of at least this many characters are laid out again at a new width in steps.
    static constexpr int steppedLayoutLength = 32 * 1024;
    // The time one step of that layout may take, in milliseconds.
    static constexpr int layoutStepMs = 8;

    explicit HtmlViewer(const QString &html = QString(), const QColor &background = QColor(),
                        QWidget *parent = nullptr);

    QString htmlFragment() const { return _fragment; }
    // A different fragment is loaded at once; the same one again changes nothing.
    void setHtmlFragment(const QString &html);
    // The colour behind the page; an invalid colour follows the theme's surface.
    QColor backgroundColor() const { return _background; }
    // Used from the next load on; a new background alone does not reload the page.
    void setBackgroundColor(const QColor &color);

    // The whole page shown for `fragment` (UTF-8 text once encoded).
    static QString buildPage(const QString &fragment, const QColor &background, const QColor &text,
                             const QColor &accent);
    // "#rrggbb" in lower case; the alpha channel is dropped.
    static QString toCssColor(const QColor &color);

    // The page loaded last (its first piece) and how many loads there were (rebuilding a
    // screen must not reload).
    const QString &lastLoadedPage() const { return _lastPage; }
    int loadCount() const { return _loadCount; }

    // Pieces of the fragment prepared so far (as far as it is shown, and one more), how many
    // are in the document, and how many will be once the ones asked for have been added.
    int pieceCount() const { return int(_pieces.size()); }
    int loadedPieceCount() const { return _loadedPieces; }
    int shownPieceCount() const { return _shownPieces; }
    // What "نمایش ادامه" does: the next stretch of pieces is added, one per turn.
    void showMore();
    // True while the document is being laid out again at a new width, step by step; the
    // height is the one from before until it is done.
    bool isLayingOut() const { return _layingOut; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Marks the cited articles of the page as links once the library has been asked (see
    // CitationMarks), from the next turn on and again after each piece or reload; null takes
    // no marks off but adds none.
    void setCitationResolver(std::shared_ptr<const CitationResolver> resolver);
    // The text this page follows in a longer one, read before it for the laws its citations
    // name (see CitationMarks::apply); set before the resolver.
    void setCitationLead(QString lead) { _citationLead = std::move(lead); }
    const QList<CitationMark> &citationMarks() const { return _marks; }
    // Where the first mark of `key` is, in the viewer's coordinates; none when not marked.
    std::optional<QRect> citationRect(const QString &key) const;

Q_SIGNALS:
    // A marked citation was clicked or entered (articleId 0 when it is not verified).
    void citationActivated(const QString &key, qint64 articleId);
    // After its marks were applied (for tests and the chips).
    void citationsMarked();

protected:
    // The page for a piece of the fragment in the given colours; section bodies give their own.
    virtual QString pageFor(const QString &content, const ColorScheme &colors) const;
    // True when headings are justified like the paragraphs (section bodies justify all).
    virtual bool justifiesHeadings() const { return false; }
    // Refuses every resource the program does not hold (see DocumentResources).
    QVariant loadResource(int type, const QUrl &name) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _load(bool force);
    bool _havePiece(int index);
    void _appendNextPiece();
    QCoro::Task<> _convertPiece(QString page);
    void _insertPiece(const QTextDocumentFragment &fragment);
    void _continueLoading();
    void _placeMoreButton();
    void _justifyParagraphs(int fromPosition);
    void _openLink(const QUrl &url);
    void _updateHeight();
    void _startSteppedLayout();
    void _layoutStep();
    void _stopSteppedLayout();
    void _scheduleMarks(int from);
    void _applyMarks();

    QString _fragment;
    QColor _background;
    std::unique_ptr<AnswerHtmlReader> _reader; // none once the fragment is read to its end
    QStringList _pieces;
    int _loadedPieces = 0;
    int _shownPieces = 0;
    QTimer _appendTimer;
    bool _converting = false; // a piece is being converted on a pool thread
    int _generation = 0;      // pages loaded so far; a converted piece of an older one is dropped
    SecondaryButton *_more = nullptr;
    QString _lastPage;
    int _loadCount = 0;
    int _height = initialHeight;
    QTimer _layoutTimer;
    bool _layingOut = false;
    std::optional<QTextDocumentFragment> _pendingPiece; // came in while laying out
    QTextBlock _laidOutTo;    // the last block laid out at the new width so far
    qreal _laidOutBottom = 0; // where it ends, in document coordinates
    std::shared_ptr<const CitationResolver> _citations;
    QList<CitationMark> _marks;
    QString _citationLead;
    QTimer _markTimer;
    int _markFrom = -1; // the earliest change not marked yet; -1 when none
};

} // namespace kelvora
