#pragma once

#include "kelvora_export.h"

#include "models/legal_search_history_item.h"
#include "services/api/law_library_api_service.h"
#include "services/api/legal_search_api_service.h"

#include <QCoroTask>
#include <QWidget>
#include <memory>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QStandardItemModel;
class QTimer;

namespace kelvora {

class ContentHeightListView;
class LawLibraryView;
class LegalSearchHistoryDelegate;
class PrimaryButton;
class ProgressSpinner;

// The legal search section of the shell: a two-segment switcher between the law library
// browser (direct search) and the topic search, in which the user describes a situation and
// receives the articles the server finds relevant, with the list of earlier searches. Both
// panels stay built, with their state and scroll positions, while the other is shown.
class KELVORA_APP_EXPORT LegalSearchScreen : public QWidget {
    Q_OBJECT
public:
    explicit LegalSearchScreen(QWidget *parent = nullptr);
    ~LegalSearchScreen() override;

    int selectedSegment() const { return _segment; }
    bool isSearching() const { return _searching; }
    std::optional<QString> searchError() const { return _searchError; }
    std::optional<QString> validationError() const { return _validationError; }
    const QList<LegalSearchHistoryItem> &history() const { return _history; }
    int lastHistoryPage() const { return _lastHistoryPage; }
    bool isHistoryLoading() const { return _historyLoading; }
    std::optional<qint64> openingId() const { return _openingId; }

    LawLibraryView *libraryView() const { return _libraryView; }
    QPlainTextEdit *topicField() const { return _topicField; }

    // Five or more pieces between runs of white space that hold a letter of any script.
    static bool isQueryValid(const QString &text);
    static int countedWords(const QString &text);

    static constexpr int minimumWords = 5;
    static constexpr int maxQueryLength = 500;
    static constexpr int switcherMaxWidth = 640;
    static constexpr int historyMaxWidth = 640;
    static constexpr int buttonMaxWidth = 260;
    static inline const QString validationText =
        QStringLiteral("لطفاً موضوع جست‌وجو را در یک "
                       "جمله با حداقل ۵ واژه توضیح دهید.");
    static inline const QString searchFailedText =
        QStringLiteral("دریافت قوانین انجام نشد. دوباره تلاش کنید.");
    static inline const QString historyFailedText =
        QStringLiteral("دریافت جست‌وجوهای قبلی انجام نشد");
    static inline const QString historyResultFailedText =
        QStringLiteral("دریافت نتایج جست‌وجوی قبلی انجام نشد");

Q_SIGNALS:
    // After each change of what the screen shows (for tests).
    void stateChanged();

private:
    void _selectSegment(int index);
    bool _validateQuery();
    QCoro::Task<> _search();
    QCoro::Task<> _loadHistory(bool reset = false);
    QCoro::Task<> _openHistory(LegalSearchHistoryItem item);
    QWidget *_buildTopicPanel();
    void _render();
    void _renderHistoryRows();

    std::shared_ptr<LegalSearchApiService> _searchService;
    std::shared_ptr<LawLibraryApiService> _libraryService;
    int _segment = 0;
    bool _searching = false;
    std::optional<QString> _searchError;
    std::optional<QString> _validationError;
    QList<LegalSearchHistoryItem> _history;
    qint64 _historyCount = 0;
    int _lastHistoryPage = 0;
    bool _historyLoading = false;
    std::optional<QString> _historyError;
    std::optional<qint64> _openingId;

    QWidget *_switcher;
    QStackedWidget *_panels;
    LawLibraryView *_libraryView;
    QScrollArea *_topicScroll;
    QPlainTextEdit *_topicField;
    QLabel *_counter;
    QLabel *_validationLabel;
    PrimaryButton *_searchButton;
    ProgressSpinner *_searchSpinner;
    QLabel *_searchErrorLabel;
    QWidget *_historyBlock;
    QStandardItemModel *_historyModel;
    ContentHeightListView *_historyList;
    LegalSearchHistoryDelegate *_historyDelegate;
    QPushButton *_historyRetry;
    ProgressSpinner *_historySpinner;
    QPushButton *_historyMore;
    QTimer *_openingTimer;
};

} // namespace kelvora
