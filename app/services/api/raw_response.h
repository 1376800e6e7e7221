#pragma once

#include <QByteArray>
#include <QString>

// A complete HTTP answer as the services read it.
struct RawResponse {
    int status = 0;
    QByteArray bytes;
    QString text; // the body decoded as UTF-8 (invalid sequences replaced)
};
