// The decisions of the Windows host that do not need Windows: title bar from the registry
// value, logical to physical pixels, and the installed version from the version block.
#include "platform/installed_version.h"
#include "platform/win32_version_block.h"
#include "win32/dpi_scaling.h"
#include "win32/title_bar_theme.h"

#include <QTest>

using OptionalFlag = std::optional<bool>;
using OptionalValue = std::optional<std::uint32_t>;
using Numeric = std::array<std::uint16_t, 4>;
Q_DECLARE_METATYPE(OptionalFlag)
Q_DECLARE_METATYPE(OptionalValue)
Q_DECLARE_METATYPE(Numeric)

class TestWin32Rules : public QObject {
    Q_OBJECT

private slots:
    void titleBarRule_data() {
        QTest::addColumn<OptionalValue>("appsUseLightTheme");
        QTest::addColumn<OptionalFlag>("dark");
        QTest::newRow("dark mode") << OptionalValue(0) << OptionalFlag(true);
        QTest::newRow("light mode") << OptionalValue(1) << OptionalFlag(false);
        QTest::newRow("any other value is light") << OptionalValue(2) << OptionalFlag(false);
        QTest::newRow("unreadable leaves it alone") << OptionalValue() << OptionalFlag();
    }

    void titleBarRule() {
        QFETCH(OptionalValue, appsUseLightTheme);
        QFETCH(OptionalFlag, dark);
        QCOMPARE(TitleBarTheme::darkTitleBarFor(appsUseLightTheme), dark);
    }

    void scaledWindow_data() {
        QTest::addColumn<unsigned>("dpi");
        QTest::addColumn<QRect>("physical");
        QTest::newRow("100 %") << 96u << QRect(10, 10, 1280, 720);
        QTest::newRow("125 % truncates the origin") << 120u << QRect(12, 12, 1600, 900);
        QTest::newRow("150 %") << 144u << QRect(15, 15, 1920, 1080);
        QTest::newRow("175 %") << 168u << QRect(17, 17, 2240, 1260);
        QTest::newRow("200 %") << 192u << QRect(20, 20, 2560, 1440);
        QTest::newRow("unknown DPI counts as 100 %") << 0u << QRect(10, 10, 1280, 720);
    }

    void scaledWindow() {
        QFETCH(unsigned, dpi);
        QFETCH(QRect, physical);
        const WindowRect rect = DpiScaling::scaled({10, 10, 1280, 720}, dpi);
        QCOMPARE(QRect(rect.x, rect.y, rect.width, rect.height), physical);
    }

    void versionFromBlock_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Numeric>("numeric");
        QTest::addColumn<QString>("installed"); // empty: none
        QTest::newRow("text with build") << "1.4.3+24" << Numeric{1, 4, 3, 24} << "1.4.3+24";
        QTest::newRow("text wins over numbers") << "1.4.3+24" << Numeric{9, 9, 9, 9} << "1.4.3+24";
        QTest::newRow("text without build") << "1.4.3" << Numeric{1, 4, 3, 24} << "1.4.3+24";
        QTest::newRow("numbers only") << "" << Numeric{1, 4, 3, 24} << "1.4.3+24";
        QTest::newRow("nothing") << "" << Numeric{} << "";
        QTest::newRow("build without version") << "+24" << Numeric{1, 4, 3, 24} << "";
    }

    void versionFromBlock() {
        QFETCH(QString, text);
        QFETCH(Numeric, numeric);
        QFETCH(QString, installed);
        const auto block = Win32VersionBlock::fromParts(text.toStdString(), numeric);
        QCOMPARE(block.has_value(), !installed.isEmpty());
        if (block)
            QCOMPARE(QString::fromStdString(block->version + "+" + block->buildNumber), installed);
    }

    // Off Windows the installed version is the one the build was configured with.
    void installedVersionCompiledIn() {
        QVERIFY(!Win32VersionBlock::readRunningExecutable());
        const auto installed = InstalledVersion::read();
        QVERIFY(installed);
        QCOMPARE(installed->version, QStringLiteral("1.4.3"));
        QCOMPARE(installed->buildNumber, QStringLiteral("24"));
        QCOMPARE(installed->text(), QStringLiteral("1.4.3+24"));
        QCOMPARE((InstalledVersion{QStringLiteral("2.0"), QString()}).text(),
                 QStringLiteral("2.0"));
    }
};

QTEST_GUILESS_MAIN(TestWin32Rules)
#include "tst_win32_rules.moc"
