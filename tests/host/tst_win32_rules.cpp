// The decisions of the Windows host that do not need Windows: the installed version from the
// version block. (The registry rules run under Wine, in host.win32_wine_run.)
#include "platform/installed_version.h"
#include "platform/win32_version_block.h"

#include <QTest>

using namespace kelvora;

using Numeric = std::array<std::uint16_t, 4>;
Q_DECLARE_METATYPE(Numeric)

class TestWin32Rules : public QObject {
    Q_OBJECT

private slots:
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
