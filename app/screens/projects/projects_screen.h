#pragma once

#include "kelvora_export.h"

#include "models/project_model.h"
#include "screens/projects/widgets/project_search_popup.h"
#include "services/api/case_api_service.h"
#include "utils/project_search.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QStackedWidget;
class QToolButton;

namespace kelvora {

class CaseListStore;
class CustomAppBar;
class PrimaryButton;
class ProjectCardGrid;
class ProjectListModel;

// The signed-in user's cases: a type-ahead search whose suggestions open a case, the status
// filter (from 5 cases), the cards in one column below 900 and two from 900, pull-to-refresh,
// and the button that creates a case. It reloads whenever ProjectRefreshNotifier signals. The
// list comes from (and goes to) the session's CaseListStore.
class KELVORA_APP_EXPORT ProjectsScreen : public QWidget {
    Q_OBJECT
public:
    explicit ProjectsScreen(QWidget *parent = nullptr);
    ~ProjectsScreen() override;

    // What the body shows, in order of precedence.
    enum class BodyState { loading, error, empty, list };
    BodyState bodyState() const;

    const QList<ProjectModel> &projects() const;
    QString statusFilter() const { return _statusFilter; }
    QString searchQuery() const { return _searchQuery; }
    bool isLoading() const { return _loading; }
    bool hasError() const { return _error; }
    // Rows of projects() that pass the status filter, in server order.
    QList<int> filteredRows() const { return _filteredRows; }

    QLineEdit *searchField() const { return _searchField; }
    QToolButton *filterButton() const { return _filterButton; }
    QLabel *countLabel() const { return _countLabel; }
    ProjectCardGrid *cardGrid() const { return _grid; }
    ProjectSearchPopup *suggestionPopup() const { return _popup; }
    PrimaryButton *createButton() const { return _createButton; }

    // Chooses a status filter as the filter menu does ("" for all statuses).
    void chooseStatusFilter(const QString &status);
    // Opens the case of a suggestion row as choosing it in the popup does.
    void chooseSuggestion(int row);

    // The filter entries: value and label.
    static QList<std::pair<QString, QString>> filterEntries();
    static constexpr int filterShownFrom = 5;
    static constexpr int maxPageWidth = 1200;
    static constexpr int searchMaxWidth = 600;
    static constexpr int createMaxWidth = 260;
    static constexpr int filterMaxWidth = 126;

Q_SIGNALS:
    // After each load has finished (either way); for tests and the shell's diagnostics.
    void loadFinished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The first load takes the list the session already holds; later ones ask for it anew.
    QCoro::Task<> _loadData(bool useKept = false);
    // Shows `loaded`; a long list is prepared on a pool thread first.
    QCoro::Task<> _showList(QList<ProjectModel> loaded);
    void _buildSearchRow(QWidget *parent);
    // One step of the cards' warm-up in an idle turn while the first list is on its way.
    void _warmUpCards(int step);
    void _rebuild();
    void _applyFilter();
    void _updateSearch();
    void _placePopup();
    void _recreatePopup();
    void _updateFilterButton();
    void _openProject(int loadedRow);
    QCoro::Task<> _openProjectTask(ProjectModel project);
    QCoro::Task<> _showFilterMenu();
    QCoro::Task<> _createCase();
    void _submitSearch();
    void _applyWidths();

    CaseListStore *_store;
    ProjectSearch _search;
    bool _searchPending = false; // the index of the loaded cases is still being made
    bool _loading = true;
    int _loadGeneration = 0; // overlapping loads: only the latest answer is shown
    int _showGeneration = 0; // overlapping shows: only the latest list is shown
    bool _error = false;
    QString _searchQuery;
    QString _statusFilter;
    QList<int> _filteredRows;
    bool _popupSuppressed = false;
    QMetaObject::Connection _refreshListener;

    CustomAppBar *_appBar;
    QWidget *_searchRow = nullptr;
    QWidget *_searchGap = nullptr;
    QLineEdit *_searchField = nullptr;
    QAction *_clearAction = nullptr;
    QToolButton *_filterButton = nullptr;
    QLabel *_countLabel = nullptr;
    QStackedWidget *_body;
    QStackedWidget *_states;
    QLabel *_emptyText = nullptr;
    ProjectCardGrid *_grid;
    ProjectListModel *_model;
    QPointer<ProjectSearchPopup> _popup;
    PrimaryButton *_createButton;
};

} // namespace kelvora
