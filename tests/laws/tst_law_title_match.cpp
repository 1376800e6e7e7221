/*
 * Checks the matching of written law titles and article numbers against small fixed lists, with no
 * window or server. Each _data function lists what is written and the position expected, -1
 * standing for no single answer, and the function of the same name runs once per row. The
 * positions refer to the lists built here, so adding or moving an entry shifts the expectations.
 */
#include "models/law_title_match.h"

#include <QtTest>

using namespace kelvora;

// Finding a law named in running text or typed in a search, and an article by its number.
class TestLawTitleMatch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void titles_data();
    void titles();
    void articleNumbers_data();
    void articleNumbers();
};

namespace {

// The choice of titles carries the hard cases: positions 2 and 3 begin alike, and 6 and 7 differ
// only in the bracketed note. Ids are the position plus 1, while the tests compare positions.
QList<LibraryLaw> laws() {
    const QStringList titles = {
        QStringLiteral("قانون مدنی"),
        QStringLiteral("قانون آیین دادرسی مدنی"),
        QStringLiteral("قانون نمونه قراردادها و تعهدات (متن آزمایشی)"),
        QStringLiteral("قانون نمونه اجاره و املاک (متن آزمایشی)"),
        QStringLiteral("قانون کار"),
        QStringLiteral("قانون تجارت"),
        QStringLiteral("قانون مجازات اسلامی"),
        QStringLiteral("قانون مجازات اسلامی (تعزیرات)"),
    };
    QList<LibraryLaw> out;
    for (qsizetype i = 0; i < titles.size(); ++i)
        out.append({i + 1, titles[i], std::nullopt, std::nullopt});
    return out;
}

} // namespace

void TestLawTitleMatch::titles_data() {
    using Kind = LawTitleMatch::Kind;
    QTest::addColumn<QString>("written");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("index");
    auto row = [](const char *name, const QString &written, Kind kind, int index) {
        QTest::newRow(name) << written << int(kind) << index;
    };
    row("same title", QStringLiteral("قانون مدنی"), Kind::exact, 0);
    row("without the word law", QStringLiteral("مدنی"), Kind::exact, 0);
    row("arabic kaf and yeh", QStringLiteral("قانون كار"), Kind::exact, 4);
    row("arabic yeh", QStringLiteral("قانون مدني"), Kind::exact, 0);
    row("half-space and guillemets", QStringLiteral("«قانون\u200cتجارت»،"), Kind::exact, 5);
    row("without the bracketed note", QStringLiteral("قانون نمونه اجاره و املاک"), Kind::exact, 3);
    // Of the two titles beginning with "قانون نمونه", only position 2 goes on with this word, so
    // the start is enough to decide.
    row("cut title", QStringLiteral("قانون نمونه قراردادها"), Kind::prefix, 2);
    row("cut in a word", QStringLiteral("قانون آیین دادر"), Kind::prefix, 1);
    row("a word inside the title", QStringLiteral("تعهدات"), Kind::containment, 2);
    // Containment works both ways: in the row above the written word lies inside the title, here
    // the title lies inside the written text.
    row("runs on past the title", QStringLiteral("قانون مدنی مصوب ۱۳۰۷"), Kind::containment, 0);
    // Without the word law and the bracketed note, positions 6 and 7 read the same, and neither is
    // preferred.
    row("equal cores are ambiguous", QStringLiteral("مجازات اسلامی"), Kind::ambiguous, -1);
    row("prefix of several", QStringLiteral("قانون نمونه"), Kind::ambiguous, -1);
    row("only the word law", QStringLiteral("قانون"), Kind::none, -1);
    row("one letter", QStringLiteral("م"), Kind::none, -1);
    row("empty", QString(), Kind::none, -1);
    row("unknown law", QStringLiteral("قانون ثبت اسناد"), Kind::none, -1);
    // These letters do occur in "مدنی", but in the middle of a word, which does not count.
    row("not from a word start", QStringLiteral("دنی"), Kind::none, -1);
}

void TestLawTitleMatch::titles() {
    QFETCH(QString, written);
    QFETCH(int, kind);
    QFETCH(int, index);
    const LawTitleMatch match = matchLawTitle(written, laws());
    QCOMPARE(int(match.kind), kind);
    QCOMPARE(match.index, qsizetype(index));
    // A match converts to true only with a position: ambiguous gives false just as none does.
    QCOMPARE(bool(match), index >= 0);
}

void TestLawTitleMatch::articleNumbers_data() {
    QTest::addColumn<QString>("written");
    QTest::addColumn<int>("index");
    QTest::newRow("ascii") << QStringLiteral("10") << 1;
    QTest::newRow("persian digits") << QStringLiteral("۱۰") << 1;
    QTest::newRow("arabic-indic digits") << QStringLiteral("١٠") << 1;
    QTest::newRow("with the word article") << QStringLiteral("ماده ۱۰") << 1;
    QTest::newRow("with kasra") << QStringLiteral("مادهٔ ۱۱") << 2;
    QTest::newRow("mokarrar") << QStringLiteral("۱۲ مکرر") << 3;
    // The list has a twelve only with the suffix "مکرر", and the bare number must not be taken for
    // it.
    QTest::newRow("not the plain twelve") << QStringLiteral("۱۲") << -1;
    QTest::newRow("missing") << QStringLiteral("۹۹") << -1;
    QTest::newRow("empty") << QString() << -1;
}

void TestLawTitleMatch::articleNumbers() {
    QFETCH(QString, written);
    QFETCH(int, index);
    QList<LibraryArticle> articles;
    // The stored numbers vary in form as well: "ماده 11" at position 2 has to be found by its
    // number, whatever word stands before it.
    for (const QString &number : {QStringLiteral("1"), QStringLiteral("10"),
                                  QStringLiteral("ماده 11"), QStringLiteral("12 مکرر")})
        articles.append({articles.size() + 1, 1, QStringLiteral("قانون مدنی"), number});
    QCOMPARE(matchArticleNumber(written, articles), qsizetype(index));
    // The index built once for many look-ups answers the same.
    QCOMPARE(ArticleNumberIndex(articles).find(written), qsizetype(index));
}

QTEST_GUILESS_MAIN(TestLawTitleMatch)
#include "tst_law_title_match.moc"
