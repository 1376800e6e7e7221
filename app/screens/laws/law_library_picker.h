#pragma once

#include "kelvora_export.h"

#include "models/library_article.h"
#include "screens/laws/law_library_picker_filter.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace kelvora {

// The searchable list picker of the law library: a modal sheet from the bottom of the window
// (at most 640 wide, 80 % of its height) with a title, a search field and the entries that
// match what is typed, best first. Yields the index of the tapped entry, or none when the
// sheet is dismissed.
KELVORA_APP_EXPORT QCoro::Task<std::optional<int>>
showLawLibraryPickerRows(QWidget *context, QString hint, QList<LawLibraryPickerFilter::Row> rows,
                         QString title);

// The same over items of any type: `label` gives each entry's first line, `secondLine` its
// second (none or empty: no second line). Yields the chosen item.
template <typename T>
QCoro::Task<std::optional<T>>
showLawLibraryPicker(QWidget *context, QString hint, QList<T> items,
                     std::function<QString(const T &)> label,
                     std::function<std::optional<QString>(const T &)> secondLine, QString title) {
    QList<LawLibraryPickerFilter::Row> rows;
    rows.reserve(items.size());
    for (const T &item : items)
        rows.append({label(item), secondLine ? secondLine(item).value_or(QString()) : QString()});
    const std::optional<int> index =
        co_await showLawLibraryPickerRows(context, hint, std::move(rows), title);
    if (!index || *index < 0 || *index >= items.size())
        co_return std::nullopt;
    co_return items[*index];
}

// The entry of an article in the picker: its label and its second line (its title when it
// says more than the label, then its source label, joined by " · ").
KELVORA_APP_EXPORT LawLibraryPickerFilter::Row
libraryArticlePickerRow(const LibraryArticle &article);

// The article flavour of the picker, titled "انتخاب ماده".
KELVORA_APP_EXPORT QCoro::Task<std::optional<LibraryArticle>>
pickLibraryArticle(QWidget *context, QList<LibraryArticle> articles);

} // namespace kelvora
