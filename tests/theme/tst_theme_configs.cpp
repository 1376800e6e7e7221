#include "configs/theme_configs.h"
#include "support/program_look.h"

#include <QFontInfo>
#include <QtTest>

using namespace kelvora;

namespace {
using Role = QColor ColorScheme::*;
}
Q_DECLARE_METATYPE(Role)

class TestThemeConfigs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keyColoursKeptExactly_data();
    void keyColoursKeptExactly();
    void darkTextRolesAreLiftedKeys_data();
    void darkTextRolesAreLiftedKeys();
    void onColoursContrast_data();
    void onColoursContrast();
    void schemesAreCoherent();
    void titleBannerBackground();
    void hideHintOnFocus();
    void textStylesUseVazir();
};

void TestThemeConfigs::keyColoursKeptExactly_data() {
    QTest::addColumn<bool>("dark");
    QTest::addColumn<Role>("role");
    QTest::addColumn<uint>("argb");
    const struct {
        const char *name;
        Role role;
        uint light, dark;
    } rows[] = {
        // Dark primary and error are lifted from their keys (darkTextRolesAreLiftedKeys).
        {"primary", &ColorScheme::primary, 0xFF1E3A5F, 0},
        {"primaryContainer", &ColorScheme::primaryContainer, 0xFFEAF0F8, 0xFF14253D},
        {"secondary", &ColorScheme::secondary, 0xFFD89B00, 0xFFFFC928},
        {"secondaryContainer", &ColorScheme::secondaryContainer, 0xFFF9F2DD, 0xFF3A3115},
        {"tertiary", &ColorScheme::tertiary, 0xFF2E7D32, 0xFF4CAF50},
        {"tertiaryContainer", &ColorScheme::tertiaryContainer, 0xFFE8F5E9, 0xFF102814},
        {"error", &ColorScheme::error, 0xFFD32F2F, 0},
        {"errorContainer", &ColorScheme::errorContainer, 0xFFFFEBEE, 0xFF3A1212},
    };
    for (const auto &row : rows) {
        QTest::addRow("light %s", row.name) << false << row.role << row.light;
        if (row.dark)
            QTest::addRow("dark %s", row.name) << true << row.role << row.dark;
    }
    QTest::addRow("dark surface") << true << &ColorScheme::surface << 0xFF242E3Fu;
}

void TestThemeConfigs::keyColoursKeptExactly() {
    QFETCH(bool, dark);
    QFETCH(Role, role);
    QFETCH(uint, argb);
    const Theme theme = dark ? ThemeConfigs::getDarkThemeData() : ThemeConfigs::getLightThemeData();
    QCOMPARE(theme.colors.dark, dark);
    QCOMPARE(theme.isDark(), dark);
    QCOMPARE(QString::number((theme.colors.*role).rgba(), 16), QString::number(argb, 16));
}

void TestThemeConfigs::darkTextRolesAreLiftedKeys_data() {
    QTest::addColumn<Role>("role");
    QTest::addColumn<uint>("key");
    QTest::addRow("primary") << &ColorScheme::primary << 0xFF4F7CACu;
    QTest::addRow("error") << &ColorScheme::error << 0xFFEF5350u;
}

// Primary and error are drawn as text and icons straight on the surfaces (page titles, text
// buttons, counts, warnings), and their dark keys give only 2.6-3.9:1 there. The dark scheme
// therefore uses a lighter tone of the key: the same hue, 4.5:1 on every surface role, and no
// lighter than that needs, so that it stays as close to the key as it can.
void TestThemeConfigs::darkTextRolesAreLiftedKeys() {
    QFETCH(Role, role);
    QFETCH(uint, key);
    const ColorScheme dark = ThemeConfigs::getDarkThemeData().colors;
    const QColor keyColor = QColor::fromRgba(key);
    const QColor lifted = dark.*role;
    const QList<QColor> surfaces = {dark.surface,
                                    dark.scaffoldBackground,
                                    dark.surfaceContainerLowest,
                                    dark.surfaceContainerLow,
                                    dark.surfaceContainer,
                                    dark.surfaceContainerHigh,
                                    dark.surfaceContainerHighest,
                                    dark.surfaceVariant};
    auto lowestContrast = [&](const QColor &color) {
        qreal lowest = 21;
        for (const QColor &surface : surfaces)
            lowest = qMin(lowest, ThemeConfigs::contrastRatio(color, surface));
        return lowest;
    };
    // The key itself is what the audit found too faint; the scheme's role is derived from it.
    QVERIFY(lowestContrast(keyColor) < 4.5);
    QVERIFY2(qAbs(lifted.hslHueF() - keyColor.hslHueF()) * 360 <= 2,
             qPrintable(QStringLiteral("%1 from %2").arg(lifted.name(), keyColor.name())));
    QVERIFY(ThemeConfigs::relativeLuminance(lifted) > ThemeConfigs::relativeLuminance(keyColor));
    QVERIFY2(lowestContrast(lifted) >= 4.5,
             qPrintable(QStringLiteral("%1: %2").arg(lifted.name()).arg(lowestContrast(lifted))));
    // Not lifted further than needed: the same hue a step darker already falls short.
    const QColor darker =
        QColor::fromHslF(lifted.hslHueF(), lifted.hslSaturationF(), lifted.lightnessF() - 0.03);
    QVERIFY2(lowestContrast(darker) < 4.5, qPrintable(darker.name()));
    // The light theme keeps both keys exactly (keyColoursKeptExactly) and the surface tint
    // follows the role.
    QCOMPARE(dark.surfaceTint, dark.primary);
}

void TestThemeConfigs::onColoursContrast_data() {
    QTest::addColumn<bool>("dark");
    QTest::addColumn<Role>("background");
    QTest::addColumn<Role>("foreground");
    const struct {
        const char *name;
        Role background, foreground;
    } pairs[] = {
        {"primary", &ColorScheme::primary, &ColorScheme::onPrimary},
        {"primaryContainer", &ColorScheme::primaryContainer, &ColorScheme::onPrimaryContainer},
        {"secondary", &ColorScheme::secondary, &ColorScheme::onSecondary},
        {"secondaryContainer", &ColorScheme::secondaryContainer,
         &ColorScheme::onSecondaryContainer},
        {"tertiary", &ColorScheme::tertiary, &ColorScheme::onTertiary},
        {"tertiaryContainer", &ColorScheme::tertiaryContainer, &ColorScheme::onTertiaryContainer},
        {"error", &ColorScheme::error, &ColorScheme::onError},
        {"errorContainer", &ColorScheme::errorContainer, &ColorScheme::onErrorContainer},
        {"surface", &ColorScheme::surface, &ColorScheme::onSurface},
        {"surfaceVariant", &ColorScheme::surfaceVariant, &ColorScheme::onSurfaceVariant},
        {"background", &ColorScheme::background, &ColorScheme::onBackground},
        {"inverseSurface", &ColorScheme::inverseSurface, &ColorScheme::onInverseSurface},
        // Text on the page background and on the lightest/darkest cards stays readable too.
        {"scaffold", &ColorScheme::scaffoldBackground, &ColorScheme::onSurface},
        {"containerLowest", &ColorScheme::surfaceContainerLowest, &ColorScheme::onSurface},
        {"containerHighest", &ColorScheme::surfaceContainerHighest, &ColorScheme::onSurface},
    };
    for (const auto &pair : pairs) {
        QTest::addRow("light %s", pair.name) << false << pair.background << pair.foreground;
        QTest::addRow("dark %s", pair.name) << true << pair.background << pair.foreground;
    }
}

void TestThemeConfigs::onColoursContrast() {
    QFETCH(bool, dark);
    QFETCH(Role, background);
    QFETCH(Role, foreground);
    const ColorScheme scheme =
        dark ? ThemeConfigs::getDarkThemeData().colors : ThemeConfigs::getLightThemeData().colors;
    const QColor bg = scheme.*background, fg = scheme.*foreground;
    QVERIFY(bg.isValid() && fg.isValid());
    QCOMPARE(fg.alpha(), 255);
    const qreal ratio = ThemeConfigs::contrastRatio(bg, fg);
    QVERIFY2(
        ratio >= 4.5,
        qPrintable(QStringLiteral("%1 on %2: %3").arg(fg.name(), bg.name()).arg(ratio, 0, 'f', 2)));
}

void TestThemeConfigs::schemesAreCoherent() {
    // The contrast helper itself, on known values: black on white is 21:1.
    QCOMPARE(qRound(ThemeConfigs::contrastRatio(Qt::black, Qt::white)), 21);
    QCOMPARE(ThemeConfigs::contrastRatio(QColor(0x777777), QColor(0x777777)), 1.0);

    const ColorScheme light = ThemeConfigs::getLightThemeData().colors;
    const ColorScheme dark = ThemeConfigs::getDarkThemeData().colors;
    // Light surfaces are light and dark ones dark; containers step away from the page.
    QVERIFY(light.surface.lightness() > 230);
    QVERIFY(dark.scaffoldBackground.lightness() < 60);
    QVERIFY(ThemeConfigs::relativeLuminance(light.surfaceContainerLowest) >=
            ThemeConfigs::relativeLuminance(light.surfaceContainerHighest));
    QVERIFY(ThemeConfigs::relativeLuminance(dark.surfaceContainerLowest) <
            ThemeConfigs::relativeLuminance(dark.surfaceContainerHighest));
    // Outlines are visible against the surface; the variant is the fainter one.
    for (const ColorScheme *s : {&light, &dark}) {
        QVERIFY(ThemeConfigs::contrastRatio(s->outline, s->surface) >= 3.0);
        QVERIFY(ThemeConfigs::contrastRatio(s->outlineVariant, s->surface) <
                ThemeConfigs::contrastRatio(s->outline, s->surface));
        QCOMPARE(s->surfaceTint, s->primary);
    }
}

void TestThemeConfigs::titleBannerBackground() {
    const ColorScheme light = ThemeConfigs::getLightThemeData().colors;
    QCOMPARE(ThemeConfigs::titleBannerBackground(light), QColor(0x1E3A5F));

    // Dark: the scheme's primary at 35 % over the primary container 0x14253D.
    const ColorScheme dark = ThemeConfigs::getDarkThemeData().colors;
    const QColor banner = ThemeConfigs::titleBannerBackground(dark);
    auto mix = [](int under, int over) {
        return under + (over - under) * 0.35;
    };
    QVERIFY(qAbs(banner.red() - mix(0x14, dark.primary.red())) <= 1);
    QVERIFY(qAbs(banner.green() - mix(0x25, dark.primary.green())) <= 1);
    QVERIFY(qAbs(banner.blue() - mix(0x3D, dark.primary.blue())) <= 1);
    QCOMPARE(banner.alpha(), 255);

    // The banner's text reads on it in both themes (on-primary was made for the primary
    // colour, not for the dark blend).
    for (const ColorScheme *scheme : {&light, &dark}) {
        const qreal ratio = ThemeConfigs::contrastRatio(
            ThemeConfigs::onTitleBanner(*scheme), ThemeConfigs::titleBannerBackground(*scheme));
        QVERIFY2(ratio >= 4.5, qPrintable(QString::number(ratio)));
    }
    QCOMPARE(ThemeConfigs::onTitleBanner(light), light.onPrimary);

    // No container colour: primary over itself.
    ColorScheme bare = dark;
    bare.primaryContainer = QColor();
    QCOMPARE(ThemeConfigs::titleBannerBackground(bare).rgba(), dark.primary.rgba());
}

void TestThemeConfigs::hideHintOnFocus() {
    TextStyle hint;
    hint.font.setPixelSize(13);
    hint.color = QColor(10, 20, 30, 200);
    const FocusTextStyle style = ThemeConfigs::hideHintOnFocus(hint);
    QCOMPARE(style.resolve(false).color, hint.color);
    QCOMPARE(style.resolve(false).font, hint.font);
    QCOMPARE(style.resolve(true).color.alpha(), 0);
    QCOMPARE(style.resolve(true).font, hint.font);

    // No hint style: an empty style that is still transparent while focused.
    const FocusTextStyle empty = ThemeConfigs::hideHintOnFocus();
    QVERIFY(!empty.resolve(false).color.isValid());
    QVERIFY(empty.resolve(true).color.isValid());
    QCOMPARE(empty.resolve(true).color.alpha(), 0);

    // The themes' own field hints go through it.
    const Theme theme = ThemeConfigs::getLightThemeData();
    QCOMPARE(theme.hintStyle.resolve(false).color, theme.colors.onSurfaceVariant);
    QCOMPARE(theme.hintStyle.resolve(true).color.alpha(), 0);
}

void TestThemeConfigs::textStylesUseVazir() {
    const Theme theme = ThemeConfigs::getDarkThemeData();
    const TextTheme &t = theme.text;
    // The scale's ends and a title, as pixel sizes; every style resolves to the shipped face.
    QCOMPARE(t.displayLarge.font.pixelSize(), 57);
    QCOMPARE(t.titleMedium.font.pixelSize(), 16);
    QCOMPARE(t.titleMedium.font.weight(), QFont::Medium);
    QCOMPARE(t.labelSmall.font.pixelSize(), 11);
    for (const TextStyle *style : {&t.displayLarge, &t.headlineSmall, &t.titleLarge, &t.bodyMedium,
                                   &t.labelLarge, &t.labelSmall})
        QCOMPARE(QFontInfo(style->font).family(), QStringLiteral("Vazir"));

    // Bottom bar labels: 12 pixels, selected 600 from label-medium, unselected 400.
    QCOMPARE(theme.navSelectedLabel.font.pixelSize(), 12);
    QCOMPARE(theme.navSelectedLabel.font.weight(), QFont::DemiBold);
    QCOMPARE(theme.navUnselectedLabel.font.pixelSize(), 12);
    QCOMPARE(theme.navUnselectedLabel.font.weight(), QFont::Normal);
    QCOMPARE(theme.fieldRadius, 12.0);
    QCOMPARE(theme.focusedBorderWidth, 2.0);
}

KELVORA_WIDGET_TEST_MAIN(TestThemeConfigs)
#include "tst_theme_configs.moc"
