#include "widgets/general/app_fonts.h"

#include "utils/diagnostics.h"
#include "widgets/general/material_icons.h"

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

} // namespace

void AppFonts::registerStartupFonts() {
    registerOnce(QStringLiteral(":/fonts/vazir/Vazir-Regular.ttf"));
    registerOnce(QStringLiteral(":/fonts/vazir/Vazir-Medium.ttf"));
    registerOnce(QStringLiteral(":/fonts/vazir/Vazir-Bold.ttf"));
}

QString AppFonts::vazirFamily() {
    return QStringLiteral("Vazir");
}

QFont AppFonts::vazir(int pixelSize, int weight) {
    registerStartupFonts();
    if (weight < QFont::Normal)
        registerOnce(QStringLiteral(":/fonts/vazir/Vazir-Light.ttf"));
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
