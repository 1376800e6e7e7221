#pragma once

#include "platform/url_launcher.h"

#include <QList>
#include <QUrl>
#include <memory>

using namespace kelvora;

// Records every address it is asked to open; answers with `result` (refusing what the
// desktop launcher would refuse, so tests see the same rule).
class FakeUrlLauncher : public UrlLauncher {
public:
    bool launch(const QUrl &url) override;

    QList<QUrl> launched;
    bool result = true;

    // Installs a fresh fake as the process-wide launcher and returns it.
    static std::shared_ptr<FakeUrlLauncher> install();
};
