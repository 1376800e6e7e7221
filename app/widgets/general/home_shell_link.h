#pragma once

#include "kelvora_export.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace kelvora {

// The link from shared widgets (the header's account chip) to the signed-in shell, which
// registers itself here while it lives; the kit itself knows nothing of the shell.
class KELVORA_APP_EXPORT HomeShellLink : public QObject {
    Q_OBJECT
public:
    static HomeShellLink &instance();

    // The shell attaches itself with the action that shows its profile section; the link is
    // dropped when the shell is destroyed or detaches.
    void attach(QWidget *shell, std::function<void()> showProfileTab);
    void detach(QWidget *shell);
    QWidget *shell() const { return _shell; }

    // The account chip's tap: with a live shell, closes every page above the first one of the
    // navigator holding `from`, then shows the profile section; otherwise nothing. Returns
    // whether the shell was there.
    bool openProfile(QWidget *from);

private:
    HomeShellLink() = default;
    QPointer<QWidget> _shell;
    std::function<void()> _showProfileTab;
};

} // namespace kelvora
