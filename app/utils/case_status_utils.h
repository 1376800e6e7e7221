#pragma once

#include "kelvora_export.h"

#include <QColor>
#include <QString>

namespace kelvora {

// The server's free-form case status as one of three known states (new, in progress, closed),
// with its Persian label and colour; anything else is "unknown".
class KELVORA_CORE_EXPORT CaseStatusUtils {
public:
    CaseStatusUtils() = delete;

    static inline const QColor newColor{0x21, 0x96, 0xF3};        // blue
    static inline const QColor inProgressColor{0x4C, 0xAF, 0x50}; // green
    static inline const QColor closedColor{0x9E, 0x9E, 0x9E};     // grey
    static inline const QColor unknownColor{0x7C, 0x4D, 0xFF};    // deep purple accent

    // "جدید", "در حال انجام", "مختومه", or "نامشخص" for an empty or unknown status.
    static QString displayName(const QString &status);
    // The state's colour; an empty or unknown status takes the deep purple accent.
    static QColor colorFor(const QString &status);

private:
    // Trimmed, lower-cased, every "-" replaced by a blank.
    static QString _normalize(const QString &status);
};

} // namespace kelvora
