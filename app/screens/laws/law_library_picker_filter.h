#pragma once

#include "kelvora_export.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace kelvora {

// Which entries of the library's list picker match a query, and in what order. The entries'
// normal forms are computed once, so a keystroke costs only the comparisons.
class KELVORA_APP_EXPORT LawLibraryPickerFilter {
public:
    struct Row {
        QString label;
        QString secondLine; // empty when the entry has none
    };

    explicit LawLibraryPickerFilter(const QList<Row> &rows);

    // The indices of the entries holding every blank-separated token of the normalised query
    // in their label and second line. With a query, ranked: label (without its "ماده " word)
    // equal to the query first, then labels beginning with it, then the rest, each group in
    // the given order. Without tokens, every entry in the given order.
    QList<int> filter(const QString &query) const;

    // 0 when `rankKey` equals the normalised query, 1 when it begins with it, 2 otherwise.
    static int rank(const QString &rankKey, const QString &normalizedQuery);
    // The normalised label with its first "ماده " removed: what a typed number is compared to.
    static QString rankKeyOf(const QString &label);

    int size() const { return int(_haystacks.size()); }

private:
    QStringList _haystacks; // normalised "label second-line"
    QStringList _rankKeys;
};

} // namespace kelvora
