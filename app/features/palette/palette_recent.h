#pragma once

#include "kelvora_export.h"

#include "features/palette/palette_ranking.h"

#include <QList>

namespace kelvora {

// The palette's recent choices, newest first, kept in the preference store.
class KELVORA_CORE_EXPORT PaletteRecent {
public:
    static constexpr int limit = 5;
    static inline const QString storeKey = QStringLiteral("palette_recent");

    static QList<PaletteItem> load();
    // Puts `item` first; an earlier choice of the same thing goes, the oldest past the limit.
    static void remember(const PaletteItem &item);
};

} // namespace kelvora
