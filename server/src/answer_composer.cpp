#include "answer_composer.h"

#include "persian_text.h"

#include <sstream>

namespace kelvora::server {

namespace {

std::string cut(const std::string &text, size_t maxChars) {
    std::u32string chars = toU32(trim(text));
    if (chars.size() <= maxChars)
        return toUtf8(chars);
    size_t end = maxChars;
    while (end > maxChars / 2 && chars[end] != U' ')
        --end;
    return toUtf8(chars.substr(0, end)) + " …";
}

std::string firstSentence(const std::string &text) {
    const std::string cleaned = trim(text);
    for (const char *stop : {".", "؛", "\n"}) {
        const size_t at = cleaned.find(stop);
        if (at != std::string::npos && at > 40)
            return cut(cleaned.substr(0, at), 260);
    }
    return cut(cleaned, 260);
}

void articleList(std::ostringstream &html, const std::vector<RankedArticle> &articles) {
    html << "<h3>مواد قانونی مرتبط</h3>";
    if (articles.empty()) {
        html
            << "<p>در کتابخانه قوانین ماده‌ای که مستقیماً به این موضوع مربوط باشد پیدا "
               "نشد.</p>";
        return;
    }
    html << "<ul>";
    for (const auto &a : articles) {
        html << "<li><strong>" << htmlEscape(AnswerComposer::citation(a)) << "</strong>";
        if (a.title && !a.title->empty())
            html << " (" << htmlEscape(*a.title) << ")";
        html << ": " << htmlEscape(cut(a.content, 300)) << "</li>";
    }
    html << "</ul>";
}

const char *kDisclaimer =
    "<p><em>این متن به‌طور خودکار از کتابخانه نمونه و یادداشت‌های "
    "پرونده "
    "تهیه شده است و جایگزین مشاوره حقوقی نیست.</em></p>";

} // namespace

std::string AnswerComposer::citation(const RankedArticle &article) {
    return "ماده " + article.number + " " + article.lawTitle;
}

std::string AnswerComposer::answer(const std::string &question, const CaseFacts &facts,
                                   const std::vector<RankedArticle> &articles) {
    std::ostringstream html;
    html << "<h3>خلاصه پرسش</h3><p>" << htmlEscape(question) << "</p>";
    articleList(html, articles);
    html << "<h3>تحلیل و استدلال</h3>";
    if (!facts.notes.empty()) {
        html << "<p>بر پایه آنچه در پرونده «" << htmlEscape(facts.title)
             << "» ثبت شده است:</p><ul>";
        for (size_t i = 0; i < facts.notes.size() && i < 3; ++i) {
            html << "<li>" << htmlEscape(facts.notes[i].label) << ": «"
                 << htmlEscape(cut(facts.notes[i].content, 200)) << "»</li>";
        }
        html << "</ul>";
    }
    if (articles.empty()) {
        html << "<p>برای این پرسش حکم صریحی در مواد موجود دیده نشد؛ بهتر است موضوع با جزئیات بیشتر "
                "(تاریخ‌ها، مبلغ‌ها و مدارک) دوباره مطرح "
                "شود.</p>";
    } else {
        for (size_t i = 0; i < articles.size() && i < 3; ++i) {
            const auto &a = articles[i];
            html << "<p>" << (i == 0 ? "مهم‌ترین مستند، " : "همچنین ")
                 << htmlEscape(citation(a)) << " است که مقرر می‌کند: «"
                 << htmlEscape(firstSentence(a.content)) << "». با تطبیق این حکم بر وقایع پرونده، "
                 << (i == 0
                         ? "می‌توان موضع موکل را بر آن استوار کرد."
                         : "این ماده استدلال را تکمیل می‌کند.")
                 << "</p>";
        }
    }
    html << "<h3>جمع‌بندی و پیشنهاد</h3><p>";
    if (!articles.empty()) {
        html
            << "با استناد به " << htmlEscape(citation(articles.front()))
            << "، پیشنهاد می‌شود مدارک مربوط گردآوری و مهلت‌های قانونی رعایت "
               "شود.";
    } else {
        html
            << "پیشنهاد می‌شود پیش از هر اقدامی، مدارک پرونده تکمیل و با وکیل مشورت "
               "شود.";
    }
    html << "</p>" << kDisclaimer;
    return html.str();
}

std::string AnswerComposer::brief(const std::string &request, const CaseFacts &facts,
                                  const std::vector<RankedArticle> &articles) {
    std::ostringstream html;
    html << "<h3>مشخصات پرونده</h3><ul><li>عنوان: " << htmlEscape(facts.title) << "</li>";
    if (!facts.clientName.empty())
        html << "<li>موکل: " << htmlEscape(facts.clientName) << "</li>";
    if (!facts.courtName.empty())
        html << "<li>مرجع رسیدگی: " << htmlEscape(facts.courtName) << "</li>";
    html << "</ul><h3>موضوع لایحه</h3><p>" << htmlEscape(request) << "</p>";
    html << "<h3>شرح وقایع</h3>";
    if (facts.notes.empty()) {
        html << "<p>شرح وقایع بر پایه درخواست بالا تنظیم شده است.</p>";
    } else {
        html << "<ul>";
        for (const auto &note : facts.notes) {
            html << "<li>" << htmlEscape(note.label) << ": " << htmlEscape(cut(note.content, 400))
                 << "</li>";
        }
        html << "</ul>";
    }
    articleList(html, articles);
    html << "<h3>تحلیل و استدلال</h3>";
    if (articles.empty()) {
        html
            << "<p>استدلال این لایحه بر وقایع ثبت‌شده پرونده استوار "
               "است.</p>";
    }
    for (size_t i = 0; i < articles.size() && i < 3; ++i) {
        html << "<p>به موجب " << htmlEscape(citation(articles[i])) << "، «"
             << htmlEscape(firstSentence(articles[i].content))
             << "»؛ وقایع پرونده با این حکم منطبق است.</p>";
    }
    html << "<h3>خواسته</h3><p>با عنایت به مراتب فوق، رسیدگی و صدور حکم مقتضی مورد استدعاست.</p>"
         << kDisclaimer;
    return html.str();
}

std::string AnswerComposer::fromModelReply(const std::string &reply,
                                           const std::vector<RankedArticle> &articles) {
    std::ostringstream html;
    bool hasAnalysis = reply.find("تحلیل و استدلال") != std::string::npos;
    if (!hasAnalysis)
        html << "<h3>تحلیل و استدلال</h3>";
    std::istringstream lines(reply);
    std::string line;
    std::string paragraph;
    auto flush = [&] {
        if (!trim(paragraph).empty())
            html << "<p>" << htmlEscape(trim(paragraph)) << "</p>";
        paragraph.clear();
    };
    while (std::getline(lines, line)) {
        const std::string t = trim(line);
        if (t.empty()) {
            flush();
        } else if (t[0] == '#') {
            flush();
            html << "<h3>" << htmlEscape(trim(t.substr(t.find_first_not_of('#')))) << "</h3>";
        } else {
            paragraph += (paragraph.empty() ? "" : " ") + t;
        }
    }
    flush();
    articleList(html, articles);
    html << kDisclaimer;
    return html.str();
}

} // namespace kelvora::server
