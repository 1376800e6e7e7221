#pragma once

#include "kelvora_export.h"

#include "models/legal_search_result.h"
#include "widgets/general/page.h"

#include <QString>

class QLabel;

namespace kelvora {

// The articles a topic search suggested, new or reopened from the history: the query, a
// notice to check each article before relying on it, the count lines, and one collapsed card
// per article that opens to the article's text.
class KELVORA_APP_EXPORT LegalSearchResultsScreen : public Page {
    Q_OBJECT
public:
    LegalSearchResultsScreen(QString query, LegalSearchResult result, QWidget *parent = nullptr);

    QString query() const { return _query; }
    const LegalSearchResult &result() const { return _result; }

    // The second line of an article's card: its title, or "ماده " and its number.
    static QString articleSubtitle(const LegalSearchArticle &article);

    static constexpr int pageMaxWidth = 900;

private:
    QWidget *_articleCard(const LegalSearchArticle &article, QWidget *parent);

    QString _query;
    LegalSearchResult _result;
};

} // namespace kelvora
