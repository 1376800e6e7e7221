/*
 * Exercises StateView in its two roles: a stack of pages, each reached by the index its add call
 * returned, and a maker of single message pages that stand alone. The first test drives the
 * loading, message and content pages inside one shown view; the other two take a page straight
 * from messagePage and own it themselves. Widgets are looked up by object name, so the keys passed
 * in are part of what is checked.
 */
#include "support/program_look.h"
#include "widgets/general/progress_spinner.h"
#include "widgets/general/state_view.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <memory>

using namespace kelvora;

class TestStateView : public QObject {
    Q_OBJECT
private slots:
    void pagesStackInTheOrderAdded();
    void messageKeysAndTheirAction();
    void aScreensOwnAction();
};

void TestStateView::pagesStackInTheOrderAdded() {
    StateView view;
    int retried = 0;
    QCOMPARE(view.addLoading(QStringLiteral("x-loading")), 0);
    QCOMPARE(view.addMessage(QStringLiteral("x-error"),
                             StateView::retryMessage(
                                 QStringLiteral("دریافت ناموفق بود"), QStringLiteral("cloud_off"),
                                 QStringLiteral("x-retry"), [&retried] { ++retried; })),
             1);
    QCOMPARE(view.addContent(new QLabel(QStringLiteral("content"))), 2);
    view.resize(400, 300);
    view.show();
    QVERIFY(view.widget(0)->findChild<ProgressSpinner *>());
    QCOMPARE(view.widget(0)->objectName(), QStringLiteral("x-loading"));

    // isVisible() is true for a child when its ancestors are shown too, so the message page has to
    // be the current one before its text and button are tried.
    view.setCurrentIndex(1);
    // Without a textKey, the label's name is the page key plus "-text".
    auto *text = view.findChild<QLabel *>(QStringLiteral("x-error-text"));
    QVERIFY(text);
    QCOMPARE(text->text(), QStringLiteral("دریافت ناموفق بود"));
    QCOMPARE(text->textFormat(), Qt::PlainText);
    QVERIFY(text->isVisible());
    auto *retry = view.findChild<QPushButton *>(QStringLiteral("x-retry"));
    QVERIFY(retry);
    QCOMPARE(retry->text(), QStringLiteral("تلاش مجدد"));
    QTest::mouseClick(retry, Qt::LeftButton);
    // The second click shows that the action stays connected after it has run once.
    QTest::mouseClick(retry, Qt::LeftButton);
    QCOMPARE(retried, 2);
}

void TestStateView::messageKeysAndTheirAction() {
    // A message without text has no label; one keyed for text the screen fills later has one.
    std::unique_ptr<QWidget> actionOnly(
        StateView::messagePage(QStringLiteral("y-error"), {.actionText = QStringLiteral("دوباره"),
                                                           .actionKey = QStringLiteral("y-retry"),
                                                           .flatAction = true}));
    QVERIFY(!actionOnly->findChild<QLabel *>());
    auto *action = actionOnly->findChild<QPushButton *>(QStringLiteral("y-retry"));
    QVERIFY(action);
    QVERIFY(action->isFlat());

    std::unique_ptr<QWidget> later(StateView::messagePage(
        QStringLiteral("z-page"), {.textKey = QStringLiteral("z-error"), .icon = QString()}));
    auto *label = later->findChild<QLabel *>(QStringLiteral("z-error"));
    QVERIFY(label);
    QVERIFY(label->text().isEmpty());
    QVERIFY(!later->findChild<QPushButton *>());
}

void TestStateView::aScreensOwnAction() {
    // Built without a parent: messagePage takes it in as a direct child, so it dies with the page
    // and must not be deleted here as well.
    auto *own = new QPushButton(QStringLiteral("افزودن"));
    own->setObjectName(QStringLiteral("own"));
    std::unique_ptr<QWidget> page(StateView::messagePage(
        QStringLiteral("w-empty"), {.text = QStringLiteral("خالی"), .ownAction = own}));
    QCOMPARE(own->parentWidget(), page.get());
    QCOMPARE(page->findChildren<QPushButton *>().size(), 1);
}

KELVORA_WIDGET_TEST_MAIN(TestStateView)
#include "tst_state_view.moc"
