#include "my_app.h"

#include "configs/theme_configs.h"
#include "services/app_theme_service.h"
#include "widgets/general/app_style.h"
#include "widgets/general/first_frame.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <utility>

namespace kelvora {

namespace {

// A snapshot of a window laid over it, fading out: the window underneath already shows the
// new theme, so the change reads as a cross-fade while every widget keeps its state.
class ThemeFadeOverlay : public QWidget {
public:
    ThemeFadeOverlay(QWidget *window, const QPixmap &snapshot)
        : QWidget(window), _snapshot(snapshot) {
        setObjectName(QStringLiteral("theme-fade"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        // While it is fully opaque the window underneath is not painted at all: the restyle
        // of the theme change then ends without a full repaint, which comes with the first
        // frame of the fade instead.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setGeometry(window->rect());
        auto *animation = new QVariantAnimation(this);
        animation->setStartValue(1.0);
        animation->setEndValue(0.0);
        animation->setDuration(MyApp::fadeMilliseconds);
        connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            _opacity = v.toReal();
            if (_opacity < 1.0)
                setAttribute(Qt::WA_OpaquePaintEvent, false);
            update();
        });
        connect(animation, &QVariantAnimation::finished, this, &QObject::deleteLater);
        _animation = animation;
        raise();
        show();
    }

    // The fade begins once the window beneath has its new look.
    void start() {
        if (_animation->state() == QAbstractAnimation::Stopped)
            _animation->start();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setOpacity(_opacity);
        painter.drawPixmap(0, 0, _snapshot);
    }

private:
    QPixmap _snapshot;
    QVariantAnimation *_animation = nullptr;
    qreal _opacity = 1.0;
};

// An empty box standing in for a page that does not exist.
QWidget *emptyPage(QWidget *parent) {
    auto *page = new QWidget(parent);
    page->setObjectName(QStringLiteral("empty-page"));
    return page;
}

} // namespace

MyApp::MyApp(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("my-app"));
    setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    setHome(nullptr);

    AppThemeService &themes = AppThemeService::instance();
    themes.refreshSystemAppearance();
    connect(&themes, &AppThemeService::themeModeChanged, this, [this] { _applyTheme(true); });
    connect(&themes, &AppThemeService::systemPrefersDarkChanged, this,
            [this] { _applyTheme(true); });
    if (parent)
        parent->window()->installEventFilter(this);
    // Before the first frame: a stored dark choice never shows the light theme.
    _applyTheme(false);
}

QString MyApp::title() const {
    return QStringLiteral("کلورا");
}

void MyApp::setHome(QWidget *home) {
    if (home && home == _home)
        return;
    if (_home)
        _home->deleteLater();
    _home = home ? home : emptyPage(this);
    _home->setParent(this);
    layout()->addWidget(_home);
    _home->show();
}

bool MyApp::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::ThemeChange && watched == window())
        AppThemeService::instance().refreshSystemAppearance();
    return QWidget::eventFilter(watched, event);
}

void MyApp::_applyTheme(bool animate) {
    const ThemeMode mode = AppThemeService::instance().themeMode();
    const bool dark = mode == ThemeMode::dark || (mode == ThemeMode::system &&
                                                  AppThemeService::instance().systemPrefersDark());
    if (_appliedDark == dark)
        return;
    const bool faded = animate && _appliedDark && _fadeWindows();
    _appliedDark = dark;
    const Theme theme = dark ? ThemeConfigs::getDarkThemeData() : ThemeConfigs::getLightThemeData();
    CurrentTheme::instance().set(theme);
    const int generation = ++_themeGeneration;
    if (!faded && !animate && !FirstFrame::painted()) {
        // The program's first frame (the start-up spinner) takes its colours from the palette
        // alone; the application style sheet, whose parsing is a good part of the start, is
        // set right after that frame.
        AppStyle::applyPalette(theme);
        // The widgets made so far take the palette now rather than in a later turn (the
        // sheet's restyle used to carry it to them before the first frame).
        QCoreApplication::sendPostedEvents(nullptr, QEvent::ApplicationPaletteChange);
        FirstFrame::afterFirstPaint(this, [this, generation] {
            if (generation == _themeGeneration)
                AppStyle::applyStyleSheet(CurrentTheme::get());
        });
        return;
    }
    if (!faded) {
        AppStyle::apply(theme);
        _startFades();
        return;
    }
    // Under the snapshots, which stay opaque until they start fading, no window shows: the
    // second of the two restyles runs in a turn of its own after this one (which took the
    // snapshots), and the fade starts after it. A newer change takes over the chain.
    AppStyle::applyPalette(theme);
    AppStyle::removeOtherStyleSheet(theme);
    QTimer::singleShot(0, this, [this, generation] {
        if (generation != _themeGeneration)
            return;
        AppStyle::applyStyleSheet(CurrentTheme::get());
        _startFades();
    });
}

void MyApp::_startFades() {
    for (const QPointer<QWidget> &fade : std::exchange(_waitingFades, {}))
        if (fade)
            static_cast<ThemeFadeOverlay *>(fade.data())->start();
}

MyApp::~MyApp() {
    _startFades();
}

bool MyApp::_fadeWindows() {
    bool any = false;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (!window->isVisible() || window->isMinimized())
            continue;
        const Qt::WindowType type = window->windowType();
        if (type == Qt::Popup || type == Qt::ToolTip)
            continue;
        _waitingFades.append(new ThemeFadeOverlay(window, window->grab()));
        any = true;
    }
    return any;
}

} // namespace kelvora
