/*
 * Pins the label and colour of case statuses and the label, icon, colour and icon style of entry
 * types, one table row at a time. Status text is matched loosely, and what is not recognised falls
 * back to one unknown label and colour. Entry types are looked up by number, with a default for
 * numbers outside the catalogue. Two further tests check that the full list and the note list
 * agree with that lookup.
 */
#include "utils/case_entry_type_catalog.h"
#include "utils/case_status_utils.h"

#include <QtTest>

using namespace kelvora;

using Style = CaseEntryTypeInfo::IconStyle;

class TestCaseVocabulary : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void statuses_data();
    void statuses();
    void entryTypes_data();
    void entryTypes();
    void catalogueOrder();
    void noteTypes();
};

void TestCaseVocabulary::statuses_data() {
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QColor>("color");
    const QString inProgress = QStringLiteral("در حال انجام");
    const QString unknown = QStringLiteral("نامشخص");
    const QColor blue(0x21, 0x96, 0xF3);
    const QColor green(0x4C, 0xAF, 0x50);
    const QColor grey(0x9E, 0x9E, 0x9E);
    const QColor deepPurpleAccent(0x7C, 0x4D, 0xFF);

    QTest::newRow("New") << "New" << QStringLiteral("جدید") << blue;
    QTest::newRow("new in capitals") << "NEW" << QStringLiteral("جدید") << blue;
    QTest::newRow("InProgress") << "InProgress" << inProgress << green;
    // Between the two words a single blank, hyphen, underscore or nothing is accepted, and outer
    // blanks and tabs are dropped.
    QTest::newRow("in progress") << "in progress" << inProgress << green;
    QTest::newRow("in-progress with blanks") << "  in-progress \t" << inProgress << green;
    QTest::newRow("IN_PROGRESS") << "IN_PROGRESS" << inProgress << green;
    QTest::newRow("Closed") << "Closed" << QStringLiteral("مختومه") << grey;
    QTest::newRow("CLOSED") << "CLOSED" << QStringLiteral("مختومه") << grey;
    // An empty status is "unknown" in both label and colour (the accent, not grey).
    QTest::newRow("empty") << "" << unknown << deepPurpleAccent;
    QTest::newRow("blanks only") << "   " << unknown << deepPurpleAccent;
    QTest::newRow("archived") << "archived" << unknown << deepPurpleAccent;
    // Only outer blanks are dropped: two inside are not folded into one. The next row shows that a
    // word has to match whole.
    QTest::newRow("two blanks inside") << "in  progress" << unknown << deepPurpleAccent;
    QTest::newRow("partial word") << "close" << unknown << deepPurpleAccent;
}

void TestCaseVocabulary::statuses() {
    QFETCH(QString, status);
    QFETCH(QString, label);
    QFETCH(QColor, color);
    QCOMPARE(CaseStatusUtils::displayName(status), label);
    QCOMPARE(CaseStatusUtils::colorFor(status), color);
}

void TestCaseVocabulary::entryTypes_data() {
    QTest::addColumn<qint64>("id");
    QTest::addColumn<int>("expectedId");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QColor>("color");
    QTest::addColumn<bool>("round");
    const auto row = [](const char *name, qint64 id, int expectedId, const char *label,
                        const char *icon, QRgb color, bool round = false) {
        // QColor(QRgb) ignores the top byte and makes the colour opaque, so 0x009688 needs no
        // alpha and equals a colour built from its three channels.
        QTest::newRow(name) << id << expectedId << QString::fromUtf8(label)
                            << QString::fromUtf8(icon) << QColor(color) << round;
    };
    row("1 question", 1, 1, "پرسش", "help_outline", 0x009688);
    row("2 answer", 2, 2, "پاسخ", "auto_awesome", 0x673AB7);
    row("3 note", 3, 3, "یادداشت", "sticky_note_2", 0x3F51B5);
    row("4 court session", 4, 4, "شرح جلسه دادگاه", "gavel", 0xFF5722);
    row("5 client said", 5, 5, "صحبت موکل", "record_voice_over", 0x4CAF50);
    row("6 notice", 6, 6, "ابلاغیه", "mark_email_read", 0x2196F3);
    row("7 ruling", 7, 7, "رأی یا قرار", "balance", 0x9C27B0);
    row("8 brief", 8, 8, "لایحه", "description", 0x795548);
    row("9 action taken", 9, 9, "اقدام انجام‌شده", "check_circle_outline", 0x8BC34A);
    // Shares its icon name with type 5; the round style and the colour tell the two apart.
    row("10 witness", 10, 10, "اظهارات شاهد", "record_voice_over", 0x00BCD4, true);
    row("11 correspondence", 11, 11, "مکاتبه با طرف مقابل", "forum", 0xFFC107);
    row("12 file contents", 12, 12, "محتویات فایل", "text_snippet", 0x607D8B);
    // Any other id is the default type: same label as a note, its own icon and grey.
    row("0 default", 0, 0, "یادداشت", "event_note", 0x9E9E9E);
    row("99 default", 99, 0, "یادداشت", "event_note", 0x9E9E9E);
    row("negative default", -3, 0, "یادداشت", "event_note", 0x9E9E9E);
    // The value is 4294967299, whose low 32 bits are 3. Cut down to an int it would find the note
    // type, so getting the default shows that the whole 64-bit id counts.
    row("beyond int default", qint64(1) << 32 | 3, 0, "یادداشت", "event_note", 0x9E9E9E);
}

void TestCaseVocabulary::entryTypes() {
    QFETCH(qint64, id);
    QFETCH(int, expectedId);
    QFETCH(QString, label);
    QFETCH(QString, icon);
    QFETCH(QColor, color);
    QFETCH(bool, round);
    const CaseEntryTypeInfo &type = CaseEntryTypeCatalog::byId(id);
    QCOMPARE(type.id, expectedId);
    QCOMPARE(type.label, label);
    QCOMPARE(type.icon, icon);
    QCOMPARE(type.color, color);
    QCOMPARE(type.iconStyle, round ? Style::round : Style::filled);
}

void TestCaseVocabulary::catalogueOrder() {
    const QList<CaseEntryTypeInfo> &types = CaseEntryTypeCatalog::types();
    QCOMPARE(types.size(), 12);
    for (int i = 0; i < types.size(); ++i)
        QCOMPARE(types.at(i).id, i + 1);
    // The default is reached only through the lookup, as the list above holds ids 1 to 12. Types 0
    // and 3 share a label, so equality has to look at more than that.
    QVERIFY(CaseEntryTypeCatalog::byId(0) == CaseEntryTypeCatalog::defaultType());
    QVERIFY(!(CaseEntryTypeCatalog::byId(0) == CaseEntryTypeCatalog::byId(3)));
}

void TestCaseVocabulary::noteTypes() {
    QList<int> ids;
    for (const CaseEntryTypeInfo &type : CaseEntryTypeCatalog::noteTypes()) {
        ids.append(type.id);
        QCOMPARE(type, CaseEntryTypeCatalog::byId(type.id));
    }
    // Questions (1), answers (2) and file contents (12) are left out. The outer brackets keep the
    // commas of the list from splitting the macro's arguments.
    QCOMPARE(ids, (QList<int>{3, 4, 5, 6, 7, 8, 9, 10, 11}));
}

QTEST_GUILESS_MAIN(TestCaseVocabulary)
#include "tst_case_vocabulary.moc"
