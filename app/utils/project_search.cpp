#include "utils/project_search.h"

#include <algorithm>

namespace kelvora {

namespace {

// White space as the search treats it: the Unicode spaces and line breaks, and the byte-order
// mark some keyboards and pasted texts carry.
bool isSearchSpace(QChar c) {
    return c.isSpace() || c.unicode() == 0xFEFF;
}

} // namespace

QString ProjectSearch::normalizeSearch(const QString &text) {
    const QString lower = text.toLower();
    QString result;
    result.reserve(lower.size());
    bool pendingBlank = false;
    for (const QChar c : lower) {
        if (isSearchSpace(c)) {
            pendingBlank = !result.isEmpty(); // leading space is trimmed
            continue;
        }
        if (pendingBlank) {
            result.append(u' ');
            pendingBlank = false;
        }
        result.append(c);
    }
    return result; // trailing space never gets appended
}

int ProjectSearch::searchScore(const QStringList &normalizedFields, const QString &query) {
    int best = noMatchScore;
    for (const QString &field : normalizedFields) {
        if (field.isEmpty())
            continue;
        const qsizetype index = field.indexOf(query);
        if (index < 0)
            continue;
        best = std::min<qint64>(best, 100 * qint64(index) + field.size());
    }
    return best;
}

void ProjectSearch::reset(const QList<ProjectModel> &projects) {
    _entries.clear();
    _entries.reserve(projects.size());
    for (const ProjectModel &project : projects)
        _entries.append({normalizeSearch(project.searchableText()), project.title});
}

ProjectSearch::Result ProjectSearch::search(const QList<int> &rows, const QString &normalizedQuery,
                                            int limit) const {
    Result result;
    if (normalizedQuery.isEmpty() || limit <= 0)
        return result;
    const auto ranksBefore = [this](const Hit &a, const Hit &b) {
        if (a.score != b.score)
            return a.score < b.score;
        const int byTitle = QString::compare(_entries[a.row].title, _entries[b.row].title);
        if (byTitle != 0)
            return byTitle < 0;
        return a.row < b.row; // equal titles keep the server's order
    };
    // Only the best `limit` hits are kept while scanning: no list of every match is built.
    QList<Hit> &best = result.suggestions;
    best.reserve(limit + 1);
    for (const int row : rows) {
        if (row < 0 || row >= _entries.size())
            continue;
        const QString &text = _entries[row].text;
        // The one searchable field: its first occurrence gives the score.
        const qsizetype index = text.isEmpty() ? -1 : text.indexOf(normalizedQuery);
        if (index < 0)
            continue;
        ++result.matchCount;
        const Hit hit{row, int(std::min<qint64>(noMatchScore, 100 * qint64(index) + text.size()))};
        if (best.size() == limit && !ranksBefore(hit, best.last()))
            continue;
        best.insert(std::upper_bound(best.begin(), best.end(), hit, ranksBefore), hit);
        if (best.size() > limit)
            best.removeLast();
    }
    return result;
}

} // namespace kelvora
