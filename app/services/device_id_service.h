#pragma once

#include "kelvora_export.h"

#include <QCoroTask>
#include <QString>

namespace kelvora {

// A stable identifier of this installation: the native side's when it gives one, else one
// generated once and kept in the preference store.
class KELVORA_CORE_EXPORT DeviceIdService {
public:
    // Always a non-empty identifier; never fails.
    QCoro::Task<QString> getDeviceId() const;
};

} // namespace kelvora
