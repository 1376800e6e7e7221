#pragma once

#include "kelvora_export.h"

#include "models/dashboard_model.h"
#include "services/api/home_api_service.h"
#include "services/api/legal_search_api_service.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>
#include <optional>

class QHBoxLayout;
class QScrollArea;

namespace kelvora {

class CaseListStore;
class CourtDayWatcher;

// The shell's first section: the product line, the number of cases and of earlier legal
// searches, the create button, the next court session with the week's count (from the session's
// case list) and the three most recent cases. Narrow below 768 wide, wide
// from 768; the layout follows the window without a reload. Reloads on every
// ProjectRefreshNotifier signal; failures show in place, without a toast.
class KELVORA_APP_EXPORT HomeTab : public QWidget {
    Q_OBJECT
public:
    explicit HomeTab(QWidget *parent = nullptr);
    ~HomeTab() override;

    // The last dashboard outcome on screen: none while the first answer is pending.
    enum class Outcome { pending, data, error };
    Outcome outcome() const { return _outcome; }
    const std::optional<DashboardModel> &dashboard() const { return _dashboard; }
    bool isWide() const { return _wide; }
    // The create button's label for the current outcome.
    QString createLabel() const;

    static constexpr int wideFrom = 768;
    static constexpr int recentCount = 3;
    static constexpr int wideRowFrom = 560; // figures and button side by side
    static constexpr int wideMarginsFrom = 900;
    static constexpr int largeButtonFrom = 1200;

Q_SIGNALS:
    // After each dashboard answer (either way) and each searches-count answer.
    void dashboardFinished();
    void searchCountFinished();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QCoro::Task<> _loadData();
    void _rebuild();
    QWidget *_buildNarrow();
    QWidget *_buildWide();
    QWidget *_buildFigures(bool wide);
    QWidget *_buildRecent(bool wide);
    QWidget *_buildSessions(bool wide);
    QHBoxLayout *_buildRecentHeading(bool wide, QWidget *parent);
    QWidget *_buildCreateButton(bool wide, int windowWidth);
    QCoro::Task<> _loadSearchCount();
    QCoro::Task<> _openCreateCase();
    void _openProjectsPage();
    void _showTab(int index);
    QString _casesValue() const;
    QString _searchesValue() const;
    void _watchWindow();

    HomeApiService _homeService;
    LegalSearchApiService _searchService;
    Outcome _outcome = Outcome::pending;
    std::optional<DashboardModel> _dashboard;
    std::optional<qint64> _searchCount;
    bool _searchFailed = false;
    int _generation = 0;
    int _searchGeneration = 0;
    bool _wide = false;
    int _builtForWidth = -1;
    QMetaObject::Connection _refreshListener;
    CaseListStore *_store;
    CourtDayWatcher *_dayWatcher;
    QScrollArea *_scroll;
    QPointer<QWidget> _watchedWindow;
};

} // namespace kelvora
