#include "features/remote/startup_targets.h"

#include "widgets/general/app_fonts.h"

#include <QLabel>
#include <QVBoxLayout>

StartupTargets::Factory StartupTargets::signIn = [] {
    return StartupTargets::placeholder(QStringLiteral("sign-in"));
};
StartupTargets::Factory StartupTargets::completeProfile = [] {
    return StartupTargets::placeholder(QStringLiteral("complete-profile"));
};
StartupTargets::Factory StartupTargets::home = [] {
    return StartupTargets::placeholder(QStringLiteral("home"));
};

QWidget *StartupTargets::placeholder(const QString &name) {
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("startup-placeholder-") + name);
    auto *layout = new QVBoxLayout(page);
    auto *label = new QLabel(name, page);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(AppFonts::vazir(16));
    layout->addWidget(label);
    return page;
}

void StartupTargets::resetToPlaceholders() {
    signIn = [] {
        return placeholder(QStringLiteral("sign-in"));
    };
    completeProfile = [] {
        return placeholder(QStringLiteral("complete-profile"));
    };
    home = [] {
        return placeholder(QStringLiteral("home"));
    };
}
