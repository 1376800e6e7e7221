#pragma once

#include "kelvora_export.h"

#include "utils/court_sessions.h"

#include <QCoroTask>
#include <QWidget>

class QBoxLayout;
class QAbstractButton;

namespace kelvora {

class AgendaListModel;
class AgendaListView;
class AgendaMonthView;
class CaseListStore;
class CourtDayWatcher;
class StateView;

// The shell's "جلسات" section: every case's next court session from the session's case list,
// grouped by day of the Persian calendar, with the past week folded away, and a month grid
// beside the list on windows 1200 wide and more (above it on narrower ones). It follows the
// case list, so an edited session date shows at once, and the day: left open across midnight,
// its headings and the grid's today move on. A row opens its case.
class KELVORA_APP_EXPORT AgendaScreen : public QWidget {
    Q_OBJECT
public:
    explicit AgendaScreen(QWidget *parent = nullptr);

    enum class BodyState { loading, error, empty, list };
    BodyState bodyState() const;
    const CourtAgenda &agenda() const;
    // Every session the agenda lists (past week included), for the calendar export.
    QList<CourtSession> sessions() const;
    // The case list the agenda is built from.
    QList<ProjectModel> cases() const;
    bool isSideBySide() const { return _sideBySide; }

    AgendaListView *listView() const { return _list; }
    AgendaMonthView *monthView() const { return _month; }
    QAbstractButton *exportButton() const { return _exportButton; }

    // Rebuilds the agenda from the case list, for a new day or a new list.
    void rebuild();

    static constexpr int sideBySideFrom = 1200;
    static constexpr int maxPageWidth = 1200;

Q_SIGNALS:
    // "افزودن به تقویم": the program writes sessions() to a calendar file.
    void exportRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<> _load(bool useKept);
    void _openCase(qint64 caseId);
    QCoro::Task<> _openCaseTask(qint64 caseId);
    void _applyLayout();
    void _showState();

    CaseListStore *_store;
    AgendaListModel *_model;
    AgendaListView *_list;
    AgendaMonthView *_month;
    StateView *_states;
    QBoxLayout *_content;
    QAbstractButton *_exportButton;
    CourtDayWatcher *_dayWatcher;
    int _listPage = 0;
    bool _loading = false;
    bool _error = false;
    bool _sideBySide = false;
    int _generation = 0;
};

} // namespace kelvora
