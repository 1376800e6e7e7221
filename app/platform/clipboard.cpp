/*
 * Keeps one replaceable clipboard for the process: instance() prefers the installed object and
 * otherwise falls back to a function-local desktop clipboard, which writes through Qt's
 * application clipboard and reports false when there is none.
 */
#include "platform/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace kelvora {

namespace {

std::shared_ptr<Clipboard> &installed() {
    static std::shared_ptr<Clipboard> clipboard;
    return clipboard;
}

} // namespace

Clipboard &Clipboard::instance() {
    static DesktopClipboard desktop;
    if (auto &clipboard = installed())
        return *clipboard;
    return desktop;
}

void Clipboard::setInstance(std::shared_ptr<Clipboard> clipboard) {
    // Releases the previous clipboard, so a reference taken from instance() earlier is valid only
    // while someone else still owns that object.
    installed() = std::move(clipboard);
}

bool DesktopClipboard::setText(const QString &text) {
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return false;
    clipboard->setText(text);
    return true;
}

} // namespace kelvora
