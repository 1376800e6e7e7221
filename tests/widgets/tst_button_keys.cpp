// Buttons of the program under its own look, pressed from the keyboard.
#include "support/program_look.h"
#include "widgets/general/dialog_action_button.h"
#include "widgets/general/primary_button.h"
#include "widgets/general/secondary_button.h"

#include <QCheckBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace kelvora;

// Each data row builds one button in a window of its own, gives it the focus, sends one key and
// counts the clicks, then repeats the key with the button disabled.
class TestButtonKeys : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void focusedButtonTakesReturnAndSpace_data();
    void focusedButtonTakesReturnAndSpace();
};

void TestButtonKeys::focusedButtonTakesReturnAndSpace_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("presses");
    // Four kinds with four keys each make 16 rows. The letter rows guard against a button that
    // answers to just any key.
    for (const char *kind : {"primary", "secondary", "dialog action", "push button"}) {
        QTest::addRow("%s, Return", kind) << kind << int(Qt::Key_Return) << 1;
        QTest::addRow("%s, Enter", kind) << kind << int(Qt::Key_Enter) << 1;
        QTest::addRow("%s, Space", kind) << kind << int(Qt::Key_Space) << 1;
        QTest::addRow("%s, a letter", kind) << kind << int(Qt::Key_A) << 0;
    }
    // A check box keeps Return for its form.
    QTest::newRow("check box, Return") << "check box" << int(Qt::Key_Return) << 0;
}

void TestButtonKeys::focusedButtonTakesReturnAndSpace() {
    QFETCH(QString, kind);
    QFETCH(int, key);
    QFETCH(int, presses);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    QAbstractButton *button = nullptr;
    int pressed = 0; // the buttons with an action of their own run it on each click
    if (kind == QLatin1String("primary")) {
        auto *primary = new PrimaryButton(QStringLiteral("ذخیره"), QStringLiteral("save"));
        primary->setOnPressed([&pressed] { ++pressed; });
        button = primary;
    } else if (kind == QLatin1String("secondary")) {
        auto *secondary = new SecondaryButton(QStringLiteral("انصراف"), QString());
        secondary->setOnPressed([&pressed] { ++pressed; });
        button = secondary;
    } else if (kind == QLatin1String("dialog action"))
        button = new DialogActionButton(QStringLiteral("تایید"), DialogActionButton::Kind::filled);
    else if (kind == QLatin1String("push button"))
        button = new QPushButton(QStringLiteral("ارسال مجدد"));
    else
        button = new QCheckBox(QStringLiteral("یادآوری"));
    // The layout makes the button a child of the window, so it is deleted when the window leaves
    // scope.
    layout->addWidget(button);
    window.resize(300, 120);
    window.show();
    window.activateWindow();
    // A widget has keyboard focus only while its window is active, so without this wait the focus
    // check below could fail.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    int clicked = 0;
    // Counts Qt's own signal for every kind of button, whereas pressed counts only the actions
    // handed to the primary and secondary ones.
    connect(button, &QAbstractButton::clicked, this, [&clicked] { ++clicked; });
    button->setFocus();
    QTRY_VERIFY(button->hasFocus());
    // Sends both press and release, which matters for Space: Qt clicks a button when that key is
    // let go.
    QTest::keyClick(button, Qt::Key(key));
    QCOMPARE(clicked, presses);
    if (qobject_cast<PrimaryButton *>(button) || qobject_cast<SecondaryButton *>(button))
        QCOMPARE(pressed, presses);
    // Not while disabled.
    button->setEnabled(false);
    // The expected total does not change: a Return row stays at 1 click rather than reaching 2.
    QTest::keyClick(button, Qt::Key(key));
    QCOMPARE(clicked, presses);
}

KELVORA_WIDGET_TEST_MAIN(TestButtonKeys)
#include "tst_button_keys.moc"
