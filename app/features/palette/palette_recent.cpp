/*
 * Keeps the recent choices as one JSON array of strings under a single preference key, each string
 * a row's own stored form. Remembering a choice reads the list, changes it and writes it back
 * whole.
 */
#include "features/palette/palette_recent.h"

#include "services/StorageServices/preference_store.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace kelvora {

QList<PaletteItem> PaletteRecent::load() {
    QList<PaletteItem> items;
    const std::optional<QString> stored = PreferenceStore::instance().getString(storeKey);
    if (!stored)
        return items;
    const QJsonDocument document = QJsonDocument::fromJson(stored->toUtf8());
    // Text that is not a JSON array gives an empty array here, hence no choices. Entries that
    // cannot be read are skipped and do not count towards the limit.
    for (const QJsonValue &value : document.array()) {
        if (items.size() == limit)
            break;
        if (std::optional<PaletteItem> item = PaletteItem::fromStored(value.toString()))
            items.append(*item);
    }
    return items;
}

void PaletteRecent::remember(const PaletteItem &item) {
    PaletteItem kept = item;
    // A text hit is remembered as the article it opens.
    if (kept.kind == PaletteItem::Kind::textHit) {
        kept.kind = PaletteItem::Kind::article;
        kept.subtitle.clear();
    }
    QList<PaletteItem> items = load();
    // Compared by key, so an entry whose title has since changed is still replaced.
    items.removeIf([&kept](const PaletteItem &old) { return old.key() == kept.key(); });
    items.prepend(kept);
    QJsonArray array;
    for (const PaletteItem &entry : items.mid(0, limit))
        array.append(entry.toStored());
    PreferenceStore::instance().setString(
        storeKey, QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact)));
}

} // namespace kelvora
