#include "widgets/general/home_shell_link.h"

#include "widgets/general/navigator.h"

namespace kelvora {

HomeShellLink &HomeShellLink::instance() {
    static HomeShellLink link;
    return link;
}

void HomeShellLink::attach(QWidget *shell, std::function<void()> showProfileTab) {
    _shell = shell;
    _showProfileTab = std::move(showProfileTab);
}

void HomeShellLink::detach(QWidget *shell) {
    if (_shell == shell) {
        _shell = nullptr;
        _showProfileTab = nullptr;
    }
}

bool HomeShellLink::openProfile(QWidget *from) {
    if (!_shell || !_showProfileTab)
        return false;
    if (Navigator *navigator = Navigator::of(from))
        navigator->popToFirst();
    // Keep the action: popping pages may run code that detaches the shell.
    const auto show = _showProfileTab;
    if (_shell)
        show();
    return true;
}

} // namespace kelvora
