/*
 * Matches and ranks the picker's entries against a typed query. The constructor stores two
 * normalised forms of each entry: the haystack decides whether it matches, the rank key how high
 * it comes. Both lists run parallel to the rows given, so one index serves for all three.
 */
#include "screens/laws/law_library_picker_filter.h"

#include "models/library_text_utils.h"

#include <algorithm>

namespace kelvora {

LawLibraryPickerFilter::LawLibraryPickerFilter(const QList<Row> &rows) {
    _haystacks.reserve(rows.size());
    _rankKeys.reserve(rows.size());
    for (const Row &row : rows) {
        _haystacks.append(normalizeLawSearch(row.label + u' ' + row.secondLine));
        _rankKeys.append(rankKeyOf(row.label));
    }
}

QString LawLibraryPickerFilter::rankKeyOf(const QString &label) {
    QString key = normalizeLawSearch(label);
    const QString word = QStringLiteral("ماده ");
    const qsizetype at = key.indexOf(word);
    // The search word includes its trailing blank, so no blank is left in front of the number.
    if (at >= 0)
        key.remove(at, word.size());
    return key;
}

int LawLibraryPickerFilter::rank(const QString &rankKey, const QString &normalizedQuery) {
    if (rankKey == normalizedQuery)
        return 0;
    if (rankKey.startsWith(normalizedQuery))
        return 1;
    return 2;
}

QList<int> LawLibraryPickerFilter::filter(const QString &query) const {
    const QString normalized = normalizeLawSearch(query);
    // A query of blanks gives no tokens, and all_of over none is true, so every entry is kept.
    const QStringList tokens = normalized.split(u' ', Qt::SkipEmptyParts);
    QList<int> kept;
    kept.reserve(_haystacks.size());
    for (int i = 0; i < _haystacks.size(); ++i) {
        const QString &haystack = _haystacks[i];
        const bool all = std::all_of(tokens.begin(), tokens.end(), [&](const QString &token) {
            return haystack.contains(token);
        });
        if (all)
            kept.append(i);
    }
    if (normalized.isEmpty())
        return kept;
    // Three buckets keep the given order inside each rank, as a stable sort would.
    QList<int> ranked[3];
    // For query "2" and keys "21", "2", "12" the ranks are 1, 0, 2, giving the order 1, 0, 2.
    for (const int i : kept)
        ranked[rank(_rankKeys[i], normalized)].append(i);
    QList<int> result = std::move(ranked[0]);
    result.append(ranked[1]);
    result.append(ranked[2]);
    return result;
}

} // namespace kelvora
