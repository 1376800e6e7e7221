#pragma once

#include "support/scriptable_server.h"

#include <QString>
#include <QStringList>

// What the audit's loopback server answers: one user with long names, a few cases (one with a
// long title, client and court), a detail with every kind of entry, a 200 KB answer, files,
// notifications, questions, laws and articles, all in Persian as the service writes it.
namespace AuditData {

inline const QString longFirstName = QStringLiteral("محمدحسین");
inline const QString longLastName =
    QStringLiteral("شریعتمداری‌نژاد اصفهانی");
inline const QString longCaseTitle =
    QStringLiteral("دعوای مطالبه وجه چک و خسارت تأخیر تأدیه علیه شرکت بازرگانی "
                   "پارس‌گستران");

inline QByteArray envelope(const QByteArray &data) {
    return QByteArray(R"({"isSuccess":true,"data":)") + data + '}';
}

inline QByteArray caseJson(int id, const QString &title, const QString &status,
                           const QString &client, const QString &court) {
    return QStringLiteral(R"({"id":%1,"userId":1,"title":"%2","caseNumber":"۹۸۰۱۲%1",)"
                          R"("status":"%3","priority":"High","clientName":"%4",)"
                          R"("courtName":"%5","branch":"شعبه ۱۲","judgeName":"قاضی )"
                          R"(علیرضا موسوی","createdAt":"2026-11-02T09:30:00",)"
                          R"("updatedAt":"2026-12-18T23:29:00",)"
                          R"("nextSessionDate":"2027-01-10T10:00:00"})")
        .arg(id)
        .arg(title, status, client, court)
        .toUtf8();
}

inline QByteArray casesJson() {
    return caseJson(7, longCaseTitle, QStringLiteral("InProgress"),
                    longFirstName + QLatin1Char(' ') + longLastName,
                    QStringLiteral("دادگاه عمومی حقوقی مجتمع قضایی شهید بهشتی تهران")) +
           ',' +
           caseJson(8, QStringLiteral("اجاره"), QStringLiteral("New"), QStringLiteral("سارا احمدی"),
                    QStringLiteral("شورای حل اختلاف")) +
           ',' +
           caseJson(9, QStringLiteral("تقسیم ترکه"), QStringLiteral("Closed"),
                    QStringLiteral("رضا کریمی"), QStringLiteral("دادگاه خانواده"));
}

inline QString entry(int id, int type, const QString &createdAt, const QString &content,
                     const QString &extra = {}) {
    return QStringLiteral(R"({"id":%1,"caseId":7,"entryTypeId":%2,"content":"%3",)"
                          R"("createdAt":"%4","isDeleted":false%5})")
        .arg(id)
        .arg(type)
        .arg(content, createdAt, extra.isEmpty() ? QString() : QStringLiteral(",") + extra);
}

inline QByteArray detailJson() {
    const QString noteText =
        QStringLiteral("موجر از تحویل ملک خودداری می‌کند") +
        QStringLiteral(" و مستأجر خواستار فسخ قرارداد است.");
    const QString question = QStringLiteral("آیا مستأجر می‌تواند") +
                             QStringLiteral(" پیش از پایان مدت فسخ کند؟");
    const QString entries =
        entry(11, 3, "2026-12-01T09:00:00", noteText, R"("title":"یادداشت جلسه نخست")") + "," +
        entry(12, 4, "2026-12-05T10:30:00", "جلسه رسیدگی در شعبه ۱۲") + "," +
        entry(13, 1, "2026-12-10T12:00:00", question,
              QStringLiteral(R"("aiAnswerId":3,"aiAnswerQuestion":"%1")").arg(question)) +
        "," +
        entry(14, 8, "2026-12-12T08:15:00", "لایحه دفاعیه درباره فسخ قرارداد اجاره",
              R"("aiAnswerId":4)") +
        "," + entry(15, 6, "2026-12-18T23:29:00", "ابلاغیه وقت رسیدگی");
    return envelope(
        QStringLiteral(R"({"id":7,"title":"%1","status":"InProgress",)"
                       R"("priority":"High","caseNumber":"۹۸۰۱۲۷","clientName":"%2",)"
                       R"("courtName":"دادگاه عمومی حقوقی مجتمع قضایی شهید بهشتی )"
                       R"(تهران","branch":"شعبه ۱۲","judgeName":"قاضی علیرضا موسوی",)"
                       R"("description":"مطالبه وجه سه فقره چک برگشتی به همراه )"
                       R"(خسارت تأخیر تأدیه و هزینه دادرسی","createdAt":)"
                       R"("2026-11-02T09:30:00","nextSessionDate":)"
                       R"("2027-01-10T10:00:00","entries":[%3]})")
            .arg(longCaseTitle, longFirstName + QLatin1Char(' ') + longLastName, entries)
            .toUtf8());
}

// An answer of about 200 KB: sections with headings, paragraphs and lists.
inline QString longAnswerHtml() {
    QString html;
    const QString paragraph =
        QStringLiteral("<p>بر اساس ماده ۴۹۰ قانون مدنی،") +
        QStringLiteral(" مستأجر باید در استعمال عین مستأجره") +
        QStringLiteral(" به نحو متعارف رفتار کند و اگر موجر") +
        QStringLiteral(" از تحویل عین مستأجره خودداری کند،") +
        QStringLiteral(" مستأجر می‌تواند قرارداد را فسخ کند") +
        QStringLiteral(" یا الزام موجر را به تحویل بخواهد.") +
        QStringLiteral(" دادگاه در این باره به مدارک") +
        QStringLiteral(" و شهادت شهود توجه می‌کند.</p>");
    int section = 0;
    while (html.toUtf8().size() < 200 * 1024) {
        ++section;
        html +=
            QStringLiteral("<h3>بخش %1: بررسی حقوقی موضوع</h3>").arg(QLocale().toString(section));
        for (int i = 0; i < 4; ++i)
            html += paragraph;
        html += QStringLiteral(
            "<ul><li>مدارک لازم برای طرح دعوا</li><li>مهلت‌های "
            "قانونی</li></ul>");
    }
    return html;
}

inline QByteArray jsonText(const QString &text) {
    QByteArray escaped = text.toUtf8();
    escaped.replace('\\', "\\\\").replace('"', "\\\"").replace('\n', "\\n");
    return '"' + escaped + '"';
}

inline QByteArray answerJson(int id) {
    const QString briefHtml =
        QStringLiteral("<h1>لایحه دفاعیه</h1>") +
        QStringLiteral("<h2>ریاست محترم شعبه ۱۲ دادگاه عمومی حقوقی</h2>") +
        QStringLiteral(
            "<p>با سلام، احتراماً به استحضار می‌رساند") +
        QStringLiteral(" موجر از تحویل ملک خودداری کرده است.</p>") +
        QStringLiteral("<h3>دلایل</h3><p>قرارداد اجاره و اظهارنامه رسمی.</p>") +
        QStringLiteral("<h4>خواسته</h4><p>صدور حکم به فسخ قرارداد.</p>");
    return envelope(
        QByteArray(R"({"id":)") + QByteArray::number(id) +
        R"(,"caseId":7,"questionEntryId":13,"question":"آیا مستأجر می‌تواند پیش از )"
        R"(پایان مدت فسخ کند؟","answer":)" +
        jsonText(id == 4 ? briefHtml : longAnswerHtml()) +
        R"(,"createdAt":"2026-12-10T12:01:00"})");
}

inline void serveAll(ScriptableServer &server) {
    auto json = [](QByteArray body) {
        return [body](const RecordedRequest &) {
            return ScriptedResponse{200, body};
        };
    };
    const QByteArray profile =
        envelope(QStringLiteral(R"({"id":1,"firstName":"%1","lastName":"%2",)"
                                R"("phoneNumber":"09121234567","email":"m.shariat@example.com",)"
                                R"("role":"User"})")
                     .arg(longFirstName, longLastName)
                     .toUtf8());
    server.on("/auth/send-otp", json(envelope(R"({"expiresInSeconds":120,"isNewUser":false})")));
    server.on("/user/profile", json(profile));
    server.on("/home/dashboard",
              json(envelope(R"({"totalCases":3,"totalAIAnswers":12,"lastCases":[)" + casesJson() +
                            "]}")));
    server.on("/case/list", json(envelope(R"({"items":[)" + casesJson() + "]}")));
    server.on("/case/7/detail", json(detailJson()));
    server.on("/case/8/detail", json(detailJson()));
    server.on("/AiAnswer/3", json(answerJson(3)));
    server.on("/AiAnswer/4", json(answerJson(4)));
    server.on(
        "/file/case/7",
        json(envelope(
            R"([{"id":"f1","caseId":7,"originalName":"قرارداد اجاره.pdf",)"
            R"("title":"قرارداد اجاره امضاشده","mimeType":"application/pdf",)"
            R"("size":482133},{"id":"f2","caseId":7,"originalName":"scan.jpg",)"
            R"("title":"تصویر اظهارنامه رسمی ارسال‌شده به موجر",)"
            R"("mimeType":"image/jpeg","size":1843200}])")));
    server.on("/file/case/7/upload-permission", json(envelope("true")));
    server.on("/appconfig/file", json(envelope(R"({"allowedExtensions":["pdf","jpg","png"]})")));
    server.on("/Notification/unread-count", json(envelope(R"({"count":3})")));
    server.on(
        "/Notification/list",
        json(envelope(
            R"([{"id":1,"title":"پاسخ پرسش شما آماده است","message":"پاسخ )"
            R"(پرسش پرونده دعوای مطالبه وجه چک آماده شد.","createdAt":)"
            R"("2026-12-18T23:29:00","isSeen":false},{"id":2,"title":"یادآوری )"
            R"(جلسه","message":"جلسه رسیدگی فردا ساعت ده برگزار می‌شود.",)"
            R"("createdAt":"2026-12-17T08:00:00","isSeen":true}])")));
    server.on(
        "/Faq/list",
        json(envelope(
            R"([{"id":1,"displayOrder":1,"question":"چگونه پرونده جدید بسازم؟",)"
            R"("answer":"از بخش پرونده‌ها دکمه پرونده جدید را بزنید."},)"
            R"({"id":2,"displayOrder":2,"question":"آیا پاسخ‌های هوش مصنوعی )"
            R"(جایگزین وکیل است؟","answer":"خیر، پاسخ‌ها راهنمایی اولیه است."}])")));
    server.on("/LawLibrary/laws",
              json(envelope(R"([{"id":1,"title":"قانون مدنی","approvalDate":"۱۳۰۷/۰۲/۱۸",)"
                            R"("lastAmendment":"۱۳۷۰/۰۸/۱۴"},{"id":2,"title":"قانون روابط موجر )"
                            R"(و مستأجر مصوب سال هزار و سیصد و هفتاد و شش","approvalDate":)"
                            R"("۱۳۷۶/۰۵/۲۶"}])")));
    const QByteArray articles =
        envelope(R"([{"id":5,"lawId":1,"lawTitle":"قانون مدنی","number":"490","title":"ماده )"
                 R"(490"},{"id":6,"lawId":1,"lawTitle":"قانون مدنی","number":"491",)"
                 R"("title":"تکالیف مستأجر","sourceType":"Article"}])");
    server.on("/LawLibrary/laws/1/articles", json(articles));
    server.on("/LawLibrary/laws/2/articles", json(articles));
    server.on("/LawLibrary/articles/5",
              json(envelope(R"({"law":{"id":1,"title":"قانون مدنی"},"article":{"id":5,)"
                            R"("number":"490","title":"تکالیف مستأجر","content":"مستأجر باید )"
                            R"(در استعمال عین مستأجره به نحو متعارف رفتار کند.",)"
                            R"("sourceType":"Article"},"notes":[{"id":50,"number":"1",)"
                            R"("content":"این حکم در اجاره اماکن تجاری نیز جاری است.",)"
                            R"("sourceType":"Note"}],"previousId":4,"nextId":6})")));
    server.on("/LegalSearch/history",
              json(envelope(R"({"count":2,"items":[{"id":1,"queryText":"فسخ قرارداد اجاره به )"
                            R"(علت عیب در ملک"},{"id":2,"queryText":"مطالبه وجه چک"}]})")));
}

} // namespace AuditData
