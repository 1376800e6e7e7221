#pragma once

#include "kelvora_export.h"

#include "models/library_article.h"
#include "models/library_law.h"
#include "models/library_text_search_result.h"
#include "services/api/law_library_api_service.h"

#include <QCoroTask>
#include <QWidget>
#include <memory>
#include <optional>

class QBoxLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QStandardItemModel;
class QTimer;
class QVBoxLayout;

namespace kelvora {

class ContentHeightListView;
class LawCard;
class LawLibrarySelector;
class LawMethodTabs;
class PrimaryButton;

// The law library browser: find one article by choosing a law and then one of its articles,
// or by typing part of an article's text and picking a hit of the server's text search. Below
// 600 wide the two methods are tabs of one card; from 600 they are stacked; from 900 they
// stand side by side. Overlapping text searches are settled by a generation counter, and a
// late answer for a law the user has since replaced is dropped.
class KELVORA_APP_EXPORT LawLibraryView : public QWidget {
    Q_OBJECT
public:
    enum class Method { text, select };
    enum class Layout { tabs, stacked, sideBySide };

    explicit LawLibraryView(std::shared_ptr<LawLibraryApiService> service,
                            QWidget *parent = nullptr);
    ~LawLibraryView() override;

    Method method() const { return _method; }
    Layout currentLayout() const { return _layout; }
    static Layout layoutFor(int width);

    const QList<LibraryLaw> &laws() const { return _laws; }
    bool isLawsLoading() const { return _lawsLoading; }
    std::optional<QString> lawsError() const { return _lawsError; }
    const std::optional<LibraryLaw> &chosenLaw() const { return _chosenLaw; }
    const std::optional<LibraryArticle> &chosenArticle() const { return _chosenArticle; }
    const QList<LibraryArticle> &articles() const { return _articles; }
    bool isArticlesLoading() const { return _articlesLoading; }
    const std::optional<LibraryTextSearchResult> &textResult() const { return _textResult; }
    bool isSearching() const { return _searching; }
    std::optional<QString> textSearchError() const { return _textSearchError; }

    QLineEdit *queryField() const { return _queryField; }
    QScrollArea *scrollArea() const { return _scroll; }

    static constexpr int minimumQueryLength = 3;
    static constexpr int debounceMs = 300;
    static constexpr int tabsBelow = 600;
    static constexpr int sideBySideFrom = 900;
    static constexpr int maxPageWidth = 1120;

Q_SIGNALS:
    // After each change of what the view shows (for tests).
    void stateChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<> _loadLaws();
    QCoro::Task<> _pickLaw();
    QCoro::Task<> _chooseLaw(LibraryLaw law);
    QCoro::Task<> _pickArticle();
    void _chooseArticle(const LibraryArticle &article);
    void _openChosen();
    void _open(const LibraryArticle &article);
    void _onQueryChanged(const QString &text);
    QCoro::Task<> _search(QString text, int generation);
    QCoro::Task<> _moreTextResults();
    void _setMethod(Method method);
    QWidget *_buildSelectSection();
    QWidget *_buildTextSection();
    LawCard *_section(const QString &icon, const QString &title, QWidget *content);
    void _applyLayout(int width);
    void _render();
    void _applyEmptyQuery();

    std::shared_ptr<LawLibraryApiService> _service;
    Method _method = Method::select;
    Layout _layout = Layout::stacked;
    bool _layoutApplied = false;

    QList<LibraryLaw> _laws;
    bool _lawsLoading = true;
    std::optional<QString> _lawsError;
    std::optional<LibraryLaw> _chosenLaw;
    std::optional<LibraryArticle> _chosenArticle;
    QList<LibraryArticle> _articles;
    bool _articlesLoading = false;
    std::optional<QString> _articlesError;
    bool _choiceRequired = false;
    bool _picking = false;

    QTimer *_debounce;
    QString _pendingQuery;
    int _pendingGeneration = 0;
    int _searchGeneration = 0;
    std::optional<LibraryTextSearchResult> _textResult;
    bool _searching = false;
    std::optional<QString> _textSearchError;
    int _resultRevision = 0; // bumped whenever the result shown changes
    int _shownRevision = -1;

    QScrollArea *_scroll;
    QVBoxLayout *_column;
    LawCard *_tabsCard;
    QVBoxLayout *_tabsSlot;
    LawMethodTabs *_tabs;
    QWidget *_pair;
    QBoxLayout *_pairLayout;
    LawCard *_selectSection;
    LawCard *_textSection;

    LawLibrarySelector *_lawSelector;
    QLabel *_lawRequired;
    QProgressBar *_lawsProgress;
    QPushButton *_lawsRetry;
    QLabel *_noLaws;
    LawLibrarySelector *_articleSelector;
    QLabel *_articleRequired;
    QProgressBar *_articlesProgress;
    QPushButton *_articlesRetry;
    QLabel *_noArticles;
    PrimaryButton *_openButton;

    QLineEdit *_queryField;
    QAction *_clearAction;
    QProgressBar *_searchProgress;
    QPushButton *_searchRetry;
    QLabel *_resultHeading;
    QStandardItemModel *_resultModel;
    ContentHeightListView *_resultList;
    QPushButton *_moreButton;
};

} // namespace kelvora
