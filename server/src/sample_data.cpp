#include "sample_data.h"

#include "answer_composer.h"
#include "http_utils.h"
#include "law_index.h"
#include "persian_text.h"
#include "schema.h"

#include <ctime>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace kelvora::server {

namespace {

// Sample texts mark half-spaces with "~"; this puts the zero-width non-joiner in their place.
std::string t(std::string text) {
    std::string out;
    for (char c : text) {
        if (c == '~') {
            out += "\u200c";
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::string persianDigits(int64_t value) {
    static const char *digits[] = {"۰", "۱", "۲", "۳", "۴", "۵", "۶", "۷", "۸", "۹"};
    std::string ascii = std::to_string(value);
    std::string out;
    for (char c : ascii)
        out += digits[c - '0'];
    return out;
}

// Older sources were typed on Arabic keyboards; a share of the sample keeps that spelling so the
// search has to see through it.
std::string arabicSpelling(const std::string &text) {
    std::u32string chars = toU32(text);
    for (char32_t &c : chars) {
        if (c == 0x06CC)
            c = 0x064A;
        if (c == 0x06A9)
            c = 0x0643;
    }
    return toUtf8(chars);
}

std::string replaceAll(std::string text, const std::string &from, const std::string &to) {
    for (size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

struct Handmade {
    std::string title;
    std::string content;
    std::string note; // empty: no note
};

struct SampleLaw {
    int64_t id;
    std::string title;
    std::string approval;
    std::optional<std::string> amendment;
    std::vector<Handmade> handmade;
    std::vector<std::string> topics;
};

const std::vector<std::string> &templates() {
    static const std::vector<std::string> list = {
        t("در {t}، هر یک از طرفین که به تعهد خود عمل نکند مسئول جبران خسارتی است که از این "
          "بابت به طرف دیگر وارد می~شود، مگر آنکه ثابت کند انجام تعهد به سبب حادثه~ای خارج از "
          "اراده او ممکن نبوده است."),
        t("{t} باید به~صورت کتبی تنظیم شود و نام و نشانی طرفین، موضوع، مبلغ، مدت و تاریخ در آن "
          "قید گردد. سندی که این موارد را نداشته باشد فقط در حدود آنچه ثابت شود معتبر است."),
        t("هرگاه درباره {t} اختلافی پیش آید، ذی~نفع می~تواند ظرف {d} روز از تاریخ آگاهی، "
          "درخواست رسیدگی را به دادگاه صالح تقدیم کند. پس از این مهلت، دعوا فقط با عذر موجه "
          "پذیرفته می~شود."),
        t("در {t}، شرطی که خلاف قوانین آمره یا اخلاق حسنه باشد باطل است، اما بطلان شرط به اصل "
          "قرارداد سرایت نمی~کند مگر آنکه شرط اساس تراضی طرفین بوده باشد."),
        t("مطالبه وجه یا خسارت ناشی از {t} مستلزم اثبات ورود زیان و رابطه سببیت است. دادگاه "
          "می~تواند برای تعیین میزان خسارت، موضوع را به کارشناس رسمی ارجاع دهد."),
    };
    return list;
}

std::vector<SampleLaw> laws() {
    return {
        {1,
         t("قانون نمونه قراردادها و تعهدات (متن آزمایشی)"),
         "۱۳۹۸/۰۴/۱۲",
         std::string("۱۴۰۱/۰۳/۲۰"),
         {{t("عیب پنهان مبیع"),
           t("هرگاه پس از فروش کالا یا خودرو معلوم شود که مبیع عیبی داشته که فروشنده آن را پنهان "
             "کرده یا از آن خبر نداده است، مانند ضربه~خوردگی شاسی یا تعمیر اساسی بدنه، خریدار "
             "می~تواند قرارداد را فسخ کند یا تفاوت قیمت سالم و معیوب را مطالبه کند."),
           ""},
          {t("ادعای بی~اطلاعی فروشنده"),
           t("بی~اطلاعی فروشنده از عیب، حق فسخ خریدار را از بین نمی~برد، مگر آنکه در قرارداد "
             "صریحاً شرط شده باشد که فروشنده مسئول هیچ عیبی نیست و خریدار با آگاهی از این شرط "
             "معامله کرده باشد."),
           ""},
          {t("مهلت اعلام عیب"),
           t("خریدار باید پس از آگاهی از عیب، بی~درنگ و حداکثر ظرف ۳۰ روز، فسخ یا مطالبه ارش را "
             "به فروشنده اعلام کند؛ تأخیر بی~دلیل در اعلام، حق فسخ را ساقط می~کند ولی حق "
             "مطالبه ارش باقی است."),
           t("گزارش کارشناس رسمی خودرو برای اثبات تاریخ و میزان عیب کافی است و هزینه آن در صورت "
             "اثبات عیب بر عهده فروشنده است.")}},
         {t("قرارداد فروش"), t("قرارداد پیش~فروش"), t("قرارداد وکالت"), t("قرارداد صلح"), t("هبه"),
          t("ضمانت"), t("قرض"), t("قرارداد پیمانکاری"), t("قرارداد حمل کالا"), t("وجه التزام"),
          t("شرط ضمن عقد"), t("اقاله"), t("تعهد به پرداخت وجه"), t("قرارداد مشارکت")}},
        {2,
         t("قانون نمونه اجاره و املاک (متن آزمایشی)"),
         "۱۴۰۰/۰۹/۰۱",
         std::nullopt,
         {{t("تخلیه ملک استیجاری"),
           t("پس از پایان مدت اجاره، مستأجر باید ملک را تخلیه و به موجر تحویل دهد. در صورت "
             "امتناع، موجر می~تواند دستور تخلیه را از مرجع صالح بخواهد."),
           t("مستأجری که بدون عذر موجه از تخلیه خودداری کند، برای مدت تأخیر اجرت~المثل "
             "می~پردازد.")},
          {t("استرداد ودیعه"),
           t("موجر باید هنگام تخلیه، ودیعه یا پیش~پرداخت اجاره را پس از کسر بدهی~های ثابت~شده "
             "مستأجر مسترد کند و نمی~تواند استرداد آن را به بهانه~های اثبات~نشده به تأخیر "
             "اندازد."),
           ""}},
         {t("اجاره مسکونی"), t("اجاره تجاری"), t("سرقفلی"), t("ودیعه اجاره"), t("تعمیرات ملک"),
          t("هزینه~های مشاع"), t("تقسیم ملک مشاع"), t("تصرف عدوانی"), t("مزاحمت ملکی"),
          t("انتقال سند رسمی"), t("پیش~خرید آپارتمان"), t("حق ارتفاق")}},
        {3,
         t("قانون نمونه آیین رسیدگی به دعاوی (متن آزمایشی)"),
         "۱۳۹۹/۱۱/۰۵",
         std::string("۱۴۰۲/۰۱/۱۵"),
         {{t("مهلت تجدیدنظر"),
           t("مهلت درخواست تجدیدنظر برای اشخاص مقیم ایران ۲۰ روز و برای مقیمان خارج از کشور دو "
             "ماه از تاریخ ابلاغ رأی است."),
           ""},
          {t("ابلاغ الکترونیکی"),
           t("اوراق قضایی به حساب کاربری اشخاص در سامانه ابلاغ فرستاده می~شود و ابلاغ از روزی "
             "که اوراق در حساب دیده شود، یا حداکثر ده روز پس از ارسال، انجام~شده به شمار می~آید."),
           ""}},
         {t("دادخواست"), t("ابلاغ اوراق قضایی"), t("جلسه دادرسی"), t("دعوای متقابل"),
          t("دستور موقت"), t("تأمین خواسته"), t("کارشناسی"), t("شهادت شهود"), t("رأی غیابی"),
          t("واخواهی"), t("تجدیدنظر"), t("اجرای حکم")}},
    };
}

void insertLaw(Connection &conn, const SampleLaw &law) {
    conn.prepare("INSERT INTO laws(id, title, approval_date, last_amendment, position) "
                 "VALUES(?, ?, ?, ?, ?)")
        .bind(1, law.id)
        .bind(2, law.title)
        .bind(3, law.approval)
        .bind(4, law.amendment)
        .bind(5, law.id)
        .run();
    int64_t position = 0;
    auto addArticle = [&](const std::optional<std::string> &title, const std::string &content,
                          const std::optional<std::string> &sourceType,
                          const std::optional<std::string> &reference) {
        ++position;
        const int64_t id = law.id * 1000 + position;
        conn.prepare("INSERT INTO articles(id, law_id, position, number, title, content, "
                     "source_type, source_reference) VALUES(?, ?, ?, ?, ?, ?, ?, ?)")
            .bind(1, id)
            .bind(2, law.id)
            .bind(3, position)
            .bind(4, std::to_string(position))
            .bind(5, title)
            .bind(6, content)
            .bind(7, sourceType)
            .bind(8, reference)
            .run();
        return id;
    };
    auto addNote = [&](int64_t articleId, int64_t index, const std::string &content) {
        conn.prepare("INSERT INTO article_notes(id, article_id, position, number, title, content) "
                     "VALUES(?, ?, ?, ?, NULL, ?)")
            .bind(1, articleId * 10 + index)
            .bind(2, articleId)
            .bind(3, index)
            .bind(4, t("تبصره ") + std::to_string(index))
            .bind(5, content)
            .run();
    };

    addArticle(t("نمونه بودن متن"),
               t("این قانون متنی ساختگی است که فقط برای توسعه و آزمایش نرم~افزار کلورا نوشته شده "
                 "است. این متن مرجع حقوقی نیست و نباید به آن استناد شود."),
               std::nullopt, std::nullopt);
    addArticle(t("تعاریف"),
               t("در این قانون «طرفین» به اشخاصی گفته می~شود که قرارداد یا دعوا میان آنهاست، "
                 "«دادگاه صالح» دادگاهی است که صلاحیت رسیدگی به موضوع را دارد و «کارشناس» شخصی "
                 "است که از سوی مرجع رسیدگی برای اظهار نظر فنی برگزیده می~شود."),
               std::nullopt, std::nullopt);
    for (const auto &made : law.handmade) {
        const int64_t id = addArticle(made.title, made.content, std::nullopt, std::nullopt);
        if (!made.note.empty())
            addNote(id, 1, made.note);
    }
    const auto &forms = templates();
    for (size_t form = 0; form < forms.size(); ++form) {
        for (size_t topic = 0; topic < law.topics.size(); ++topic) {
            const int64_t next = position + 1;
            const std::string days = persianDigits(10 + 5 * static_cast<int64_t>(topic));
            std::string content =
                replaceAll(replaceAll(forms[form], "{t}", law.topics[topic]), "{d}", days);
            std::optional<std::string> sourceType;
            std::optional<std::string> reference;
            if (next % 10 == 7) {
                sourceType = "amended";
                reference = t("اصلاحی ۱۴۰۱/۰۳/۲۰ (نمونه)");
            } else if (next % 15 == 11) {
                sourceType = "added";
                reference = t("الحاقی ۱۴۰۲/۰۱/۱۵ (نمونه)");
            } else if (next % 25 == 13) {
                sourceType = "repealed";
                content = t("(در متن نمونه نسخ شده است) ") + content;
            } else if (next == 40 && law.id == 3) {
                sourceType = "annulled";
            }
            if (next % 9 == 4)
                content = arabicSpelling(content);
            const std::optional<std::string> title =
                form == 0 ? std::optional<std::string>(law.topics[topic]) : std::nullopt;
            const int64_t id = addArticle(title, content, sourceType, reference);
            if (next % 6 == 0) {
                addNote(id, 1,
                        t("در صورت توافق طرفین، اختلافات ناشی از ") + law.topics[topic] +
                            t(" ممکن است به داوری ارجاع شود و رأی داور پس از ابلاغ ظرف ") + days +
                            t(" روز قابل اعتراض است."));
            }
            if (next % 12 == 0) {
                addNote(id, 2, t("مقررات این ماده مانع از مطالبه خسارت معنوی نیست."));
            }
        }
    }
}

void insertFaqs(Connection &conn) {
    const std::vector<std::pair<std::string, std::string>> faqs = {
        {t("کلورا چه کمکی به من می~کند؟"),
         t("کلورا پرونده~های حقوقی شما را نگه می~دارد، روند هر پرونده را با یادداشت~ها ثبت "
           "می~کند و به پرسش~های شما با استناد به مواد قانون پاسخ می~دهد.")},
        {t("پرونده آزمایشی چیست؟"),
         t("پرونده آزمایشی نمونه~ای است که همه کاربران می~بینند تا با محیط برنامه آشنا شوند؛ "
           "داده~های آن ساختگی است و ویرایش نمی~شود.")},
        {t("آیا پاسخ~های هوش مصنوعی جایگزین وکیل است؟"),
         t("خیر. پاسخ~ها برای راهنمایی اولیه~اند و پیش از هر اقدام مهم باید با وکیل مشورت "
           "کنید.")},
        {t("چه فایل~هایی را می~توانم بارگذاری کنم؟"),
         t("تصویر و پی~دی~اف. فهرست قالب~های مجاز و فضای هر حساب را سرور تعیین می~کند.")},
        {t("متن قوانین این نسخه معتبر است؟"),
         t("در این نسخه آزمایشی، کتابخانه قوانین متنی نمونه و ساختگی است و مرجع حقوقی نیست.")},
        {t("چطور از حساب خارج شوم؟"), t("از بخش پروفایل، گزینه خروج از حساب را بزنید.")},
    };
    int64_t order = 0;
    for (const auto &[question, answer] : faqs) {
        ++order;
        conn.prepare("INSERT INTO faqs(id, question, answer, display_order) VALUES(?, ?, ?, ?)")
            .bind(1, order)
            .bind(2, question)
            .bind(3, answer)
            .bind(4, order * 10)
            .run();
    }
}

// A stored answer that cites one article the library holds and one it does not, so that a
// newcomer sees both marks of the citation check.
void insertCheckedCitationSample(Connection &conn) {
    const std::string question = t("موکل تا چه زمانی می~تواند عیب خودرو را به فروشنده اعلام کند؟");
    const std::string law = t("قانون نمونه قراردادها و تعهدات (متن آزمایشی)");
    const std::string answer =
        t("<h3>خلاصه پرسش</h3><p>") + question +
        t("</p><h3>تحلیل و استدلال</h3><p>بر پایه ماده 5 ") + law +
        t("، خریدار باید پس از آگاهی از عیب، بی~درنگ و حداکثر ظرف ۳۰ روز فسخ یا مطالبه ارش را "
          "به فروشنده اعلام کند.</p><p>همچنین ماده 480 همان قانون برای اعلام عیب خودرو مهلتی "
          "جداگانه پیش~بینی کرده است.</p><h3>جمع~بندی و پیشنهاد</h3><p>پیشنهاد می~شود اعلام "
          "عیب هرچه زودتر و به~صورت مکتوب انجام شود.</p>") +
        "<p><em>" +
        t("این پاسخ نمونه است: یکی از دو ماده~ای که به آن استناد شده در کتابخانه نیست.") +
        "</em></p>";
    nlohmann::json citations = nlohmann::json::array();
    citations.push_back(
        {{"articleId", 1005}, {"lawId", 1}, {"lawTitle", law}, {"articleNumber", "5"}});
    conn.prepare("INSERT INTO ai_answers(user_id, case_id, question, answer, citations, "
                 "confidence_score, model_version, processing_time_ms, created_at) "
                 "VALUES(0, ?, ?, ?, ?, 0.6, 'kelvora-composer-1', 0, ?)")
        .bind(1, kSampleCaseId)
        .bind(2, question)
        .bind(3, answer)
        .bind(4, citations.dump())
        .bind(5, "2024-03-18T11:00:00Z")
        .run();
    const int64_t answerId = conn.lastInsertId();
    conn.prepare("INSERT INTO case_entries(case_id, user_id, entry_type_id, content, ai_answer_id, "
                 "ai_answer_question, created_at) VALUES(?, 0, 1, ?, ?, ?, ?)")
        .bind(1, kSampleCaseId)
        .bind(2, question)
        .bind(3, answerId)
        .bind(4, question)
        .bind(5, "2024-03-18T11:00:00Z")
        .run();
    conn.prepare("UPDATE ai_answers SET question_entry_id = ? WHERE id = ?")
        .bind(1, conn.lastInsertId())
        .bind(2, answerId)
        .run();
}

constexpr int64_t kTehranOffsetSeconds = 3 * 3600 + 30 * 60;
constexpr int64_t kSampleSessionDaysAhead = 2;

void insertSampleCase(Connection &conn, int64_t now) {
    conn.prepare(
            "INSERT INTO cases(id, user_id, title, description, case_number, status, priority, "
            "client_name, court_name, branch, judge_name, next_session_date, created_at, "
            "updated_at) VALUES(?, 0, ?, ?, ?, 'InProgress', 'High', ?, ?, ?, ?, ?, ?, ?)")
        .bind(1, kSampleCaseId)
        .bind(2, t("پرونده نمونه: فسخ خرید خودروی معیوب"))
        .bind(3, t("پرونده~ای ساختگی برای آشنایی با برنامه."))
        .bind(4, t("نمونه-۱۴۰۳-۴۸"))
        .bind(5, t("موکل نمونه"))
        .bind(6, t("دادگاه عمومی حقوقی نمونه"))
        .bind(7, t("شعبه ۱۲"))
        .bind(8, t("قاضی نمونه"))
        .bind(9, tehranSessionDate(now, kSampleSessionDaysAhead, 9, 30))
        .bind(10, "2024-03-10T08:00:00Z")
        .bind(11, "2024-03-18T10:15:00Z")
        .run();
    struct Entry {
        int64_t type;
        std::string content;
        std::string createdAt;
    };
    const std::vector<Entry> entries = {
        {3, t("موکل خودرو را اسفند گذشته خریده است؛ فروشنده گفته بود خودرو تصادفی نیست."),
         "2024-03-10T08:05:00Z"},
        {5, t("موکل می~گوید کارشناس پس از خرید گفته است شاسی ضربه خورده و تعمیر شده است."),
         "2024-03-11T12:00:00Z"},
        {6, t("اخطاریه جلسه رسیدگی ابلاغ شد؛ جلسه در شعبه ۱۲ برگزار می~شود."),
         "2024-03-14T09:00:00Z"},
        {4,
         t("در جلسه نخست، فروشنده بی~اطلاعی از عیب را مطرح کرد و دادگاه قرار کارشناسی صادر "
           "کرد."),
         "2024-03-17T11:30:00Z"},
    };
    for (const auto &entry : entries) {
        conn.prepare("INSERT INTO case_entries(case_id, user_id, entry_type_id, content, "
                     "created_at) VALUES(?, 0, ?, ?, ?)")
            .bind(1, kSampleCaseId)
            .bind(2, entry.type)
            .bind(3, entry.content)
            .bind(4, entry.createdAt)
            .run();
    }
    // One answered question, so the sample shows what an answer looks like.
    const std::string question = t("آیا موکل می~تواند به دلیل عیب پنهان شاسی، خرید خودرو را فسخ "
                                   "کند؟");
    CaseFacts facts{t("پرونده نمونه: فسخ خرید خودروی معیوب"),
                    t("موکل نمونه"),
                    t("دادگاه عمومی حقوقی نمونه"),
                    {}};
    for (const auto &entry : entries)
        facts.notes.push_back({t("یادداشت"), entry.content});
    const auto articles = law_index::rank(conn, question, 4);
    conn.prepare("INSERT INTO ai_answers(user_id, case_id, question, answer, citations, "
                 "confidence_score, model_version, processing_time_ms, created_at) "
                 "VALUES(0, ?, ?, ?, '[]', 0.7, 'kelvora-composer-1', 0, ?)")
        .bind(1, kSampleCaseId)
        .bind(2, question)
        .bind(3, AnswerComposer::answer(question, facts, articles))
        .bind(4, "2024-03-18T10:15:00Z")
        .run();
    const int64_t answerId = conn.lastInsertId();
    conn.prepare("INSERT INTO case_entries(case_id, user_id, entry_type_id, content, ai_answer_id, "
                 "ai_answer_question, created_at) VALUES(?, 0, 1, ?, ?, ?, ?)")
        .bind(1, kSampleCaseId)
        .bind(2, question)
        .bind(3, answerId)
        .bind(4, question)
        .bind(5, "2024-03-18T10:15:00Z")
        .run();
    conn.prepare("UPDATE ai_answers SET question_entry_id = ? WHERE id = ?")
        .bind(1, conn.lastInsertId())
        .bind(2, answerId)
        .run();
    insertCheckedCitationSample(conn);
}

bool isEmpty(Connection &conn, const std::string &sql) {
    auto stmt = conn.prepare(sql);
    return !stmt.step();
}

} // namespace

std::string tehranSessionDate(int64_t now, int daysAhead, int hour, int minute) {
    const int64_t dayStart = (now + kTehranOffsetSeconds) / 86400 * 86400;
    const std::time_t t =
        static_cast<std::time_t>(dayStart + int64_t(daysAhead) * 86400 + hour * 3600 + minute * 60);
    std::tm parts{};
    gmtime_r(&t, &parts);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:00", &parts);
    return buffer;
}

void seedUserCases(Connection &conn, int64_t userId, int64_t now) {
    struct Seeded {
        std::string title, client, court, branch, judge, status;
        int daysAhead, hour, minute;
    };
    const std::vector<Seeded> cases = {
        {t("مطالبه وجه چک برگشتی"), t("شرکت بازرگانی نمونه"), t("دادگاه عمومی حقوقی نمونه"),
         t("شعبه ۵"), t("قاضی نمونه"), "InProgress", 1, 10, 0},
        {t("اعتراض به رأی کمیسیون ماده ۱۰۰"), t("موکل نمونه دوم"), t("دیوان عدالت اداری نمونه"),
         t("شعبه ۳"), t("قاضی نمونه"), "New", 3, 11, 30},
        {t("تقسیم ترکه"), t("خانواده نمونه"), t("دادگاه خانواده نمونه"), t("شعبه ۲۱"),
         t("قاضی نمونه"), "InProgress", 6, 8, 30},
    };
    const std::string created = isoTime(now);
    for (const Seeded &seeded : cases) {
        conn.prepare("INSERT INTO cases(user_id, title, description, status, priority, "
                     "client_name, court_name, branch, judge_name, next_session_date, "
                     "created_at, updated_at) VALUES(?, ?, ?, ?, 'Normal', ?, ?, ?, ?, ?, ?, ?)")
            .bind(1, userId)
            .bind(2, seeded.title)
            .bind(3, t("پرونده~ای ساختگی برای آشنایی با برنامه؛ می~توانید آن را ویرایش یا "
                       "حذف کنید."))
            .bind(4, seeded.status)
            .bind(5, seeded.client)
            .bind(6, seeded.court)
            .bind(7, seeded.branch)
            .bind(8, seeded.judge)
            .bind(9, tehranSessionDate(now, seeded.daysAhead, seeded.hour, seeded.minute))
            .bind(10, created)
            .bind(11, created)
            .run();
        const int64_t id = conn.lastInsertId();
        char number[32];
        std::snprintf(number, sizeof number, "KV-%06lld", static_cast<long long>(id));
        conn.prepare("UPDATE cases SET case_number = ? WHERE id = ?")
            .bind(1, std::string(number))
            .bind(2, id)
            .run();
    }
}

void seedSampleData(Connection &conn, int64_t now) {
    Transaction tx(conn);
    if (isEmpty(conn, "SELECT 1 FROM laws LIMIT 1")) {
        for (const auto &law : laws())
            insertLaw(conn, law);
        law_index::rebuild(conn);
    }
    if (isEmpty(conn, "SELECT 1 FROM faqs LIMIT 1"))
        insertFaqs(conn);
    if (isEmpty(conn, "SELECT 1 FROM cases WHERE id = 48"))
        insertSampleCase(conn, now);
    // A session that has passed moves on, so the sample always shows one in the coming days.
    conn.prepare("UPDATE cases SET next_session_date = ?1 WHERE id = ?2 AND "
                 "(next_session_date IS NULL OR next_session_date < ?3)")
        .bind(1, tehranSessionDate(now, kSampleSessionDaysAhead, 9, 30))
        .bind(2, kSampleCaseId)
        .bind(3, tehranSessionDate(now, 0, 0, 0))
        .run();
    tx.commit();
}

} // namespace kelvora::server
