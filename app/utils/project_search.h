#pragma once

#include "kelvora_export.h"

#include "models/project_model.h"

#include <QList>
#include <QString>

namespace kelvora {

// The case list's type-ahead search. The normalised searchable text of every loaded case is
// computed once per load, so a keystroke only scans those texts: with ten thousand cases it
// stays well inside one frame.
class KELVORA_CORE_EXPORT ProjectSearch {
public:
    // One suggestion: a row of the loaded list and its score (lower ranks first).
    struct Hit {
        int row = -1;
        int score = 0;
    };
    // What one query gives over the filtered rows: how many cases match, and the best ones.
    struct Result {
        int matchCount = 0;
        QList<Hit> suggestions; // ranked, at most the limit asked for
    };

    // Score of a case no field of which holds the query (2^30).
    static constexpr int noMatchScore = 1 << 30;
    static constexpr int suggestionLimit = 6;

    // Trimmed, lower-cased, every run of white space replaced by one blank.
    static QString normalizeSearch(const QString &text);
    // For each field that holds `query` (both normalised): 100 × the index of its first
    // occurrence + the field's length; the smallest of these, or noMatchScore. An empty field
    // never matches.
    static int searchScore(const QStringList &normalizedFields, const QString &query);

    // Takes the loaded cases (in server order) and indexes their searchable texts.
    void reset(const QList<ProjectModel> &projects);
    int size() const { return int(_entries.size()); }

    // Matches of `normalizedQuery` among `rows` (rows of the loaded list, in display order),
    // ranked by score and then by title in code-unit order. An empty query matches nothing.
    Result search(const QList<int> &rows, const QString &normalizedQuery,
                  int limit = suggestionLimit) const;

private:
    struct Entry {
        QString text;  // normalised searchable text
        QString title; // tie-break of equal scores
    };
    QList<Entry> _entries;
};

} // namespace kelvora
