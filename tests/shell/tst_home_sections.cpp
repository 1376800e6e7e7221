/*
 * Replaces each section of HomeScreen with a plain numbered widget and counts in _built how often
 * each one is made. The factories are installed once for the whole run, while init() clears the
 * counts and leaves creating the shell to the test, since construction is itself under test.
 */
#include "screens/home/home_screen.h"
#include "support/program_look.h"
#include "support/temp_stores.h"
#include "widgets/general/navigator.h"

#include <QVBoxLayout>
#include <QtTest>

#include <array>
#include <memory>

using namespace kelvora;

// When the shell builds its sections: the shown one before the first frame, the others soon
// after it (or at once when asked for), each exactly once.
class TestHomeSections : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void shownSectionFirstOthersAfterTheFirstFrame();
    void askedForSectionIsBuiltAtOnce();

private:
    std::unique_ptr<TempStores> _stores;
    std::unique_ptr<QWidget> _window;
    Navigator *_root = nullptr;
    std::array<int, HomeScreen::sectionCount> _built{};
};

// The factories are static and hold this, so they are usable only while the test object lives;
// index is copied because the loop variable is gone when they run.
void TestHomeSections::initTestCase() {
    QApplication::setLayoutDirection(Qt::RightToLeft);
    for (int index = 0; index < HomeScreen::sectionCount; ++index)
        HomeScreen::setSectionFactory(index, [this, index] {
            ++_built[index];
            auto *page = new QWidget;
            page->setObjectName(QStringLiteral("section-%1").arg(index));
            return page;
        });
}

void TestHomeSections::init() {
    _stores = std::make_unique<TempStores>();
    _built = {};
    _window = std::make_unique<QWidget>();
    _window->resize(1000, 700);
    _root = new Navigator(_window.get());
    auto *layout = new QVBoxLayout(_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_root);
}

void TestHomeSections::cleanup() {
    _window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    _stores.reset();
}

void TestHomeSections::shownSectionFirstOthersAfterTheFirstFrame() {
    auto *home = new HomeScreen;
    // The constructor builds the starting section alone.
    QCOMPARE(_built, (std::array<int, 5>{1, 0, 0, 0, 0}));
    _root->push(home);
    _window->show();
    QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
    QTRY_COMPARE(_built, (std::array<int, 5>{1, 1, 1, 1, 1}));

    // Goes from 4 down to 0 so that the first step is already a real switch away from section 0.
    for (int index = HomeScreen::sectionCount - 1; index >= 0; --index) {
        QWidget *page = home->section(index);
        QCOMPARE(page->objectName(), QStringLiteral("section-%1").arg(index));
        home->showTab(index);
        QTRY_VERIFY(page->isVisible());
        QCOMPARE(home->section(index), page);
    }
    QCOMPARE(_built, (std::array<int, 5>{1, 1, 1, 1, 1}));
}

void TestHomeSections::askedForSectionIsBuiltAtOnce() {
    auto *home = new HomeScreen;
    _root->push(home); // never shown: no background building
    QWidget *page = home->section(HomeScreen::legalSearch);
    QVERIFY(page);
    QCOMPARE(page->objectName(), QStringLiteral("section-3"));
    QCOMPARE(home->section(HomeScreen::legalSearch), page);
    // Section 0 comes from the constructor; section 3 was asked for twice and built once.
    QCOMPARE(_built, (std::array<int, 5>{1, 0, 0, 1, 0}));
    // 5 is one past the last index and yields null instead of a new page.
    QCOMPARE(home->section(HomeScreen::sectionCount), nullptr);

    // Shown later, it is the page that was handed out, and the ones not asked for follow.
    _window->show();
    QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
    home->showTab(HomeScreen::legalSearch);
    QTRY_VERIFY(page->isVisible());
    QTRY_COMPARE(_built, (std::array<int, 5>{1, 1, 1, 1, 1}));
}

KELVORA_WIDGET_TEST_MAIN(TestHomeSections)
#include "tst_home_sections.moc"
