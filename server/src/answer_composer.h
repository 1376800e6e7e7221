#pragma once

#include "law_index.h"

#include <string>
#include <vector>

namespace kelvora::server {

struct CaseNote {
    std::string label; // the entry type's Persian label
    std::string content;
};

struct CaseFacts {
    std::string title;
    std::string clientName;
    std::string courtName;
    std::vector<CaseNote> notes;
};

// Writes answers and briefs in HTML from the retrieved articles and the case's own notes. Every
// piece of user text is escaped; headings are level 3, one of them "تحلیل و استدلال".
class AnswerComposer {
public:
    static std::string answer(const std::string &question, const CaseFacts &facts,
                              const std::vector<RankedArticle> &articles);
    static std::string brief(const std::string &request, const CaseFacts &facts,
                             const std::vector<RankedArticle> &articles);
    // Turns a reply of the language model (plain text or light markdown) into the same kind of
    // HTML, escaped, with the list of retrieved articles appended.
    static std::string fromModelReply(const std::string &reply,
                                      const std::vector<RankedArticle> &articles);
    // "ماده 12 قانون ..." for citations.
    static std::string citation(const RankedArticle &article);
};

} // namespace kelvora::server
