// Every JSON record reader over the same document. A reader may refuse a document only with
// the reading rules' errors; a crash, undefined behaviour or a raw JSON library exception
// (a kind check the reading rules were bypassed for) is a finding.

#include "fuzz_input.h"

#include "models/ai_answer_model.h"
#include "models/case_detail_model.h"
#include "models/case_entry_model.h"
#include "models/create_case_result.h"
#include "models/dashboard_model.h"
#include "models/faq_model.h"
#include "models/file_record_model.h"
#include "models/general/api_result.h"
#include "models/legal_brief_result.h"
#include "models/legal_question_answer_result.h"
#include "models/legal_search_article.h"
#include "models/legal_search_history_item.h"
#include "models/legal_search_history_page.h"
#include "models/legal_search_result.h"
#include "models/library_article.h"
#include "models/library_article_detail.h"
#include "models/library_article_text.h"
#include "models/library_law.h"
#include "models/library_text_match.h"
#include "models/library_text_search_result.h"
#include "models/notification_model.h"
#include "models/project_model.h"
#include "models/user/send_otp_response.h"
#include "models/user/user_info_model.h"
#include "models/user/user_profile_model.h"
#include "models/user/verify_otp_response.h"
#include "utils/api_errors.h"
#include "utils/case_timeline.h"
#include "utils/json_read.h"

#include <QCoreApplication>
#include <algorithm>
#include <exception>
#include <utility>
#include <vector>

using namespace kelvora;

namespace {

template <typename Reader> void readOnce(const char *name, Reader &&reader) {
    try {
        reader();
    } catch (const FormatError &) {
    } catch (const StateError &) {
    } catch (const Json::exception &error) {
        FuzzInput::fail(name, QStringLiteral("JSON library exception escaped the reader: ") +
                                  QString::fromUtf8(error.what()));
    } catch (const std::exception &) {
    }
}

// The record writers' output must read back: a record the client stores is read again at
// the next start.
template <typename Record>
void readsBack(const char *name, const Record &record, Record (*reader)(const Json &)) {
    try {
        (void)reader(record.toJson());
    } catch (const std::exception &error) {
        FuzzInput::fail(name, QStringLiteral("a written record does not read back: ") +
                                  QString::fromUtf8(error.what()));
    }
}

// A loaded case becomes its timeline (notes, questions and briefs read out of the entries'
// fields) and everything the detail screen derives from it, with and without a filter.
void deriveTimeline(const CaseDetailModel &detail) {
    const QList<TimelineItem> timeline = CaseTimeline::build(detail);
    if (timeline.isEmpty())
        FuzzInput::fail("CaseTimeline", QStringLiteral("a timeline without its creation row"));
    const CaseTimelineSummary summary = CaseTimeline::summarize(timeline);
    (void)CaseTimeline::overviewHeading(summary);
    (void)CaseTimeline::projectFromDetail(detail);
    (void)CaseTimeline::latestBrief(timeline);
    (void)CaseTimeline::latestNotice(timeline);
    (void)CaseTimeline::overviewActions(timeline, detail.entries.size(), summary.suggestedKey);
    for (const int type : CaseTimeline::filterTypes(timeline)) {
        if (CaseTimeline::shownRows(timeline, type).isEmpty())
            FuzzInput::fail("CaseTimeline", QStringLiteral("a filter type no row matches"));
        (void)CaseTimeline::filterAfterLoad(timeline, type);
    }
    for (const TimelineItem &item : timeline) {
        const int set = int(item.note.has_value()) + int(item.question.has_value()) +
                        int(item.description.has_value());
        const bool matches = item.type == TimelineItemType::note ? item.note.has_value()
                             : item.type == TimelineItemType::question
                                 ? item.question.has_value()
                                 : item.description.has_value();
        if (set != 1 || !matches)
            FuzzInput::fail("CaseTimeline", QStringLiteral("a row whose kind and record differ"));
        if (item.note)
            (void)item.note->toJson();
        if (item.question)
            (void)item.question->toJson();
    }
}

void readAll(const Json &json) {
    readOnce("AiAnswerModel", [&] { (void)AiAnswerModel::fromJson(json); });
    readOnce("CaseDetailModel", [&] { deriveTimeline(CaseDetailModel::fromJson(json)); });
    readOnce("CaseEntryModel",
             [&] { (void)CaseTimeline::fromEntry(CaseEntryModel::fromJson(json)); });
    readOnce("CreateCaseResult", [&] { (void)CreateCaseResult::fromJson(json); });
    readOnce("DashboardModel", [&] { (void)DashboardModel::fromJson(json); });
    readOnce("FaqModel", [&] { (void)FaqModel::fromJson(json); });
    readOnce("FileRecordModel", [&] { (void)FileRecordModel::fromJson(json); });
    readOnce("LegalBriefResult",
             [&] { (void)LegalBriefResult::fromJson(json, 7, QStringLiteral("sent")); });
    readOnce("LegalQuestionAnswerResult",
             [&] { (void)LegalQuestionAnswerResult::fromJson(json, 7, QStringLiteral("sent")); });
    readOnce("LegalSearchArticle", [&] { (void)LegalSearchArticle::fromJson(json); });
    readOnce("LegalSearchHistoryItem", [&] { (void)LegalSearchHistoryItem::fromJson(json); });
    readOnce("LegalSearchHistoryPage", [&] { (void)LegalSearchHistoryPage::fromJson(json); });
    readOnce("LegalSearchResult", [&] { (void)LegalSearchResult::fromJson(json); });
    readOnce("LibraryArticle", [&] {
        const LibraryArticle article = LibraryArticle::fromJson(json);
        readsBack("LibraryArticle", article, &LibraryArticle::fromJson);
    });
    readOnce("LibraryArticleDetail", [&] { (void)LibraryArticleDetail::fromJson(json); });
    readOnce("LibraryArticleText", [&] { (void)LibraryArticleText::fromJson(json); });
    readOnce("LibraryLaw", [&] { (void)LibraryLaw::fromJson(json); });
    readOnce("LibraryTextMatch", [&] { (void)LibraryTextMatch::fromJson(json); });
    readOnce("LibraryTextSearchResult", [&] { (void)LibraryTextSearchResult::fromJson(json); });
    readOnce("NotificationModel", [&] { (void)NotificationModel::fromJson(json); });
    readOnce("ProjectModel", [&] {
        const ProjectModel project = ProjectModel::_projectFromJson(json);
        readsBack("ProjectModel", project, &ProjectModel::_projectFromJson);
        (void)project.displayStatus();
    });
    readOnce("ProjectModel (dashboard)",
             [&] { (void)ProjectModel::_projectFromDashboardJson(json); });
    readOnce("SendOtpResponse", [&] { (void)SendOtpResponse::fromJson(json); });
    readOnce("UserInfoModel", [&] {
        const UserInfoModel user = UserInfoModel::fromJson(json);
        readsBack("UserInfoModel", user, &UserInfoModel::fromJson);
    });
    readOnce("UserProfileModel", [&] { (void)UserProfileModel::fromJson(json); });
    readOnce("VerifyOtpResponse", [&] { (void)VerifyOtpResponse::fromJson(json); });
    readOnce("ApiResult<VerifyOtpResponse>", [&] {
        (void)ApiResult<VerifyOtpResponse>::fromJson(json, &VerifyOtpResponse::fromJson);
    });
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    // Date-time readers and the Jalali labels want a core application's locale and zone.
    static QCoreApplication app(*argc, *argv);
    return 0;
}

namespace {

// How deeply lists and maps nest in `value` (a scalar is 0), walked without recursion.
int depthOf(const Json &value) {
    int deepest = 0;
    std::vector<std::pair<const Json *, int>> pending{{&value, 0}};
    while (!pending.empty()) {
        const auto [at, depth] = pending.back();
        pending.pop_back();
        if (!at->is_structured())
            continue;
        deepest = std::max(deepest, depth + 1);
        for (const Json &item : *at)
            pending.emplace_back(&item, depth + 1);
    }
    return deepest;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    Json json;
    try {
        json = JsonRead::parse(FuzzInput::bytes(data, size));
    } catch (const FormatError &) {
        return 0;
    }
    if (depthOf(json) > JsonRead::maxDepth)
        FuzzInput::fail("a value nested deeper than the parse limit was accepted");
    readAll(json);
    // Lists arrive item by item in the services, and the interesting records sit in "data".
    if (json.is_array()) {
        for (const Json &item : json)
            readAll(item);
    } else if (json.is_object() && json.contains("data")) {
        readAll(json["data"]);
    }
    return 0;
}
