#pragma once

#include "platform/clipboard.h"

#include <QStringList>
#include <memory>

using namespace kelvora;

// Records every text it is given; with `fails` set it refuses them instead.
class FakeClipboard : public Clipboard {
public:
    bool setText(const QString &text) override;

    QStringList texts;
    bool fails = false;

    // Installs a fresh fake as the process-wide clipboard and returns it.
    static std::shared_ptr<FakeClipboard> install();
};
