#pragma once

#include "kelvora_export.h"

#include <QString>
#include <QUrl>
#include <optional>

namespace kelvora {

// The store a build is published in.
class KELVORA_CORE_EXPORT AppDistribution {
public:
    enum Value { direct, bazaar, myket };

    constexpr AppDistribution(Value value) : _value(value) {}
    constexpr operator Value() const { return _value; }

    // "AppDistribution." followed by the member name.
    QString toString() const;
    // This application's page in the store of the distribution; none for `direct`.
    std::optional<QUrl> storeUpdateUri() const;

private:
    Value _value;
};

} // namespace kelvora
