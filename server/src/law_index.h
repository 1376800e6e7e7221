#pragma once

#include "database.h"

#include <optional>
#include <string>
#include <vector>

namespace kelvora::server {

struct RankedArticle {
    int64_t id = 0;
    int64_t lawId = 0;
    std::string lawTitle;
    std::string number;
    std::optional<std::string> title;
    std::string content;
    double score = 0.0; // higher is more relevant
};

// Full-text index over the law corpus. Both the indexed text and every query pass through the
// same Persian normal form, so spelling variants of letters and digits meet.
namespace law_index {

// Rebuilds the index from the articles and notes tables (inside the caller's transaction).
void rebuild(Connection &conn);

// FTS5 expression requiring every word (as a prefix) of the query; empty when it has no words.
std::string allWordsQuery(const std::string &query);
// FTS5 expression matching any meaningful word of a described situation; empty when none.
std::string anyWordQuery(const std::string &text);
// The same expression limited to the article's own text (not its notes).
std::string bodyOnly(const std::string &expression);

// Articles ranked by bm25 for a described situation, best first.
std::vector<RankedArticle> rank(Connection &conn, const std::string &text, int limit);

// A window of the text around the first place one of the query's words occurs, cut at blanks;
// the start of the text when none occurs.
std::string excerpt(const std::string &text, const std::string &query, size_t width = 180);

} // namespace law_index

} // namespace kelvora::server
