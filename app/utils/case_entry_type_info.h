#pragma once

#include "kelvora_export.h"

#include <QColor>
#include <QString>

namespace kelvora {

// One kind of case entry (question, answer, note, court session report, ...). `icon` is the
// ligature name of a Material Icons glyph ("gavel"), drawn from the font of `iconStyle`.
struct KELVORA_CORE_EXPORT CaseEntryTypeInfo {
    enum class IconStyle { filled, round };

    int id = 0;
    QString label;
    QString icon;
    QColor color;
    IconStyle iconStyle = IconStyle::filled;

    bool operator==(const CaseEntryTypeInfo &) const = default;
};

} // namespace kelvora
