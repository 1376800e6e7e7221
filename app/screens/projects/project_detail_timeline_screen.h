#pragma once

#include "kelvora_export.h"

#include "models/project_model.h"
#include "models/timeline_item.h"
#include "services/api/ai_answer_api_service.h"
#include "services/api/case_api_service.h"
#include "utils/case_timeline.h"
#include "widgets/general/page.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class QVBoxLayout;

namespace kelvora {

class CaseActionsMenu;
class TimelineListView;

// The workspace of one case: its overview (summary card, suggested next step, actions, latest
// event) and its timeline (newest first, ending with the case's creation), side by side from
// 768 wide and as two tabs below that. It loads the case with its entries, records and edits
// notes, and opens the screens the actions lead to.
class KELVORA_APP_EXPORT ProjectDetailTimelineScreen : public Page {
    Q_OBJECT
public:
    explicit ProjectDetailTimelineScreen(ProjectModel project, QWidget *parent = nullptr);
    ~ProjectDetailTimelineScreen() override;

    // Other parts of the workspace: the ask-question screen, filled by the composition root
    // ("question", "brief" and "review-brief" open nothing, loudly, while it is empty), and, in
    // place of the case files screen and the file count read from the server, test doubles.
    using CaseFilesPageFactory = std::function<Page *(qint64 caseId, const QString &title)>;
    using AiRequestPageFactory =
        std::function<Page *(const QString &caseId, const QString &title, bool startWithBrief,
                             const QString &initialText)>;
    using FileCountLoader = std::function<QCoro::Task<std::optional<int>>(qint64 caseId)>;
    static void setCaseFilesPageFactory(CaseFilesPageFactory factory);
    static void setAiRequestPageFactory(AiRequestPageFactory factory);
    static bool hasAiRequestPageFactory();
    static void setFileCountLoader(FileCountLoader loader);

    const ProjectModel &project() const { return _project; }
    const QList<TimelineItem> &timeline() const { return _timeline; }
    bool isLoading() const { return _loading; }
    std::optional<QString> loadError() const { return _loadError; }
    bool showingTimeline() const { return _showingTimeline; }
    std::optional<int> timelineFilter() const { return _timelineFilter; }
    std::optional<int> fileCount() const { return _fileCount; }
    int lastNoteType() const { return _lastNoteType; }
    QString pendingNoteText() const { return _pendingNoteText; }
    bool isReviewRunning() const { return _reviewRunning; }
    CaseTimelineSummary summary() const { return CaseTimeline::summarize(_timeline); }
    QList<TimelineItem> shownRows() const;
    // Narrow, wide and extra-wide by the window's width.
    bool isWideLayout() const;
    bool isExtraWide() const { return isWideLayout() && windowWidth() >= extraWideFrom; }
    int windowWidth() const;
    int loadCount() const { return _loadCount; }

    // Opens the ask-question form for this case, as a question or as a brief request.
    void openAiRequest(bool brief);

    void setTimelineFilter(std::optional<int> filter);
    void setShowingTimeline(bool timeline);

    // Loads the case again. Public for the checks of overlapping loads: no control starts a
    // load while one runs.
    QCoro::Task<> _loadData();
    // Takes a loaded case in one rebuild (the last step of a load; the benchmark times it).
    void _applyDetail(const CaseDetailModel &detail);

    static constexpr int wideFrom = 768;
    static constexpr int extraWideFrom = 1200;
    static constexpr int sampleCaseId = 48;
    static constexpr qreal swipeSpeed = 200; // logical pixels per second
    static inline const QString loadErrorText = QStringLiteral("خطا در بارگذاری جزئیات پرونده");

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _bindShortcuts();
    QCoro::Task<> _handleTimelineAction(QString key);
    QCoro::Task<> _openAddNoteSheet();
    QCoro::Task<bool> _addNote();
    QCoro::Task<> _editNote(NoteModel note);
    QCoro::Task<> _reviewLatestBrief();
    void _updateProject(const ProjectModel &project);
    QCoro::Task<> _loadFileCount();
    void _showFileCount();
    QCoro::Task<> _openAiRequestScreen(QString initialText = {}, bool startWithBrief = false);
    QCoro::Task<> _openTimelineActionsSheet();
    void _showSampleCaseDialog();
    void _rebuild();
    void _rememberScroll();
    // The body, made in `parent` and filled from the top down.
    QWidget *_buildNarrow(QWidget *parent);
    QWidget *_buildWide(QWidget *parent);
    // Fills the empty `column` with the overview.
    void _fillOverviewColumn(QWidget *column, bool wide, bool twoColumns);
    // The overview's action list (it shows the file count).
    CaseActionsMenu *_buildActionList(bool twoColumns, QWidget *parent);
    TimelineListView *_buildTimelineList(const QString &key, int maxWidth, qreal fraction,
                                         QWidget *parent);
    QWidget *_buildStatusBody();

    ProjectModel _project;
    CaseApiService _caseService;
    QList<TimelineItem> _timeline;
    bool _loading = true;
    std::optional<QString> _loadError;
    bool _showingTimeline = false;
    bool _reviewRunning = false;
    std::optional<int> _timelineFilter;
    std::optional<int> _fileCount;
    int _fileCountGeneration = 0;
    int _loadGeneration = 0; // overlapping loads: only the latest answer is shown
    int _lastNoteType = CaseTimeline::noteType;
    QString _pendingNoteText;
    int _loadCount = 0;
    bool _sampleDialogShown = false;
    bool _builtWide = false;

    QVBoxLayout *_bodyLayout = nullptr;
    std::unique_ptr<QWidget> _retired; // holds replaced bodies until they are deleted
    QPointer<QWidget> _body;
    QHash<QString, int> _scrollPositions; // by list key
    QPointF _swipeStart;
    qint64 _swipeStartTime = 0;
    bool _swipeTracking = false;
};

} // namespace kelvora
