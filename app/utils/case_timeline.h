#pragma once

#include "kelvora_export.h"

#include "models/case_detail_model.h"
#include "models/project_model.h"
#include "models/timeline_item.h"
#include "utils/case_action_option.h"

#include <QList>
#include <QString>
#include <optional>

namespace kelvora {

// What the case detail screen derives from its timeline on every rebuild.
struct KELVORA_CORE_EXPORT CaseTimelineSummary {
    int entries = 0;                     // rows minus the creation row
    std::optional<QString> suggestedKey; // "question", "note" or none
    bool startHere = false;              // the heading "start here" rather than "others"
    bool showFilter = false;             // more than six entries
    bool hasQuestion = false;
    bool hasNote = false;
};

// Turning a loaded case into its timeline, and the rules the detail screen derives from it.
// No widgets: the screen and its tests share these.
class KELVORA_CORE_EXPORT CaseTimeline {
public:
    CaseTimeline() = delete;

    // Deleted entries skipped; newest first (equal dates: larger id first); the creation row
    // always last.
    static QList<TimelineItem> build(const CaseDetailModel &detail);
    static TimelineItem fromEntry(const CaseEntryModel &entry);
    static TimelineItem creationRow(qint64 caseId, const QString &title, const QDateTime &at);
    // The case summary the screen keeps after a load (no owner id on the detail).
    static ProjectModel projectFromDetail(const CaseDetailModel &detail);

    static CaseTimelineSummary summarize(const QList<TimelineItem> &timeline);
    // The rows whose entry type is `filter`; the whole timeline without one.
    static QList<TimelineItem> shownRows(const QList<TimelineItem> &timeline,
                                         std::optional<int> filter);
    // The distinct entry types on the timeline, ascending.
    static QList<int> filterTypes(const QList<TimelineItem> &timeline);
    // What a load keeps of the filter: cleared below eight rows or when no row matches.
    static std::optional<int> filterAfterLoad(const QList<TimelineItem> &timeline,
                                              std::optional<int> filter);

    // The newest brief request row, and the newest notice row (type 6).
    static std::optional<TimelineItem> latestBrief(const QList<TimelineItem> &timeline);
    static std::optional<TimelineItem> latestNotice(const QList<TimelineItem> &timeline);

    // The overview's action list, from the catalogue.
    static QList<CaseActionOption> overviewActions(const QList<TimelineItem> &timeline,
                                                   std::optional<int> fileCount,
                                                   const std::optional<QString> &suggestedKey);
    // The heading over the overview actions; none without a suggested action.
    static std::optional<QString> overviewHeading(const CaseTimelineSummary &summary);
    // The count as the "fa" locale writes it, followed by " فایل".
    static QString fileBadge(int count);

    static constexpr int questionType = 1;
    static constexpr int noteType = 3;
    static constexpr int noticeType = 6;
    static constexpr int briefType = 8;
    static constexpr int filterFromEntries = 7;
};

} // namespace kelvora
