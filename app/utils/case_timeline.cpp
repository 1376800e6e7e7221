/*
 * Builds the timeline of a loaded case and derives from it what the detail screen offers. build
 * turns each entry that is not deleted into a question or note row, sorts the rows and puts the
 * creation row last. The other functions take that list and rely on its shape: summarize and
 * filterAfterLoad count the creation row, and latestBrief and latestNotice take the first match as
 * the newest. Nothing is stored between calls, so the results have to be derived again when the
 * list changes.
 */
#include "utils/case_timeline.h"

#include "utils/case_entry_type_catalog.h"
#include "utils/jalali_date_utils.h"

#include <QLocale>
#include <algorithm>
#include <set>

namespace kelvora {

TimelineItem CaseTimeline::fromEntry(const CaseEntryModel &entry) {
    TimelineItem item;
    item.id = entry.id;
    item.date = entry.createdAt;
    // Only questions and briefs become question rows. Any other type, unknown ids included,
    // becomes a note, with byId supplying the default label where the id is not in the table.
    if (entry.entryTypeId != questionType && entry.entryTypeId != briefType) {
        NoteModel note;
        note.id = entry.id;
        note.caseId = entry.caseId;
        note.entryTypeId = entry.entryTypeId;
        note.entryTypeName = CaseEntryTypeCatalog::byId(entry.entryTypeId).label;
        note.title = entry.title;
        note.content = entry.content;
        note.createdAt = entry.createdAt;
        note.isPinned = false;
        note.sourceFileName = entry.sourceFileName;
        item.type = TimelineItemType::note;
        item.note = note;
        return item;
    }
    const bool brief = entry.entryTypeId == briefType;
    QuestionModel question;
    question.id = entry.id;
    question.caseId = entry.caseId;
    question.entryTypeId = entry.entryTypeId;
    question.aiAnswerId = entry.aiAnswerId;
    // The question stored with the AI answer takes precedence. If it is missing or blank, a brief
    // gets a fixed caption and a question shows the entry's own content.
    const QString asked = entry.aiAnswerQuestion.value_or(QString()).trimmed();
    if (!asked.isEmpty())
        question.question = asked;
    else
        question.question = brief ? QStringLiteral("درخواست لایحه") : entry.content;
    // A brief recorded by hand carries its text as the entry's content.
    if (brief && !entry.aiAnswerId)
        question.answer = entry.content;
    // A brief counts as answered even without an AI answer, since its content then serves as the
    // answer. A plain question without an answer id stays pending.
    question.status =
        (entry.aiAnswerId || brief) ? QuestionModel::answered : QuestionModel::pending;
    question.answerSource = QuestionModel::assistantSource;
    question.createdAt = entry.createdAt;
    item.type = TimelineItemType::question;
    item.question = question;
    return item;
}

TimelineItem CaseTimeline::creationRow(qint64 caseId, const QString &title, const QDateTime &at) {
    TimelineItem item;
    // This is the case's id, not an entry's, so it may equal the id of another row; the system
    // type tells them apart.
    item.id = caseId;
    item.type = TimelineItemType::system;
    item.date = at;
    item.description = QStringLiteral("پرونده \"") + title + QStringLiteral("\" ایجاد شد");
    return item;
}

QList<TimelineItem> CaseTimeline::build(const CaseDetailModel &detail) {
    QList<TimelineItem> rows;
    rows.reserve(detail.entries.size() + 1);
    for (const CaseEntryModel &entry : detail.entries)
        if (!entry.isDeleted)
            rows.append(fromEntry(entry));
    // The id breaks ties so that entries with the same time get a fixed order: ids 4 and 9 at one
    // time come out as 9, 4.
    std::stable_sort(rows.begin(), rows.end(), [](const TimelineItem &a, const TimelineItem &b) {
        if (a.date != b.date)
            return a.date > b.date;
        return a.id > b.id;
    });
    // Added after the sort, so it stays last even when an entry is dated before the case was
    // created.
    rows.append(creationRow(detail.id, detail.title, detail.createdAt));
    return rows;
}

ProjectModel CaseTimeline::projectFromDetail(const CaseDetailModel &detail) {
    ProjectModel project;
    project.id = detail.id;
    project.userId = 0;
    project.title = detail.title;
    project.caseNumber = detail.caseNumber;
    project.status = detail.status;
    project.priority = detail.priority;
    project.createdAt = detail.createdAt;
    project.updatedAt = detail.updatedAt;
    project.closedAt = detail.closedAt;
    project.clientName = detail.clientName;
    project.courtName = detail.courtName;
    project.branch = detail.branch;
    project.judgeName = detail.judgeName;
    project.nextSessionDate = detail.nextSessionDate;
    return project;
}

CaseTimelineSummary CaseTimeline::summarize(const QList<TimelineItem> &timeline) {
    CaseTimelineSummary summary;
    // The creation row is not counted. The empty check keeps a list without rows at 0 instead of
    // -1.
    summary.entries = timeline.isEmpty() ? 0 : int(timeline.size()) - 1;
    for (const TimelineItem &row : timeline) {
        const std::optional<int> type = row.entryTypeId();
        // A row without an entry type yields an empty optional, which equals no number.
        summary.hasQuestion = summary.hasQuestion || type == questionType;
        summary.hasNote = summary.hasNote || type == noteType;
    }
    // With no entries, or a single one that is not a question, a question is suggested. A single
    // question leads to suggesting a note. From two entries on nothing is suggested.
    if (summary.entries < 2 && !summary.hasQuestion)
        summary.suggestedKey = QStringLiteral("question");
    else if (summary.entries < 2 && !summary.hasNote)
        summary.suggestedKey = QStringLiteral("note");
    // True for an untouched case or one holding just a note; a single question already makes it
    // false.
    summary.startHere = summary.entries == 0 || (summary.entries == 1 && summary.hasNote);
    summary.showFilter = summary.entries >= filterFromEntries;
    return summary;
}

QList<TimelineItem> CaseTimeline::shownRows(const QList<TimelineItem> &timeline,
                                            std::optional<int> filter) {
    if (!filter)
        return timeline;
    QList<TimelineItem> rows;
    // The filter holds a value here, so rows without an entry type cannot match it.
    for (const TimelineItem &row : timeline)
        if (row.entryTypeId() == filter)
            rows.append(row);
    return rows;
}

QList<int> CaseTimeline::filterTypes(const QList<TimelineItem> &timeline) {
    // The set both sorts and removes duplicates: types 3, 1, 3 come out as 1, 3.
    std::set<int> types;
    for (const TimelineItem &row : timeline)
        if (const std::optional<int> type = row.entryTypeId())
            types.insert(*type);
    return QList<int>(types.begin(), types.end());
}

std::optional<int> CaseTimeline::filterAfterLoad(const QList<TimelineItem> &timeline,
                                                 std::optional<int> filter) {
    // Adding 1 accounts for the creation row, so this is the same limit as showFilter: seven
    // entries make eight rows. A filter therefore does not outlive the control that could clear
    // it.
    if (!filter || timeline.size() < filterFromEntries + 1)
        return std::nullopt;
    for (const TimelineItem &row : timeline)
        if (row.entryTypeId() == filter)
            return filter;
    return std::nullopt;
}

// Walks from the top, so the list must be in the newest-first order of build. Briefs are found
// through the question part because fromEntry stores them there with their own type id.
std::optional<TimelineItem> CaseTimeline::latestBrief(const QList<TimelineItem> &timeline) {
    for (const TimelineItem &row : timeline)
        if (row.question && row.question->entryTypeId == briefType)
            return row;
    return std::nullopt;
}

std::optional<TimelineItem> CaseTimeline::latestNotice(const QList<TimelineItem> &timeline) {
    for (const TimelineItem &row : timeline)
        if (row.entryTypeId() == noticeType)
            return row;
    return std::nullopt;
}

QString CaseTimeline::fileBadge(int count) {
    // The locale writes Persian digits, so 12 appears as ۱۲.
    return QLocale(QLocale::Persian, QLocale::Iran).toString(count) + QStringLiteral(" فایل");
}

QList<CaseActionOption> CaseTimeline::overviewActions(const QList<TimelineItem> &timeline,
                                                      std::optional<int> fileCount,
                                                      const std::optional<QString> &suggestedKey) {
    QList<CaseActionOption> actions;
    // The suggested action is left out of this list. An empty suggestedKey differs from any
    // string, so without a suggestion both the question and the note are listed.
    if (suggestedKey != QStringLiteral("question")) {
        CaseActionOption question = caseActionOption(QStringLiteral("question"));
        question.title = QStringLiteral("پرسش تازه از کلورا");
        question.isAi = true;
        actions.append(question);
    }
    if (suggestedKey != QStringLiteral("note"))
        actions.append(caseActionOption(QStringLiteral("note")));
    const std::optional<TimelineItem> brief = latestBrief(timeline);
    const std::optional<TimelineItem> notice = latestNotice(timeline);
    // The review is offered only when both rows exist and the notice is strictly later; a notice
    // dated at the same moment as the brief does not count.
    if (brief && notice && notice->date > brief->date) {
        CaseActionOption review = caseActionOption(QStringLiteral("brief"));
        // Starts as a copy of the brief option to keep its icon, then takes its own key so that it
        // can be told apart from the plain brief request added below.
        review.key = QStringLiteral("review-brief");
        review.title = QStringLiteral("بازبینی لایحه با ابلاغیهٔ جدید");
        review.subtitle = QStringLiteral("ابلاغیهٔ ") + JalaliDateUtils::formatDate(notice->date) +
                          QStringLiteral(" بعد از آخرین لایحه ثبت شده است");
        review.isAi = false;
        actions.append(review);
    }
    CaseActionOption briefOption = caseActionOption(QStringLiteral("brief"));
    briefOption.title = QStringLiteral("درخواست لایحه");
    briefOption.subtitle = QStringLiteral("تنظیم لایحه برای پرونده");
    briefOption.isAi = true;
    actions.append(briefOption);
    CaseActionOption files = caseActionOption(QStringLiteral("files"));
    files.subtitle = QStringLiteral("درج و نمایش مدارک پرونده، مثلا تصویر رای دادگاه یا کارت ملی");
    files.isAi = false;
    // An unknown count and a count of zero both leave the badge unset.
    if (fileCount && *fileCount != 0)
        files.badge = fileBadge(*fileCount);
    actions.append(files);
    return actions;
}

std::optional<QString> CaseTimeline::overviewHeading(const CaseTimelineSummary &summary) {
    if (!summary.suggestedKey)
        return std::nullopt;
    return summary.startHere ? QStringLiteral("یا از اینجا شروع کن")
                             : QStringLiteral("سایر اقدامات در دسترس");
}

} // namespace kelvora
