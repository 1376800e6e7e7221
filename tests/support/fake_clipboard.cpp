#include "support/fake_clipboard.h"

using namespace kelvora;

bool FakeClipboard::setText(const QString &text) {
    if (fails)
        return false;
    texts.append(text);
    return true;
}

std::shared_ptr<FakeClipboard> FakeClipboard::install() {
    auto fake = std::make_shared<FakeClipboard>();
    Clipboard::setInstance(fake);
    return fake;
}
