#pragma once

#include "kelvora_export.h"

#include <QByteArray>
#include <QString>

namespace kelvora {

// A complete HTTP answer as the services read it.
struct KELVORA_CORE_EXPORT RawResponse {
    int status = 0;
    QByteArray bytes;
    QString text; // the body decoded as UTF-8 (invalid sequences replaced)
};

} // namespace kelvora
