#pragma once

// The answers the benchmarks feed the client, built the same way wherever they are used: the
// case list (about 500 bytes per case), the detail of a case with many entries and an AI answer
// of headed sections.
#include "utils/json_read.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <string>

namespace BenchSamples {

using kelvora::Json;

inline const char *const titles[] = {
    "دعوای ملکی خانواده",
    "مطالبه وجه چک",
    "طلاق توافقی",
    "الزام به تنظیم سند رسمی",
    "اعتراض به رأی کمیسیون ماده صد",
    "خلع ید از ملک مشاعی و اجرت‌المثل ایام تصرف"};
inline const char *const clients[] = {"علی رضایی", "مریم احمدی", "شرکت بازرگانی نوین پارس", "",
                                      "حسین کریمی"};
inline const char *const courts[] = {"دادگاه عمومی حقوقی تهران", "دادگاه خانواده", "",
                                     "شورای حل اختلاف"};
inline const char *const statuses[] = {"New", "InProgress", "Closed", "in-progress"};

// The list answer as the server sends it: about 500 bytes per case; `first` numbers the cases
// of a later page.
inline QByteArray listAnswer(int count, int first = 0) {
    Json items = Json::array();
    for (int i = first; i < first + count; ++i) {
        Json item = Json::object();
        item["id"] = 10000 + i;
        item["userId"] = 7;
        item["title"] = std::string(titles[i % 6]) + " " + std::to_string(i);
        item["caseNumber"] = "140" + std::to_string(i % 10) + "-" + std::to_string(100000 + i);
        item["status"] = statuses[i % 4];
        item["priority"] = i % 3 == 0 ? "High" : "Normal";
        item["createdAt"] = "2024-03-20T09:15:00";
        item["updatedAt"] = i % 2 ? Json("2025-01-05T12:00:00Z") : Json();
        item["closedAt"] = nullptr;
        item["clientName"] = clients[i % 5];
        item["courtName"] = courts[i % 4];
        item["branch"] = std::to_string(i % 40 + 1);
        item["judgeName"] = i % 2 ? "قاضی محمدی" : "";
        item["nextSessionDate"] = i % 3 ? Json("2025-06-01T10:30:00") : Json();
        item["description"] = "شرح کوتاهی از پرونده برای نمایش در فهرست و جستجو.";
        items.push_back(std::move(item));
    }
    Json body = Json::object();
    body["isSuccess"] = true;
    body["data"] = Json::object({{"items", items}, {"total", count}});
    return QByteArray::fromStdString(body.dump());
}

// The detail answer of a case with `count` entries of every kind, texts of varied length.
inline QByteArray detailAnswer(int count) {
    QByteArray entries;
    const QString base =
        QStringLiteral("موکل اعلام کرد که مستأجر از پرداخت اجاره خودداری کرده و قرارداد را فسخ شده "
                       "می‌داند؛ "
                       "باید اظهارنامه ارسال و در جلسه بعد مدارک پرداخت ارائه شود. ");
    for (int i = 0; i < count; ++i) {
        const int type = 1 + i % 11;
        const QString content = base.repeated(1 + i % 4).left(60 + (i * 37) % 400);
        const QString extra = type == 1   ? QStringLiteral(",\"aiAnswerId\":%1").arg(i)
                              : type == 5 ? QStringLiteral(",\"title\":\"عنوان %1\"").arg(i)
                                          : QString();
        entries += QStringLiteral("%1{\"id\":%2,\"caseId\":7,\"entryTypeId\":%3,\"content\":\"%4\","
                                  "\"createdAt\":\"2024-%5-%6T%7:00:00\",\"isDeleted\":false%8}")
                       .arg(i ? QStringLiteral(",") : QString())
                       .arg(i + 1)
                       .arg(type)
                       .arg(content)
                       .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                       .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                       .arg(i % 24, 2, 10, QLatin1Char('0'))
                       .arg(extra)
                       .toUtf8();
    }
    return "{\"id\":7,\"title\":\"اجاره\",\"status\":\"InProgress\",\"priority\":\"Normal\","
           "\"createdAt\":\"2023-01-01T08:00:00\",\"clientName\":\"رضایی\",\"entries\":[" +
           entries + "]}";
}

// An answer in the shape the assistant writes: headed sections of paragraphs and lists with
// bold citations and entities, `sections` of them, grown until it reaches `bytes` of UTF-8.
inline QString answerHtml(int bytes, int sections) {
    const QString paragraph = QStringLiteral(
        "<p>طبق <strong>ماده ۱۹۰ قانون مدنی</strong> برای صحت هر معامله شرایط اساسی لازم است؛ "
        "قصد طرفین و رضای آن‌ها، اهلیت طرفین، موضوع معین که مورد معامله باشد و "
        "مشروعیت "
        "جهت "
        "معامله. در این پرونده &laquo;خواهان&raquo; باید ثابت کند که قرارداد &amp; الحاقیه "
        "آن با رعایت این شرایط تنظیم شده است.</p>\n");
    const QString list = QStringLiteral(
        "<ul><li>ارائهٔ اصل قرارداد و رسید پرداخت&nbsp;ها</li><li>استعلام از دفتر اسناد رسمی"
        "</li><li>شهادت شهود حاضر در جلسه</li></ul>\n");
    const QStringList headings = {QStringLiteral("خلاصهٔ موضوع"), QStringLiteral("تحلیل و استدلال"),
                                  QStringLiteral("مواد قانونی مرتبط"),
                                  QStringLiteral("نتیجه‌گیری")};
    const int perSection = bytes / sections;
    QString answer;
    for (int s = 0; s < sections; ++s) {
        answer +=
            QStringLiteral("<h3>") + headings[s % headings.size()] + QStringLiteral("</h3>\n");
        const qsizetype start = answer.toUtf8().size();
        while (answer.toUtf8().size() - start < perSection)
            answer += paragraph + list;
    }
    return answer;
}

// The detail answer inside the server's envelope.
inline QByteArray detailEnvelope(int count) {
    return "{\"isSuccess\":true,\"data\":" + detailAnswer(count) + "}";
}

} // namespace BenchSamples
