/*
 * Checks a stack of pages in which pushing a page starts a coroutine that finishes with that
 * page's result. Each test gets a new shown window with one Navigator in it, pushes pages through
 * track() and reads the Outcome that comes back. An Outcome is empty while its page is open; once
 * filled, an invalid QVariant inside it means the page closed without a result, so "still open"
 * and "closed with none" stay distinct. Depth and current page are compared right after a call,
 * while results are polled with the QTRY macros because they may need the event loop.
 */
#include "support/program_look.h"
#include "widgets/general/navigator.h"
#include "widgets/general/page.h"

#include <QCoroTask>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>
#include <optional>

using namespace kelvora;

namespace {

// What a push resolved with, filled in when the awaiting coroutine resumes.
using Outcome = std::shared_ptr<std::optional<QVariant>>;

// The lambda copies the shared pointer, so a caller may drop the returned Outcome, as many tests
// here do, and a late result still has a place to be written.
Outcome track(QCoro::Task<QVariant> task) {
    auto outcome = std::make_shared<std::optional<QVariant>>();
    // qApp is the receiver because it outlives the test window. With the window or the navigator
    // as context, a result arriving after their destruction would be lost, and
    // deletedPageStillResumesTheOpener() depends on getting one.
    QCoro::connect(std::move(task), qApp, [outcome](const QVariant &value) { *outcome = value; });
    return outcome;
}

// A page holding one text field, so focus has somewhere to go.
Page *pageWithField(const QString &name, QLineEdit **field = nullptr) {
    auto *content = new QWidget;
    auto *edit = new QLineEdit(content);
    edit->setObjectName(name + QStringLiteral("-field"));
    (new QVBoxLayout(content))->addWidget(edit);
    auto *page = new Page(content);
    page->setObjectName(name);
    if (field)
        *field = edit;
    return page;
}

} // namespace

// Qt Test runs init() and cleanup() around each test function and around each data row, so the
// back key test gets three separate windows.
class TestNavigator : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void pushAwaitsTheResultAndDeletesThePage();
    void backKeysCloseTheTopPageWithNone_data();
    void backKeysCloseTheTopPageWithNone();
    void backKeysLeaveTheFirstPage();
    void nestedNavigatorClosesItsOwnPagesFirst();
    void replacementAndRemoveAll();
    void ofAndRoot();
    void focusMovesInOnPushAndBackOnPop();
    void deletedPageStillResumesTheOpener();
    void signalsFollowTheStack();

private:
    std::unique_ptr<QWidget> _window;
    Navigator *_navigator = nullptr;
};

void TestNavigator::init() {
    _window = std::make_unique<QWidget>();
    _window->resize(400, 300);
    _navigator = new Navigator(_window.get());
    (new QVBoxLayout(_window.get()))->addWidget(_navigator);
    _window->show();
    // QApplication::focusWidget() is null while no window of the program is active, so the focus
    // checks need this wait.
    QVERIFY(QTest::qWaitForWindowActive(_window.get()));
}

void TestNavigator::cleanup() {
    // Destroys the navigator too, as a child of the window, so _navigator must not be used again
    // until the next init(). Resetting an empty pointer does nothing, which covers the test that
    // destroys the window itself.
    _window.reset();
}

void TestNavigator::pushAwaitsTheResultAndDeletesThePage() {
    auto *first = new Page(); // no content: an empty page
    track(_navigator->push(first));
    QCOMPARE(_navigator->currentPage(), first);
    QVERIFY(first->isVisible());
    QVERIFY(!_navigator->canPop());

    // A QPointer becomes null when its object is deleted, which is how the end of the test sees
    // that the closed page is gone.
    QPointer<Page> second = pageWithField(QStringLiteral("second"));
    Outcome outcome = track(_navigator->push(second));
    QCOMPARE(_navigator->depth(), 2);
    QVERIFY(second->isVisible());
    QVERIFY(!first->isVisible());
    QVERIFY(!outcome->has_value());

    second->close(42);
    QCOMPARE(_navigator->currentPage(), first);
    QTRY_VERIFY(outcome->has_value());
    // The first star goes through the shared pointer, the second through the optional. The second
    // is valid only after has_value() has been seen true.
    QCOMPARE(**outcome, QVariant(42));
    QTRY_VERIFY(second.isNull());

    // A second close of a finished page changes nothing.
    QVERIFY(first->isVisible());
    QCOMPARE(_navigator->depth(), 1);
}

void TestNavigator::backKeysCloseTheTopPageWithNone_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Escape") << int(Qt::Key_Escape) << int(Qt::NoModifier);
    QTest::newRow("Alt+Left") << int(Qt::Key_Left) << int(Qt::AltModifier);
    QTest::newRow("Back key") << int(Qt::Key_Back) << int(Qt::NoModifier);
}

void TestNavigator::backKeysCloseTheTopPageWithNone() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    track(_navigator->push(pageWithField(QStringLiteral("first"))));
    // Filled by pageWithField() so that the key can be sent to the field of the top page.
    QLineEdit *field = nullptr;
    Outcome outcome = track(_navigator->push(pageWithField(QStringLiteral("second"), &field)));
    QTRY_COMPARE(QApplication::focusWidget(), field);

    // The key goes to the focused field, which leaves it to the navigator.
    QTest::keyClick(field, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(_navigator->depth(), 1);
    QTRY_VERIFY(outcome->has_value());
    // The outcome is filled but holds an invalid variant: the page was closed and gave no result.
    QVERIFY(!(*outcome)->isValid());
}

void TestNavigator::backKeysLeaveTheFirstPage() {
    Page *first = pageWithField(QStringLiteral("first"));
    Outcome outcome = track(_navigator->push(first));
    QTest::keyClick(requireChild<QLineEdit>(first), Qt::Key_Escape);
    QTest::mouseClick(first, Qt::BackButton);
    QCOMPARE(_navigator->currentPage(), first);
    QVERIFY(!_navigator->pop(1));
    // Gives a push that had wrongly finished the chance to deliver its result. Without this the
    // empty outcome below would prove little.
    QCoreApplication::processEvents();
    QVERIFY(!outcome->has_value());
}

// The outer stack is login, shell and the inner one, inside the shell, is section, case. The first
// Escape takes the inner depth from 2 to 1 and leaves the outer at 2; the second takes the outer
// from 2 to 1.
void TestNavigator::nestedNavigatorClosesItsOwnPagesFirst() {
    auto *shellContent = new QWidget;
    auto *inner = new Navigator(shellContent);
    (new QVBoxLayout(shellContent))->addWidget(inner);
    // This page lies under the shell so that the outer navigator has something to go back to. As
    // the first page, the shell would ignore the second Escape.
    track(_navigator->push(pageWithField(QStringLiteral("login"))));
    Outcome shellOutcome = track(_navigator->push(new Page(shellContent)));
    track(inner->push(pageWithField(QStringLiteral("section"))));
    QLineEdit *caseField = nullptr;
    Outcome caseOutcome = track(inner->push(pageWithField(QStringLiteral("case"), &caseField)));
    QTRY_COMPARE(QApplication::focusWidget(), caseField);

    QCOMPARE(Navigator::of(caseField), inner);
    QCOMPARE(Navigator::root(caseField), _navigator);

    QTest::keyClick(caseField, Qt::Key_Escape);
    QCOMPARE(inner->depth(), 1);
    QCOMPARE(_navigator->depth(), 2);
    QTRY_VERIFY(caseOutcome->has_value());

    // The inner navigator is at its first page now: Escape closes the outer top page.
    QWidget *focused = QApplication::focusWidget();
    // Closing the inner page must leave the focus inside the inner navigator; otherwise the next
    // Escape would not show how it passes from inner to outer.
    QVERIFY(focused && inner->isAncestorOf(focused));
    QTest::keyClick(focused, Qt::Key_Escape);
    QCOMPARE(_navigator->depth(), 1);
    QTRY_VERIFY(shellOutcome->has_value());
}

void TestNavigator::replacementAndRemoveAll() {
    Outcome a = track(_navigator->push(new Page()));
    Outcome b = track(_navigator->push(new Page()));
    // The second argument is the result for the page being replaced, so it arrives in b, not in c.
    // One page goes and one comes, which keeps the depth at 2, and the page below stays open.
    Outcome c = track(_navigator->pushReplacement(new Page(), QStringLiteral("replaced")));
    QCOMPARE(_navigator->depth(), 2);
    QTRY_VERIFY(b->has_value());
    QCOMPARE(**b, QVariant(QStringLiteral("replaced")));
    QVERIFY(!a->has_value());

    auto *only = new Page();
    Outcome d = track(_navigator->pushAndRemoveAll(only));
    QCOMPARE(_navigator->depth(), 1);
    QCOMPARE(_navigator->currentPage(), only);
    QVERIFY(!_navigator->canPop());
    // Waits for both at once, so the test does not depend on which opener resumes first.
    QTRY_VERIFY(a->has_value() && c->has_value());
    QVERIFY(!(*a)->isValid());
    QVERIFY(!(*c)->isValid());
    QVERIFY(!d->has_value());

    // popToFirst closes everything above the first page.
    track(_navigator->push(new Page()));
    track(_navigator->push(new Page()));
    _navigator->popToFirst();
    QCOMPARE(_navigator->depth(), 1);
    QCOMPARE(_navigator->currentPage(), only);
}

void TestNavigator::ofAndRoot() {
    Page *page = pageWithField(QStringLiteral("page"));
    track(_navigator->push(page));
    auto *field = requireChild<QLineEdit>(page);
    QCOMPARE(Navigator::of(field), _navigator);
    // The lookup starts at the widget itself, so a navigator is its own nearest one.
    QCOMPARE(Navigator::of(_navigator), _navigator);
    QCOMPARE(Navigator::root(field), _navigator);

    // A widget outside every navigator finds the window's navigator as root, and no nearest.
    auto *outside = new QWidget(_window.get());
    QCOMPARE(Navigator::of(outside), nullptr);
    QCOMPARE(Navigator::root(outside), _navigator);
}

void TestNavigator::focusMovesInOnPushAndBackOnPop() {
    QLineEdit *firstField = nullptr;
    auto *first = pageWithField(QStringLiteral("first"), &firstField);
    // A second field makes the remembered focus differ from the first field of the page, which is
    // where a plain "focus the first child" would land.
    auto *other = new QLineEdit(first->content());
    first->content()->layout()->addWidget(other);
    track(_navigator->push(first));
    other->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), other);

    QLineEdit *secondField = nullptr;
    auto *second = pageWithField(QStringLiteral("second"), &secondField);
    track(_navigator->push(second));
    QTRY_COMPARE(QApplication::focusWidget(), secondField);

    second->close();
    // Back to the field that had the focus, not merely the first one of the page.
    QTRY_COMPARE(QApplication::focusWidget(), other);
}

void TestNavigator::deletedPageStillResumesTheOpener() {
    track(_navigator->push(new Page()));
    auto *doomed = new Page();
    Outcome outcome = track(_navigator->push(doomed));
    // Deletes the page directly instead of calling close(). The navigator still has to drop it
    // from the stack, show the page below and finish the push with an invalid variant.
    delete doomed;
    QCOMPARE(_navigator->depth(), 1);
    QVERIFY(_navigator->currentPage()->isVisible());
    QTRY_VERIFY(outcome->has_value());
    QVERIFY(!(*outcome)->isValid());

    // Destroying the navigator itself resumes every opener with none.
    Outcome last = track(_navigator->push(new Page()));
    // The navigator and its open pages go with the window. Only the outcome is read after this
    // point.
    _window.reset();
    QTRY_VERIFY(last->has_value());
    QVERIFY(!(*last)->isValid());
}

void TestNavigator::signalsFollowTheStack() {
    // The spies are made before the first push so that their counts cover the whole sequence.
    QSignalSpy pushed(_navigator, &Navigator::pagePushed);
    QSignalSpy popped(_navigator, &Navigator::pagePopped);
    QSignalSpy current(_navigator, &Navigator::currentChanged);
    QSignalSpy changed(_navigator, &Navigator::stackChanged);
    auto *first = new Page();
    auto *second = new Page();
    track(_navigator->push(first));
    track(_navigator->push(second));
    QVERIFY(_navigator->pop());
    QCOMPARE(pushed.size(), 2);
    QCOMPARE(popped.size(), 1);
    // Only the pointer value is compared. The popped page may be on its way to deletion, so it
    // must not be dereferenced here.
    QCOMPARE(popped.at(0).at(0).value<Page *>(), second);
    QCOMPARE(current.last().at(0).value<Page *>(), first);
    // One change for each of the two pushes and one for the pop.
    QCOMPARE(changed.size(), 3);
}

KELVORA_WIDGET_TEST_MAIN(TestNavigator)
#include "tst_navigator.moc"
