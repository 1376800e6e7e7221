#include "support/look_checks.h"
#include "support/program_look.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>
#include <functional>
#include <memory>

using namespace LookChecks;

Q_DECLARE_METATYPE(LookChecks::Check)

namespace {

// A small form under the program's look: a title, a field and a button, laid out and readable.
struct Form {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QLabel *title = nullptr;
    QPlainTextEdit *field = nullptr;
    QPushButton *button = nullptr;

    Form() {
        window->resize(400, 300);
        auto *layout = new QVBoxLayout(window.get());
        title = new QLabel(QStringLiteral("پرونده‌های اخیر"), window.get());
        field = new QPlainTextEdit(window.get());
        // A bare plain-text editor lays Persian out from the left; this one is set as the
        // program's fields must be.
        QTextOption option = field->document()->defaultTextOption();
        option.setTextDirection(Qt::RightToLeft);
        option.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
        field->document()->setDefaultTextOption(option);
        field->setPlainText(QStringLiteral("مطالبه وجه چک"));
        button = new QPushButton(QStringLiteral("ذخیره"), window.get());
        layout->addWidget(title);
        layout->addWidget(field);
        layout->addWidget(button);
    }
};

// Turns the readable form into one with a fault.
using Spoil = std::function<void(Form &)>;

} // namespace

Q_DECLARE_METATYPE(Spoil)

// The checks of the screen audit find each kind of fault in a small form, and nothing in the
// same form without it.
class TestLookChecks : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void findsEachFault_data();
    void findsEachFault();
    void latinNumbers_data();
    void latinNumbers();
};

void TestLookChecks::findsEachFault_data() {
    QTest::addColumn<Check>("check");
    QTest::addColumn<Spoil>("spoil");
    QTest::newRow("field with no room for a line")
        << Check::fieldLine << Spoil([](Form &f) { f.field->setFixedHeight(14); });
    QTest::newRow("text in the colour of its background") << Check::contrast << Spoil([](Form &f) {
        f.title->setStyleSheet(QStringLiteral("color: #1d2532; background: #1d2532;"));
        f.title->setAutoFillBackground(true);
    });
    QTest::newRow("button reaching out of the window") << Check::geometry << Spoil([](Form &f) {
        f.window->layout()->removeWidget(f.button);
        f.button->setGeometry(350, 250, 120, 40);
    });
    QTest::newRow("siblings of a layout overlapping") << Check::geometry << Spoil([](Form &f) {
        auto *row = new QWidget(f.window.get());
        auto *layout = new QHBoxLayout(row);
        auto *a = new QLabel(QStringLiteral("الف"), row);
        auto *b = new QLabel(QStringLiteral("ب"), row);
        layout->addWidget(a);
        layout->addWidget(b);
        f.window->layout()->addWidget(row);
        // What a broken resize of one of them would leave.
        QTimer::singleShot(0, b, [a, b] { b->setGeometry(a->geometry()); });
    });
    QTest::newRow("Persian label at the left") << Check::alignment << Spoil([](Form &f) {
        f.title->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
    });
    QTest::newRow("Persian typed into a field laid out left to right")
        << Check::alignment << Spoil([](Form &f) {
               QTextOption option = f.field->document()->defaultTextOption();
               option.setTextDirection(Qt::LeftToRight);
               option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
               f.field->document()->setDefaultTextOption(option);
           });
    QTest::newRow("a count in Latin digits")
        << Check::digits
        << Spoil([](Form &f) { f.title->setText(QStringLiteral("پرونده‌ها (3)")); });
}

void TestLookChecks::findsEachFault() {
    QFETCH(Check, check);
    QFETCH(Spoil, spoil);
    for (const bool spoiled : {false, true}) {
        Form form;
        if (spoiled)
            spoil(form);
        form.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.window.get()));
        QTest::qWait(20);
        const QImage image = form.window->grab().toImage();
        const Findings findings = run(form.window.get(), form.window.get(), image);
        QStringList all;
        for (Check each : allChecks())
            all << findings.of(each);
        if (spoiled)
            QVERIFY2(!findings.of(check).isEmpty(), qPrintable(all.join("; ")));
        else
            QVERIFY2(all.isEmpty(), qPrintable(all.join("; ")));
    }
}

void TestLookChecks::latinNumbers_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("latin");
    QTest::newRow("Persian digits") << QStringLiteral("ماده ۴۹۰") << false;
    QTest::newRow("a count") << QStringLiteral("( 2 فایل )") << true;
    QTest::newRow("a counter") << QStringLiteral("17/1000") << true;
    QTest::newRow("a countdown") << QStringLiteral("2:00") << true;
    QTest::newRow("a mobile number") << QStringLiteral("09121234567") << false;
    QTest::newRow("a spaced telephone number") << QStringLiteral("تماس: 021 1234 5678") << false;
    QTest::newRow("an international number") << QStringLiteral("+98 912 123 4567") << false;
    QTest::newRow("a version") << QStringLiteral("1.4.3") << false;
    QTest::newRow("a version with its build") << QStringLiteral("1.4.3+24") << false;
    QTest::newRow("a code with letters") << QStringLiteral("HTTP503") << false;
    QTest::newRow("no number") << QStringLiteral("پرونده") << false;
}

void TestLookChecks::latinNumbers() {
    QFETCH(QString, text);
    QFETCH(bool, latin);
    QCOMPARE(hasLatinNumber(text), latin);
}

KELVORA_WIDGET_TEST_MAIN(TestLookChecks)
#include "tst_look_checks.moc"
