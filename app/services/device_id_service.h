#pragma once

#include <QCoroTask>
#include <QString>

// A stable identifier of this installation: the native side's when it gives one, else one
// generated once and kept in the preference store.
class DeviceIdService {
public:
    // Always a non-empty identifier; never fails.
    QCoro::Task<QString> getDeviceId() const;
};
