#include "support/fake_url_launcher.h"

using namespace kelvora;

bool FakeUrlLauncher::launch(const QUrl &url) {
    launched.append(url);
    return result && isAllowed(url);
}

std::shared_ptr<FakeUrlLauncher> FakeUrlLauncher::install() {
    auto fake = std::make_shared<FakeUrlLauncher>();
    UrlLauncher::setInstance(fake);
    return fake;
}
