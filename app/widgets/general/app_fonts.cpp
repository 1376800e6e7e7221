#include "widgets/general/app_fonts.h"

#include "configs/theme_configs.h"
#include "utils/diagnostics.h"
#include "utils/woff_font.h"
#include "widgets/general/first_frame.h"
#include "widgets/general/material_icons.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QRawFont>
#include <QThreadPool>
#include <QTimer>

#include <array>
#include <future>
#include <iterator>
#include <map>
#include <memory>
#include <optional>

namespace kelvora {

namespace {

const QString iconResources[] = {QStringLiteral(":/fonts/icons/MaterialIcons.woff"),
                                 QStringLiteral(":/fonts/icons/MaterialIconsOutlined.woff"),
                                 QStringLiteral(":/fonts/icons/MaterialIconsRound.woff")};

std::optional<QByteArray> unwrapResource(const QString &resource) {
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return WoffFont::unwrap(file.readAll());
}

// The icon fonts unwrapped on pool threads, started with the typefaces' registration so they
// are ready by the first icon.
std::map<QString, std::shared_future<std::optional<QByteArray>>> &unwrapping() {
    static std::map<QString, std::shared_future<std::optional<QByteArray>>> started;
    return started;
}

void startUnwrappingIcons() {
    if (!unwrapping().empty())
        return;
    for (const QString &resource : iconResources) {
        auto promise = std::make_shared<std::promise<std::optional<QByteArray>>>();
        unwrapping().emplace(resource, promise->get_future().share());
        QThreadPool::globalInstance()->start(
            [promise, resource] { promise->set_value(unwrapResource(resource)); });
    }
}

bool registerFont(const QString &resource) {
    // The icon fonts come wrapped (WOFF): unwrapped once, rather than by the font library on
    // every opening (registering the font, then each face drawn from it), which made the
    // icons' first use the longest part of building the first screen.
    if (resource.endsWith(QStringLiteral(".woff"))) {
        const auto started = unwrapping().find(resource);
        const std::optional<QByteArray> plain =
            started != unwrapping().end() ? started->second.get() : unwrapResource(resource);
        if (plain && QFontDatabase::addApplicationFontFromData(*plain) >= 0)
            return true;
    }
    if (QFontDatabase::addApplicationFont(resource) >= 0)
        return true;
    qCWarning(lcApp) << "Font registration failed:" << resource;
    return false;
}

// Registers each resource at most once, on the first call that names it.
void registerOnce(const QString &resource) {
    static QSet<QString> done;
    if (done.contains(resource))
        return;
    done.insert(resource);
    registerFont(resource);
}

// Set from the program's start until its first frame has been painted.
bool deferring = false;
bool lightAsked = false;

constexpr IconVariant iconVariants[] = {IconVariant::filled, IconVariant::outlined,
                                        IconVariant::round};
constexpr int iconVariantCount = int(std::size(iconVariants));

// The first screen after the spinner (sign-in or the shell) draws icons of every variant, and
// a variant's first use reads its compressed font twice (once to register it, once to open
// it for drawing), which made that screen's construction the longest stall of the start.
// After the first frame each variant is registered and opened in a turn of its own. The open
// faces are held for the whole run: a later registration empties the font cache, and a face
// no font uses any more would be read again at the next use (never freed: released after the
// application object, a face would close into a font library that is gone).
void warmIconFonts(int step) {
    static auto *held = new std::array<QRawFont, iconVariantCount>;
    if (step >= iconVariantCount)
        return;
    (*held)[step] = QRawFont::fromFont(AppFonts::iconFont(iconVariants[step], 24));
    QTimer::singleShot(0, qApp, [step] { warmIconFonts(step + 1); });
}

} // namespace

void AppFonts::deferRegistrationUntilFirstFrame(int applicationPixelSize) {
    deferring = true;
    FirstFrame::afterFirstPaint(qApp, [applicationPixelSize] {
        deferring = false;
        registerStartupFonts();
        if (lightAsked)
            registerOnce(QStringLiteral(":/fonts/vazir/Vazir-Light.ttf"));
        // Every widget already made is told of the new face and lays its text out again.
        QApplication::setFont(vazir(applicationPixelSize));
        warmIconFonts(0);
    });
}

void AppFonts::registerStartupFonts() {
    startUnwrappingIcons();
    registerOnce(QStringLiteral(":/fonts/vazir/Vazir-Regular.ttf"));
    registerOnce(QStringLiteral(":/fonts/vazir/Vazir-Medium.ttf"));
    registerOnce(QStringLiteral(":/fonts/vazir/Vazir-Bold.ttf"));
}

QString AppFonts::vazirFamily() {
    return ThemeConfigs::textFamily();
}

QFont AppFonts::vazir(int pixelSize, int weight) {
    if (deferring) {
        lightAsked = lightAsked || weight < QFont::Normal;
    } else {
        registerStartupFonts();
        if (weight < QFont::Normal)
            registerOnce(QStringLiteral(":/fonts/vazir/Vazir-Light.ttf"));
    }
    QFont font(vazirFamily());
    font.setPixelSize(pixelSize);
    font.setWeight(static_cast<QFont::Weight>(weight));
    return font;
}

QString AppFonts::vazirmatnFamily() {
    registerOnce(QStringLiteral(":/fonts/vazirmatn/Vazirmatn-Regular.ttf"));
    registerOnce(QStringLiteral(":/fonts/vazirmatn/Vazirmatn-Medium.ttf"));
    registerOnce(QStringLiteral(":/fonts/vazirmatn/Vazirmatn-Bold.ttf"));
    return QStringLiteral("Vazirmatn");
}

QString AppFonts::iconFamily(IconVariant variant) {
    switch (variant) {
    case IconVariant::outlined:
        registerOnce(QStringLiteral(":/fonts/icons/MaterialIconsOutlined.woff"));
        return QStringLiteral("Material Icons Outlined");
    case IconVariant::round:
        registerOnce(QStringLiteral(":/fonts/icons/MaterialIconsRound.woff"));
        return QStringLiteral("Material Icons Round");
    case IconVariant::filled:
        break;
    }
    registerOnce(QStringLiteral(":/fonts/icons/MaterialIcons.woff"));
    return QStringLiteral("Material Icons");
}

QFont AppFonts::iconFont(IconVariant variant, int pixelSize) {
    QFont font(iconFamily(variant));
    font.setPixelSize(pixelSize);
    // A missing ligature must not fall back to letters of another family.
    font.setStyleStrategy(QFont::NoFontMerging);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

} // namespace kelvora
