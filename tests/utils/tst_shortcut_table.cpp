/*
 * Checks the shortcut table as data, with no window. Each test builds its rows from a list of
 * section labels and then either walks the rows or looks one up. Together they hold that a key
 * sequence leads to a single row, that sections take Ctrl and a digit in order, and that a lookup
 * depends on key code and modifiers alone. The last test covers how a sequence is written out as
 * text next to Persian words.
 */
#include "utils/shortcut_table.h"

#include <QSet>
#include <QtTest>

using namespace kelvora;

class TestShortcutTable : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void oneSectionRowPerSection_data();
    void oneSectionRowPerSection();
    void everyKeyBelongsToOneRow();
    void matchesByKeyCodeAndModifiersOnly_data();
    void matchesByKeyCodeAndModifiersOnly();
    void keyTextStaysLeftToRightInsidePersian();
};

void TestShortcutTable::oneSectionRowPerSection_data() {
    QTest::addColumn<int>("sections");
    QTest::newRow("four") << 4;
    QTest::newRow("five") << 5;
    QTest::newRow("none") << 0;
}

void TestShortcutTable::oneSectionRowPerSection() {
    QFETCH(int, sections);
    QStringList labels;
    for (int index = 0; index < sections; ++index)
        labels.append(QStringLiteral("بخش %1").arg(index));
    const QList<ShortcutRow> rows = ShortcutTable::rows(labels);
    // Serves both as the number of section rows met so far and as the index the next one must
    // carry, so a gap, a repeat or a wrong order fails at once.
    int found = 0;
    for (const ShortcutRow &row : rows) {
        if (row.action != ShortcutAction::showSection)
            continue;
        QCOMPARE(row.section, found);
        // The digit key codes are consecutive, so adding the index walks along them: section 0
        // gets Ctrl+1 and section 4 gets Ctrl+5.
        QCOMPARE(row.keys.value(0), QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + found)));
        QVERIFY(row.label.contains(labels.at(found)));
        ++found;
    }
    // Without this count a table that left out some section rows, or all of them, would still pass
    // the loop.
    QCOMPARE(found, sections);
}

void TestShortcutTable::everyKeyBelongsToOneRow() {
    const QList<ShortcutRow> rows =
        ShortcutTable::rows({QStringLiteral("الف"), QStringLiteral("ب")});
    QSet<QKeySequence> seen;
    // Holds each action but showSection, which repeats once per section. The closing count
    // compares the set's size with the number of openPalette, so the order of the enum matters: an
    // action added after openPalette upsets that equality.
    QSet<int> actions;
    for (const ShortcutRow &row : rows) {
        QVERIFY2(!row.keys.isEmpty(), qPrintable(row.label));
        QVERIFY(!row.label.isEmpty());
        if (row.action != ShortcutAction::showSection) {
            QVERIFY2(!actions.contains(int(row.action)), qPrintable(row.label));
            actions.insert(int(row.action));
        }
        for (const QKeySequence &sequence : row.keys) {
            QVERIFY2(!seen.contains(sequence), qPrintable(sequence.toString()));
            seen.insert(sequence);
        }
    }
    // Every action of the table has its row.
    QCOMPARE(actions.size(), int(ShortcutAction::openPalette));
}

void TestShortcutTable::matchesByKeyCodeAndModifiersOnly_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("expected"); // action, or -1 for no row

    const int ctrl = int(Qt::ControlModifier);
    const int ctrlShift = int(Qt::ControlModifier | Qt::ShiftModifier);
    QTest::newRow("Ctrl+F") << int(Qt::Key_F) << ctrl << int(ShortcutAction::findInList);
    QTest::newRow("Ctrl+Shift+Q") << int(Qt::Key_Q) << ctrlShift
                                  << int(ShortcutAction::askQuestion);
    QTest::newRow("Ctrl+Shift+N is the note, not a new case")
        << int(Qt::Key_N) << ctrlShift << int(ShortcutAction::addNote);
    QTest::newRow("Ctrl+N") << int(Qt::Key_N) << ctrl << int(ShortcutAction::newCase);
    // Qt reports the keypad key as Key_Enter with KeypadModifier set. That modifier must not spoil
    // the match, while an extra Alt must, as the Ctrl+Alt+F row shows.
    QTest::newRow("keypad Enter with Ctrl")
        << int(Qt::Key_Enter) << int(Qt::ControlModifier | Qt::KeypadModifier)
        << int(ShortcutAction::submit);
    QTest::newRow("Ctrl+Return") << int(Qt::Key_Return) << ctrl << int(ShortcutAction::submit);
    QTest::newRow("Return alone") << int(Qt::Key_Return) << 0 << -1;
    QTest::newRow("F without Ctrl") << int(Qt::Key_F) << 0 << -1;
    QTest::newRow("Ctrl+Alt+F") << int(Qt::Key_F) << int(Qt::ControlModifier | Qt::AltModifier)
                                << -1;
    QTest::newRow("F1") << int(Qt::Key_F1) << 0 << int(ShortcutAction::showHelp);
    QTest::newRow("Ctrl+/") << int(Qt::Key_Slash) << ctrl << int(ShortcutAction::showHelp);
    QTest::newRow("Alt+Left") << int(Qt::Key_Left) << int(Qt::AltModifier)
                              << int(ShortcutAction::back);
}

void TestShortcutTable::matchesByKeyCodeAndModifiersOnly() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, expected);
    const QList<ShortcutRow> rows = ShortcutTable::rows({QStringLiteral("الف")});
    const ShortcutRow *row = ShortcutTable::find(rows, key, Qt::KeyboardModifiers(modifiers));
    // A null row means no match and becomes -1, the value the data rows use for it.
    QCOMPARE(row ? int(row->action) : -1, expected);
}

void TestShortcutTable::keyTextStaysLeftToRightInsidePersian() {
    const QKeySequence ask(Qt::CTRL | Qt::SHIFT | Qt::Key_Q);
    QCOMPARE(ShortcutTable::plainKeyText(ask), QStringLiteral("Ctrl+Shift+Q"));
    const QString isolated = ShortcutTable::keyText(ask);
    // U+2066 opens a left-to-right isolate and U+2069 closes it, so the key names keep their order
    // within right-to-left text.
    QCOMPARE(isolated.front(), QChar(0x2066));
    QCOMPARE(isolated.back(), QChar(0x2069));
    // Qt's own portable text for these keys is "Return" and "Esc", so plainKeyText has to replace
    // both names.
    QCOMPARE(ShortcutTable::plainKeyText(QKeySequence(Qt::CTRL | Qt::Key_Return)),
             QStringLiteral("Ctrl+Enter"));
    QCOMPARE(ShortcutTable::plainKeyText(QKeySequence(Qt::Key_Escape)), QStringLiteral("Escape"));
}

QTEST_MAIN(TestShortcutTable)
#include "tst_shortcut_table.moc"
