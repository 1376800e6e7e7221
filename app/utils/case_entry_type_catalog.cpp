/*
 * Keeps the fixed table of case entry types and answers lookups by id. The tables are
 * function-local statics, built on the first call and handed out by reference afterwards, so a
 * reference a caller receives stays valid while the program runs. Lookups go through byId, which
 * scans the full table and falls back to the default type; the list of hand-recorded types is
 * copied out of the same table through byId, so labels and colours are written down once.
 */
#include "utils/case_entry_type_catalog.h"

#include <algorithm>

namespace kelvora {

namespace {

using Style = CaseEntryTypeInfo::IconStyle;

// Material palette primaries.
const QColor kTeal{0x00, 0x96, 0x88};
const QColor kDeepPurple{0x67, 0x3A, 0xB7};
const QColor kIndigo{0x3F, 0x51, 0xB5};
const QColor kDeepOrange{0xFF, 0x57, 0x22};
const QColor kGreen{0x4C, 0xAF, 0x50};
const QColor kBlue{0x21, 0x96, 0xF3};
const QColor kPurple{0x9C, 0x27, 0xB0};
const QColor kBrown{0x79, 0x55, 0x48};
const QColor kLightGreen{0x8B, 0xC3, 0x4A};
const QColor kCyan{0x00, 0xBC, 0xD4};
const QColor kAmber{0xFF, 0xC1, 0x07};
const QColor kBlueGrey{0x60, 0x7D, 0x8B};
const QColor kGrey{0x9E, 0x9E, 0x9E};

} // namespace

const QList<CaseEntryTypeInfo> &CaseEntryTypeCatalog::types() {
    static const QList<CaseEntryTypeInfo> table{
        {1, QStringLiteral("پرسش"), QStringLiteral("help_outline"), kTeal, Style::filled},
        {2, QStringLiteral("پاسخ"), QStringLiteral("auto_awesome"), kDeepPurple, Style::filled},
        {3, QStringLiteral("یادداشت"), QStringLiteral("sticky_note_2"), kIndigo, Style::filled},
        {4, QStringLiteral("شرح جلسه دادگاه"), QStringLiteral("gavel"), kDeepOrange, Style::filled},
        {5, QStringLiteral("صحبت موکل"), QStringLiteral("record_voice_over"), kGreen,
         Style::filled},
        {6, QStringLiteral("ابلاغیه"), QStringLiteral("mark_email_read"), kBlue, Style::filled},
        {7, QStringLiteral("رأی یا قرار"), QStringLiteral("balance"), kPurple, Style::filled},
        {8, QStringLiteral("لایحه"), QStringLiteral("description"), kBrown, Style::filled},
        {9, QStringLiteral("اقدام انجام‌شده"),
         QStringLiteral("check_circle_outline"), kLightGreen, Style::filled},
        {10, QStringLiteral("اظهارات شاهد"), QStringLiteral("record_voice_over"), kCyan,
         Style::round},
        {11, QStringLiteral("مکاتبه با طرف مقابل"), QStringLiteral("forum"), kAmber, Style::filled},
        {12, QStringLiteral("محتویات فایل"), QStringLiteral("text_snippet"), kBlueGrey,
         Style::filled},
    };
    return table;
}

const CaseEntryTypeInfo &CaseEntryTypeCatalog::defaultType() {
    // Shares its label with type 3, so tell the two apart by id: 0 does not occur in the table.
    static const CaseEntryTypeInfo fallback{0, QStringLiteral("یادداشت"),
                                            QStringLiteral("event_note"), kGrey, Style::filled};
    return fallback;
}

const CaseEntryTypeInfo &CaseEntryTypeCatalog::byId(qint64 id) {
    const QList<CaseEntryTypeInfo> &table = types();
    // Compares ids instead of indexing, so the table's order does not matter here. The int id is
    // widened to qint64 for the comparison, so 4294967297 matches nothing instead of wrapping to
    // 1.
    const auto found = std::find_if(table.begin(), table.end(),
                                    [id](const CaseEntryTypeInfo &type) { return type.id == id; });
    return found != table.end() ? *found : defaultType();
}

const QList<CaseEntryTypeInfo> &CaseEntryTypeCatalog::noteTypes() {
    static const QList<CaseEntryTypeInfo> hand = [] {
        QList<CaseEntryTypeInfo> list;
        // Each id in this range must be in the table: for a gap byId would add the default type
        // without any error.
        for (int id = 3; id <= 11; ++id)
            list.append(byId(id));
        return list;
    }();
    return hand;
}

} // namespace kelvora
