#pragma once

#include <QString>
#include <QWidget>
#include <functional>

// The screens the gate hands over to. The sign-in, profile-completion and shell screens
// register their factories here; until they do, each shows a plain page with its name.
class StartupTargets {
public:
    using Factory = std::function<QWidget *()>;

    static Factory signIn;
    static Factory completeProfile;
    static Factory home;

    // A plain page naming the screen (objectName "startup-placeholder-" + name).
    static QWidget *placeholder(const QString &name);
    // Puts the three factories back to their placeholders (tests).
    static void resetToPlaceholders();
};
