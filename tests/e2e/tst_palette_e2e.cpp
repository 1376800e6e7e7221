// The command palette against the reference server, signed in like a person would be: Ctrl+K in
// the shell, an article typed by its number and law, Enter, and the article's text on screen;
// then a word of an article's text found by the library's text search.
#include "features/palette/command_palette.h"
#include "features/palette/palette_view.h"
#include "screens/home/home_screen.h"
#include "screens/laws/law_library_detail_screen.h"
#include "support/e2e_session.h"
#include "support/find_child.h"
#include "support/program_look.h"
#include "widgets/general/navigator.h"

#include <QLabel>
#include <QLineEdit>
#include <QtTest>
#include <memory>

using namespace kelvora;

namespace {

const QString phone = QStringLiteral("09121115555");

// Works on any widget that takes key events; the tests pass either the widget holding the focus or
// the palette's field itself.
void typeText(QWidget *widget, const QString &text) {
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

} // namespace

// Each test opens the palette with the shortcut and waits until it is gone again, so
// CommandPalette::current() is null when the next one begins. The jump to another section comes
// last because it leaves the shell on a different tab.
class TestPaletteE2E : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void articleByNumberAndLaw();
    void textOfTheArticles();
    void goToASection();

private:
    void shot(const QString &name);
    CommandPalette *openPalette();
    LawLibraryDetailScreen *detailOnTop() const;

    E2ESession _session;
    std::unique_ptr<QWidget> _window;
    QPointer<Navigator> _root;
    QPointer<HomeScreen> _home;
};

void TestPaletteE2E::initTestCase() {
    if (DevServerProcess::binaryPath().isEmpty())
        QSKIP("the reference server was not built");
    const QString error = _session.start(phone);
    QVERIFY2(error.isEmpty(), qPrintable(error));

    ShellWindow shell = openShellWindow({1100, 800});
    _window = std::move(shell.window);
    _root = shell.root;
    _home = shell.home;
    // Installed on the root navigator, which holds the shell, so the shortcut is there before a
    // test presses it.
    CommandPalette::installShortcut(_root);
    QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
    // Qt reports a focus widget only for the active window, and both the shortcut and the typing
    // below depend on the focus.
    _window->activateWindow();
}

void TestPaletteE2E::cleanupTestCase() {
    _session.finish(_window);
}

void TestPaletteE2E::shot(const QString &name) {
    const QString dir = qEnvironmentVariable("KELVORA_SCREENSHOTS");
    if (!dir.isEmpty())
        _window->grab().save(QStringLiteral("%1/palette-%2.png").arg(dir, name));
}

CommandPalette *TestPaletteE2E::openPalette() {
    // With nothing focused, the key press goes to the shell itself.
    QWidget *focus = QApplication::focusWidget() ? QApplication::focusWidget() : _home.data();
    QTest::keyClick(focus, Qt::Key_K, Qt::ControlModifier);
    CommandPalette *palette = nullptr;
    // QTRY_VERIFY contains a bare return, which doesn't compile in a function that returns a
    // pointer. The lambda gives it a void function to leave; on time-out the failure is already
    // recorded.
    [&] {
        QTRY_VERIFY((palette = CommandPalette::current()) && palette->isVisible());
    }();
    return palette;
}

LawLibraryDetailScreen *TestPaletteE2E::detailOnTop() const {
    // Articles open on the shell's nested navigator when it has one, otherwise on the root, so the
    // page is looked for in the one that applies.
    Navigator *pages = _home->nestedNavigator() ? _home->nestedNavigator() : _root.data();
    return qobject_cast<LawLibraryDetailScreen *>(pages->currentPage());
}

void TestPaletteE2E::articleByNumberAndLaw() {
    CommandPalette *palette = openPalette();
    QVERIFY(palette);
    // The text goes to whichever widget has the focus, as with a real keyboard, so the field must
    // have received it first.
    QTRY_VERIFY(palette->view()->field()->hasFocus());
    shot("open");
    // The laws come from the server; the named law's articles are read once it is named.
    typeText(QApplication::focusWidget(), QStringLiteral("ماده ۱ قانون نمونه اجاره و املاک"));
    // Other kinds of item may be current while the laws and articles are still loading. Pressing
    // Enter too early would choose one of those.
    QTRY_VERIFY_WITH_TIMEOUT(palette->view()->currentItem() &&
                                 palette->view()->currentItem()->kind == PaletteItem::Kind::article,
                             10000);
    QCOMPARE(palette->view()->result().sections.first().heading, PaletteIndex::articleHeading);
    // The space after the number matters: without it, "ماده ۱۲" would also pass as article 1.
    QVERIFY(palette->view()->currentItem()->title.startsWith(QStringLiteral("ماده ۱ ")));
    shot("article");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_VERIFY(!CommandPalette::current());
    LawLibraryDetailScreen *detail = nullptr;
    QTRY_VERIFY((detail = detailOnTop()));
    QTRY_VERIFY_WITH_TIMEOUT(!detail->isLoading(), 10000);
    QVERIFY(!detail->error());
    const auto *content = requireChild<QLabel>(detail, QStringLiteral("law-detail-content"));
    // Article 1 of that law, its text on screen under the law's title.
    QVERIFY(detail->detail());
    // The number was typed as the Persian "۱" but is stored as "1", so the palette has matched
    // across the two kinds of digits.
    QCOMPARE(detail->detail()->article.number, QStringLiteral("1"));
    const auto *law = requireChild<QLabel>(detail, QStringLiteral("law-detail-law-title"));
    QVERIFY2(law->text().contains(QStringLiteral("اجاره و املاک")), qPrintable(law->text()));
    QVERIFY2(content->text().contains(QStringLiteral("این قانون متنی ساختگی است")),
             qPrintable(content->text()));
    QVERIFY(content->isVisible());
    shot("article-page");
    detail->close();
}

void TestPaletteE2E::textOfTheArticles() {
    CommandPalette *palette = openPalette();
    QVERIFY(palette);
    typeText(palette->view()->field(), QStringLiteral("ودیعه"));
    // After the pause, the library's text search: its hits under their own heading.
    QTRY_VERIFY_WITH_TIMEOUT(palette->view()->result().sections.size() > 0 &&
                                 palette->view()->result().sections.last().heading ==
                                     PaletteIndex::textHeading,
                             10000);
    const PaletteSection &hits = palette->view()->result().sections.last();
    QVERIFY(!hits.items.isEmpty());
    QVERIFY(hits.items.size() <= PaletteIndex::textHitLimit);
    shot("text-hits");
    // Nothing is chosen here, so the palette is closed directly and the shell stays where it was.
    palette->close();
    QTRY_VERIFY(!CommandPalette::current());
}

void TestPaletteE2E::goToASection() {
    CommandPalette *palette = openPalette();
    QVERIFY(palette);
    typeText(palette->view()->field(), QStringLiteral("پروفایل"));
    // Compared without waiting, as the shell's sections must be matched as soon as the last letter
    // is typed. The action's id ends in the number of the section's enum value.
    QCOMPARE(palette->view()->currentItem()->actionId,
             QStringLiteral("section-%1").arg(HomeScreen::profile));
    QTest::keyClick(palette->view()->field(), Qt::Key_Return);
    QTRY_VERIFY(!CommandPalette::current());
    // The cast gives QCOMPARE two values of the same type.
    QTRY_COMPARE(_home->currentIndex(), int(HomeScreen::profile));
    shot("profile");
}

KELVORA_WIDGET_TEST_MAIN(TestPaletteE2E)
#include "tst_palette_e2e.moc"
