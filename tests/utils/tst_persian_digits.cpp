/*
 * Checks how numbers are turned into Persian digits for display, and how the law picker labels an
 * article from its number. The label test also normalises the label and a typed search in ASCII
 * digits, because changing the digits on screen must not stop the search from matching.
 */
#include "models/library_text_utils.h"
#include "screens/laws/law_library_picker.h"
#include "utils/persian_digits.h"

#include <QtTest>

using namespace kelvora;

// Numbers as the interface shows them, and the labels built from numbers the server sends.
class TestPersianDigits : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void digits_data();
    void digits();
    void articleLabels_data();
    void articleLabels();
};

void TestPersianDigits::digits_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("ASCII") << QStringLiteral("0123456789") << QStringLiteral("۰۱۲۳۴۵۶۷۸۹");
    // JalaliDateUtils::toPersianDigits() leaves these digits alone; PersianDigits::of() must
    // convert them too, so the two cannot be swapped.
    QTest::newRow("Arabic-Indic") << QStringLiteral("٠١٢٣٤٥٦٧٨٩") << QStringLiteral("۰۱۲۳۴۵۶۷۸۹");
    QTest::newRow("already Persian") << QStringLiteral("۱۴۰۵") << QStringLiteral("۱۴۰۵");
    QTest::newRow("within words and signs")
        << QStringLiteral("تبصره 2 ماده 10-1") << QStringLiteral("تبصره ۲ ماده ۱۰-۱");
    QTest::newRow("no digits") << QStringLiteral("ماده واحده") << QStringLiteral("ماده واحده");
    // The input is what number() returns, so this row covers number() and of() together. The sign
    // stays in front and no thousands separator is expected.
    QTest::newRow("a negative figure") << PersianDigits::number(-1205) << QStringLiteral("-۱۲۰۵");
}

void TestPersianDigits::digits() {
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(PersianDigits::of(text), shown);
}

void TestPersianDigits::articleLabels_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("typed"); // a search the label must still match
    // A bare number gets the word for "article" in front of it; the next row already carries that
    // word and must not get it twice.
    QTest::newRow("bare number") << QStringLiteral("4") << QStringLiteral("ماده ۴")
                                 << QStringLiteral("ماده 4");
    QTest::newRow("with the word")
        << QStringLiteral("ماده 12 مکرر") << QStringLiteral("ماده ۱۲ مکرر")
        << QStringLiteral("ماده 12 مکرر");
}

void TestPersianDigits::articleLabels() {
    QFETCH(QString, number);
    QFETCH(QString, label);
    QFETCH(QString, typed);
    LibraryArticle article;
    article.number = number;
    const QString shown = libraryArticlePickerRow(article).label;
    QCOMPARE(shown, label);
    // Searching finds it by the number typed in ASCII digits.
    QCOMPARE(normalizeLawSearch(shown), normalizeLawSearch(typed));
}

QTEST_MAIN(TestPersianDigits)
#include "tst_persian_digits.moc"
