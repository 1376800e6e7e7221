#pragma once

#include "kelvora_export.h"

#include "utils/case_entry_type_info.h"

#include <QList>

namespace kelvora {

// The twelve kinds of case entries the server knows, by their entryTypeId, with the Persian
// label, icon and accent colour each is shown with.
class KELVORA_CORE_EXPORT CaseEntryTypeCatalog {
public:
    CaseEntryTypeCatalog() = delete;

    // All twelve types, ids 1 to 12 in order.
    static const QList<CaseEntryTypeInfo> &types();
    // The type of `id`, or the default type (id 0, "یادداشت", calendar-note icon, grey) for
    // any id not in the table.
    static const CaseEntryTypeInfo &byId(qint64 id);
    // The default type itself.
    static const CaseEntryTypeInfo &defaultType();
    // The nine types a user may record by hand, in the order they are offered: ids 3 to 11.
    // Questions, answers and file contents are only ever created by the system.
    static const QList<CaseEntryTypeInfo> &noteTypes();
};

} // namespace kelvora
