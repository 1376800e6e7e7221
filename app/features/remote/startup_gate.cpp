#include "features/remote/startup_gate.h"

#include "configs/theme.h"
#include "features/remote/remote_config_error_screen.h"
#include "features/remote/startup_message_host.h"
#include "features/remote/startup_sequence.h"
#include "features/remote/startup_targets.h"
#include "features/remote/update_required_screen.h"
#include "utils/api_errors.h"
#include "utils/diagnostics.h"
#include "widgets/general/app_fonts.h"
#include "widgets/general/custom_app_bar.h"
#include "widgets/general/first_frame.h"
#include "widgets/general/material_icons.h"
#include "widgets/general/progress_spinner.h"
#include "widgets/general/screen_guard.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace kelvora {

namespace {

// A centred spinner in the primary colour, nothing else.
class StartupLoadingScreen : public QWidget {
public:
    StartupLoadingScreen() {
        setObjectName(QStringLiteral("startup-loading-screen"));
        auto *layout = new QVBoxLayout(this);
        auto *spinner = new ProgressSpinner(this);
        spinner->setObjectName(QStringLiteral("startup-loading-spinner"));
        spinner->setDiameter(40);
        layout->addWidget(spinner, 0, Qt::AlignCenter);
    }
};

class ConstructionIcon : public QWidget {
public:
    ConstructionIcon() {
        setFixedSize(96, 96);
        connect(&CurrentTheme::instance(), &CurrentTheme::changed, this,
                qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        MaterialIcons::paint(painter, QRectF(rect()), QStringLiteral("construction"),
                             IconVariant::round, CurrentTheme::get().colors.primary);
    }
};

// Maintenance: nothing to do but come back later.
class UnderConstructionScreen : public QWidget {
public:
    UnderConstructionScreen() {
        setObjectName(QStringLiteral("under-construction-screen"));
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        // The page header with the program's name only: no account or notification actions.
        auto *header = new CustomAppBar(QStringLiteral("کلورا"), this);
        header->setObjectName(QStringLiteral("under-construction-header"));
        header->setShowAccount(false);
        header->setShowNotifications(false);
        layout->addWidget(header);
        auto *body = new QVBoxLayout;
        body->setContentsMargins(24, 24, 24, 24);
        body->setSpacing(16);
        body->addStretch(1);
        body->addWidget(new ConstructionIcon, 0, Qt::AlignCenter);
        auto *headline = new QLabel(
            QStringLiteral("کلورا موقتاً در حال به‌روزرسانی است"),
            this);
        headline->setTextFormat(Qt::PlainText);
        headline->setObjectName(QStringLiteral("under-construction-headline"));
        headline->setAlignment(Qt::AlignCenter);
        headline->setWordWrap(true);
        headline->setFont(AppFonts::vazir(20, QFont::ExtraBold));
        body->addWidget(headline);
        auto *later = new QLabel(QStringLiteral("لطفاً بعداً مراجعه کنید."), this);
        later->setTextFormat(Qt::PlainText);
        later->setAlignment(Qt::AlignCenter);
        later->setFont(AppFonts::vazir(14));
        body->addWidget(later);
        body->addStretch(1);
        layout->addLayout(body, 1);
    }
};

} // namespace

StartupGate::StartupGate(QWidget *parent) : StartupGate(VersionCheckService(), parent) {}

StartupGate::StartupGate(VersionCheckService versionCheck, QWidget *parent)
    : QWidget(parent), _versionCheck(std::move(versionCheck)) {
    setObjectName(QStringLiteral("startup-gate"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _start();
}

void StartupGate::_start() {
    const int generation = ++_generation;
    _running = true;
    _setScreen(new StartupLoadingScreen);
    if (generation > 1) {
        _startupFuture.emplace(_run(generation));
        return;
    }
    // The first run begins after the spinner's first frame: loading the network stack (the
    // network module, Qt Network, the TLS backend and their libraries) takes longer than that
    // frame, which need not wait for it.
    FirstFrame::afterFirstPaint(this, [this, generation] {
        if (generation == _generation)
            _startupFuture.emplace(_run(generation));
    });
}

QCoro::Task<StartupOutcome> StartupGate::_buildStartupOutcome() {
    // The sequence owns everything it needs, so it may outlive the gate; it stops at its next
    // step once the gate is gone, so that no request is sent for a closed gate.
    StartupSequence sequence(_versionCheck, [self = ScreenGuard(this)] { return bool(self); });
    StartupOutcome outcome = co_await sequence.run();
    co_return outcome;
}

QCoro::Task<> StartupGate::_run(int generation) {
    const ScreenGuard self(this);
    std::optional<StartupOutcome> outcome;
    try {
        outcome = co_await _buildStartupOutcome();
    } catch (const StartupSequence::Abandoned &) {
        co_return;
    } catch (const std::exception &error) {
        qCDebug(lcApp).noquote() << QStringLiteral("Startup failed: ") + errorText(error);
    }
    if (!self || generation != _generation)
        co_return;
    _running = false;
    _showOutcome(outcome);
}

void StartupGate::_showOutcome(const std::optional<StartupOutcome> &outcome) {
    if (!outcome) {
        // The sequence itself broke: signing in again is the safe way on.
        _setScreen(StartupTargets::build(StartupTargets::signIn, "sign-in"));
    } else if (outcome->errorMessage) {
        _setScreen(new RemoteConfigErrorScreen([this]() { _start(); }, *outcome->errorMessage,
                                               outcome->details));
    } else if (outcome->isUnderConstruction) {
        _setScreen(new UnderConstructionScreen);
    } else if (outcome->versionCheck && outcome->versionCheck->updateRequired) {
        _setScreen(new UpdateRequiredScreen(outcome->versionCheck->installedVersion,
                                            outcome->versionCheck->requiredVersion,
                                            outcome->versionCheck->message));
    } else {
        QWidget *target =
            !outcome->isLoggedIn ? StartupTargets::build(StartupTargets::signIn, "sign-in")
            : outcome->requiresProfileCompletion
                ? StartupTargets::build(StartupTargets::completeProfile, "complete-profile")
                : StartupTargets::build(StartupTargets::home, "home");
        const QString message = outcome->startupMessage.value_or(QString());
        if (!message.trimmed().isEmpty())
            target = new StartupMessageHost(message, target);
        _setScreen(target);
    }
    Q_EMIT outcomeShown();
}

void StartupGate::_setScreen(QWidget *screen) {
    if (_current) {
        // The old screen may be the one whose button asked for this change.
        _current->hide();
        _current->deleteLater();
    }
    if (!screen)
        screen = new QWidget; // a missing screen shows as an empty box
    _current = screen;
    layout()->addWidget(screen);
    screen->show();
}

} // namespace kelvora
