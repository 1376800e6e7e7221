#include "widgets/general/app_fonts.h"

#include "utils/diagnostics.h"
#include "widgets/general/first_frame.h"
#include "widgets/general/material_icons.h"

#include <QApplication>
#include <QFontDatabase>

namespace {

bool registerFont(const QString &resource) {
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
    });
}

void AppFonts::registerStartupFonts() {
    registerOnce(QStringLiteral(":/fonts/vazir/Vazir-Regular.ttf"));
    registerOnce(QStringLiteral(":/fonts/vazir/Vazir-Medium.ttf"));
    registerOnce(QStringLiteral(":/fonts/vazir/Vazir-Bold.ttf"));
}

QString AppFonts::vazirFamily() {
    return QStringLiteral("Vazir");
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
