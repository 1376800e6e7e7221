#pragma once

#include "kelvora_export.h"

#include "features/palette/palette_ranking.h"
#include "features/palette/palette_sources.h"

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QWidget>
#include <memory>

class QLineEdit;
class QListView;
class QStandardItemModel;
class QTimer;

namespace kelvora {

// The palette's body: one field and a ranked list under section headings. Ranks on every
// keystroke from what the sources already hold; after a pause in typing it also asks the
// library's text search, and reads the laws and a named law's articles when they are not cached.
// Up/Down move over the items (never the headings), Enter chooses; the choice is remembered.
class KELVORA_APP_EXPORT PaletteView : public QWidget {
    Q_OBJECT
public:
    static constexpr int textSearchPauseMs = 300;
    static constexpr int minTextQuery = 2; // letters before the text search is asked
    static constexpr int rowHeight = 52;
    static constexpr int headingHeight = 30;

    PaletteView(std::shared_ptr<PaletteCaseSource> cases, std::shared_ptr<PaletteLawSource> laws,
                QList<PaletteAction> actions, QWidget *parent = nullptr);

    QLineEdit *field() const { return _field; }
    QListView *list() const { return _list; }
    // What the list shows now (the typed ranking, then the text hits of the current query).
    const PaletteResult &result() const { return _shown; }
    // The highlighted item, or null.
    const PaletteItem *currentItem() const;
    // The queries whose text search answered and were shown (the stale ones are not).
    const QStringList &shownTextQueries() const { return _shownTextQueries; }
    int textSearchCount() const { return _textSearchCount; }

    // The height that shows the field and every row without scrolling.
    int preferredHeight() const;
    static inline const QString nothingFoundText =
        QStringLiteral("نتیجه‌ای پیدا نشد");

    // Moves the highlight by `delta` items, skipping headings, stopping at the ends.
    void moveHighlight(int delta);
    // Chooses the highlighted item: remembers it and emits chosen().
    void chooseCurrent();

Q_SIGNALS:
    void chosen(const kelvora::PaletteItem &item);
    // After every change of the list (a keystroke, text hits, laws or articles arriving).
    void listChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _queryChanged();
    void _rerank();
    QCoro::Task<> _loadLaws();
    QCoro::Task<> _loadArticles(qint64 lawId);
    QCoro::Task<> _runTextSearch();

    std::shared_ptr<PaletteCaseSource> _cases;
    std::shared_ptr<PaletteLawSource> _laws;
    PaletteIndex _index;
    QList<PaletteItem> _recent;
    PaletteResult _shown;
    QList<const PaletteItem *> _rowItems; // per list row; null for a heading
    QLineEdit *_field;
    QListView *_list;
    QStandardItemModel *_model;
    QTimer *_textTimer;
    // Bumped by every keystroke: a text search answering for an older query is dropped.
    int _textGeneration = 0;
    QString _textQuery; // the query the hits below are for
    QList<LibraryTextMatch> _textHits;
    QStringList _shownTextQueries;
    int _textSearchCount = 0;
    QSet<qint64> _articlesAsked;
};

} // namespace kelvora
