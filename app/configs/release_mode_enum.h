#pragma once

#include <QString>

// The server environment a build talks to.
class ReleaseModeEnum {
public:
    enum Value { production, test };

    constexpr ReleaseModeEnum(Value value) : _value(value) {}
    constexpr operator Value() const { return _value; }

    // "ReleaseModeEnum." followed by the member name.
    QString toString() const;

private:
    Value _value;
};
