// The hour and minute of a session as the case form reads, writes and steps them.
#include "utils/session_time_text.h"

#include <QtTest>

using namespace kelvora;

// Covers three steps of editing a time: reading typed text, stepping the hour or the minutes, and
// telling from a text position which of the two is meant.
class TestSessionTimeText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parse_data();
    void parse();
    void step_data();
    void step();
    void minutePart_data();
    void minutePart();
};

void TestSessionTimeText::parse_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QTime>("time"); // invalid: not a time

    QTest::newRow("as written") << QStringLiteral("۰۹:۳۰") << QTime(9, 30);
    QTest::newRow("ascii, one hour digit") << QStringLiteral("9:30") << QTime(9, 30);
    // The separator here is the Arabic decimal sign, accepted like the colon and the dot.
    QTest::newRow("arabic-indic, momayyez") << QStringLiteral("٠٩٫٣٠") << QTime(9, 30);
    QTest::newRow("dot, blanks around") << QStringLiteral(" 14.05 ") << QTime(14, 5);
    QTest::newRow("hour alone") << QStringLiteral("۹") << QTime(9, 0);
    // Without a separator the last two digits are the minutes, so 930 is 9 and 30, and 1430 below
    // is 14 and 30.
    QTest::newRow("three digits") << QStringLiteral("930") << QTime(9, 30);
    QTest::newRow("four digits") << QStringLiteral("۱۴۳۰") << QTime(14, 30);
    QTest::newRow("midnight") << QStringLiteral("00:00") << QTime(0, 0);
    QTest::newRow("last minute") << QStringLiteral("23:59") << QTime(23, 59);
    QTest::newRow("hour 24") << QStringLiteral("24:00") << QTime();
    QTest::newRow("minute 60") << QStringLiteral("10:60") << QTime();
    // 10:5 could mean 10:05 or 10:50, and it must be refused, not completed.
    QTest::newRow("one minute digit") << QStringLiteral("10:5") << QTime();
    QTest::newRow("five digits") << QStringLiteral("12345") << QTime();
    QTest::newRow("two separators") << QStringLiteral("10:30:00") << QTime();
    QTest::newRow("separator first") << QStringLiteral(":30") << QTime();
    QTest::newRow("letters") << QStringLiteral("ده") << QTime();
    QTest::newRow("empty") << QString() << QTime();
}

void TestSessionTimeText::parse() {
    QFETCH(QString, text);
    QFETCH(QTime, time);
    const std::optional<QTime> parsed = SessionTimeText::parse(text);
    // The invalid QTime in the table stands for an empty result. Midnight is a valid QTime, so
    // 00:00 is not mistaken for one.
    QCOMPARE(parsed.has_value(), time.isValid());
    if (parsed) {
        QCOMPARE(*parsed, time);
        // What format() writes reads back as the same time.
        QCOMPARE(SessionTimeText::parse(SessionTimeText::format(*parsed)), parsed);
    }
}

void TestSessionTimeText::step_data() {
    QTest::addColumn<QTime>("from");
    QTest::addColumn<bool>("minutes");
    QTest::addColumn<bool>("up");
    QTest::addColumn<QTime>("to");

    // Stepping the hour keeps the minutes and wraps within the day: 23:15 goes to 00:15 and back.
    QTest::newRow("hour up") << QTime(9, 30) << false << true << QTime(10, 30);
    QTest::newRow("hour up past midnight") << QTime(23, 15) << false << true << QTime(0, 15);
    QTest::newRow("hour down past midnight") << QTime(0, 15) << false << false << QTime(23, 15);
    // Minutes move to the next multiple of five in the given direction: 32 goes to 35 or 30, while
    // 30 is one already and goes down to 25.
    QTest::newRow("minutes up to a five") << QTime(9, 32) << true << true << QTime(9, 35);
    QTest::newRow("minutes down to a five") << QTime(9, 32) << true << false << QTime(9, 30);
    QTest::newRow("minutes down from a five") << QTime(9, 30) << true << false << QTime(9, 25);
    // Passing the end of the hour carries into it: 9:55 becomes 10:00, and 0:00 steps down to
    // 23:55.
    QTest::newRow("minutes up into the hour") << QTime(9, 55) << true << true << QTime(10, 0);
    QTest::newRow("minutes down past midnight") << QTime(0, 0) << true << false << QTime(23, 55);
}

void TestSessionTimeText::step() {
    QFETCH(QTime, from);
    QFETCH(bool, minutes);
    QFETCH(bool, up);
    QFETCH(QTime, to);
    QCOMPARE(SessionTimeText::step(from, minutes, up), to);
}

void TestSessionTimeText::minutePart_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("minutes");

    QTest::newRow("before the hour") << QStringLiteral("۰۹:۳۰") << 0 << false;
    // Position 2 lies between the hour and the colon and still belongs to the hour; the minutes
    // begin at 3, behind the colon.
    QTest::newRow("after the hour") << QStringLiteral("۰۹:۳۰") << 2 << false;
    QTest::newRow("after the colon") << QStringLiteral("۰۹:۳۰") << 3 << true;
    QTest::newRow("at the end") << QStringLiteral("۰۹:۳۰") << 5 << true;
    // With no colon the border follows from the digit count: in 1430 position 2 is still the hour
    // and 3 is inside the minutes.
    QTest::newRow("four digits, minutes") << QStringLiteral("1430") << 3 << true;
    QTest::newRow("four digits, hour") << QStringLiteral("1430") << 2 << false;
    QTest::newRow("hour alone") << QStringLiteral("9") << 1 << false;
}

void TestSessionTimeText::minutePart() {
    QFETCH(QString, text);
    QFETCH(int, position);
    QFETCH(bool, minutes);
    QCOMPARE(SessionTimeText::inMinutes(text, position), minutes);
}

// Starts the tests with a QCoreApplication and no GUI. The moc include after it is needed because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestSessionTimeText)
#include "tst_session_time_text.moc"
