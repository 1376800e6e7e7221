#include "law_index.h"

#include "persian_text.h"

#include <set>

namespace kelvora::server::law_index {

namespace {

// Words too common to say anything about a situation.
const std::set<std::string> &stopWords() {
    static const std::set<std::string> words = {
        "و",   "در",   "به",  "از",    "که",     "را",   "با",   "این",  "آن",   "است",  "بود",
        "شد",  "می",   "هم",  "تا",    "بر",     "برای", "یا",   "اگر",  "هر",   "ما",   "من",
        "او",  "آنها", "خود", "نیز",   "شده",    "کرد",  "کند",  "کنم",  "کرده", "باید", "بعد",
        "قبل", "ولی",  "اما", "چون",   "چه",     "یک",   "دیگر", "نه",   "نمی",  "های",  "ها",
        "ای",  "ی",    "شود", "گفت",   "میگوید", "گوید", "دارد", "داشت", "هست",  "نیست", "بین",
        "پس",  "همه",  "وی",  "ایشان", "آیا",    "چطور", "چگونه"};
    return words;
}

std::string phrase(const std::string &word, bool prefix) {
    return "\"" + word + "\"" + (prefix ? "*" : "");
}

} // namespace

void rebuild(Connection &conn) {
    conn.exec("DELETE FROM article_index");
    auto articles = conn.prepare("SELECT id, number, COALESCE(title, ''), content FROM articles");
    auto notes = conn.prepare("SELECT COALESCE(title, '') || ' ' || content FROM article_notes "
                              "WHERE article_id = ? ORDER BY position");
    auto insert = conn.prepare("INSERT INTO article_index(rowid, body, notes) VALUES(?, ?, ?)");
    while (articles.step()) {
        const int64_t id = articles.getInt(0);
        std::string noteText;
        notes.bind(1, id);
        while (notes.step()) {
            noteText += notes.getText(0) + "\n";
        }
        notes.reset();
        const std::string body =
            "ماده " + articles.getText(1) + " " + articles.getText(2) + " " + articles.getText(3);
        insert.bind(1, id).bind(2, normalizeText(body)).bind(3, normalizeText(noteText)).run();
    }
}

std::string allWordsQuery(const std::string &query) {
    std::string expression;
    for (const std::string &word : searchWords(normalizeText(query))) {
        if (!expression.empty())
            expression += " AND ";
        expression += phrase(word, true);
    }
    return expression;
}

std::string anyWordQuery(const std::string &text) {
    std::set<std::string> seen;
    std::string expression;
    for (const std::string &word : searchWords(normalizeText(text))) {
        if (codePointCount(word) < 2 || stopWords().count(word) || !seen.insert(word).second) {
            continue;
        }
        if (!expression.empty())
            expression += " OR ";
        expression += phrase(word, codePointCount(word) >= 4);
    }
    return expression;
}

std::string bodyOnly(const std::string &expression) {
    return "body : (" + expression + ")";
}

std::vector<RankedArticle> rank(Connection &conn, const std::string &text, int limit) {
    std::vector<RankedArticle> out;
    const std::string expression = anyWordQuery(text);
    if (expression.empty())
        return out;
    auto rows =
        conn.prepare("SELECT a.id, a.law_id, l.title, a.number, a.title, a.content, "
                     "bm25(article_index, 1.0, 0.4) AS r FROM article_index "
                     "JOIN articles a ON a.id = article_index.rowid JOIN laws l ON l.id = a.law_id "
                     "WHERE article_index MATCH ? ORDER BY r, a.id LIMIT ?");
    rows.bind(1, expression).bind(2, limit);
    while (rows.step()) {
        out.push_back(RankedArticle{rows.getInt(0), rows.getInt(1), rows.getText(2),
                                    rows.getText(3), rows.getOptText(4), rows.getText(5),
                                    -rows.getDouble(6)});
    }
    return out;
}

std::string excerpt(const std::string &text, const std::string &query, size_t width) {
    const std::u32string original = toU32(text);
    const std::u32string haystack = normalizeCodePoints(original);
    size_t hit = std::u32string::npos;
    for (const std::string &word : searchWords(normalizeText(query))) {
        const size_t at = haystack.find(toU32(word));
        if (at != std::u32string::npos && (hit == std::u32string::npos || at < hit))
            hit = at;
    }
    if (original.size() <= width)
        return text;
    size_t begin = 0;
    if (hit != std::u32string::npos && hit > width / 3)
        begin = hit - width / 3;
    size_t end = std::min(original.size(), begin + width);
    if (end == original.size() && end > width)
        begin = end - width;
    // Cut at blanks so no word is broken.
    while (begin > 0 && begin < original.size() && original[begin - 1] != U' ')
        ++begin;
    while (end < original.size() && end > begin && original[end] != U' ')
        --end;
    if (end <= begin)
        end = std::min(original.size(), begin + width);
    std::u32string out;
    if (begin > 0)
        out += U"… ";
    out += original.substr(begin, end - begin);
    if (end < original.size())
        out += U" …";
    return toUtf8(out);
}

} // namespace kelvora::server::law_index
