#pragma once

#include "kelvora_export.h"

#include <QString>

namespace kelvora {

// The server environment a build talks to.
class KELVORA_CORE_EXPORT ReleaseModeEnum {
public:
    enum Value { production, test };

    constexpr ReleaseModeEnum(Value value) : _value(value) {}
    constexpr operator Value() const { return _value; }

    // "ReleaseModeEnum." followed by the member name.
    QString toString() const;

private:
    Value _value;
};

} // namespace kelvora
