#include "configs/theme.h"
#include "configs/theme_configs.h"
#include "screens/projects/painters/dashed_line_painter.h"
#include "screens/projects/widgets/timeline_card_layout.h"
#include "screens/projects/widgets/timeline_item_card.h"
#include "screens/projects/widgets/timeline_list_view.h"
#include "support/fake_clipboard.h"
#include "support/program_look.h"
#include "utils/case_timeline.h"
#include "widgets/general/toast_host.h"

#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWindow>
#include <QtTest>

#include <algorithm>
#include <vector>

using namespace kelvora;

namespace {

using Target = TimelineCardLayout::Target;

TimelineItem noteRow(const QString &content, int type = 3, QString typeName = {}) {
    CaseEntryModel entry;
    entry.id = 11;
    entry.caseId = 7;
    entry.entryTypeId = type;
    entry.content = content;
    entry.createdAt = QDateTime(QDate(2024, 5, 1), QTime(9, 5));
    TimelineItem row = CaseTimeline::fromEntry(entry);
    row.note->entryTypeName = std::move(typeName);
    return row;
}

TimelineItem questionRow(const QString &text, int type = 1) {
    CaseEntryModel entry;
    entry.id = 12;
    entry.caseId = 7;
    entry.entryTypeId = type;
    entry.content = text;
    entry.createdAt = QDateTime(QDate(2024, 5, 2), QTime(9, 5));
    return CaseTimeline::fromEntry(entry);
}

TimelineCardLayout layoutOf(const TimelineItem &item, bool isLast = false, bool marker = true,
                            bool fullText = false, bool edit = false, int width = 420) {
    TimelineCardLayout::Options options;
    options.isLast = isLast;
    options.showTimelineMarker = marker;
    options.showFullText = fullText;
    options.hasEditHandler = edit;
    return TimelineCardLayout(item, width, options);
}

// Pixels of two same-sized images that differ by more than `tolerance` in a colour channel:
// a card painted into an image and then copied may round its soft edges a step apart from one
// painted straight onto the panel.
int differingPixels(const QImage &a, const QImage &b, int tolerance = 3) {
    if (a.size() != b.size())
        return -1;
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QColor p(a.pixel(x, y)), q(b.pixel(x, y));
            if (std::abs(p.red() - q.red()) > tolerance ||
                std::abs(p.green() - q.green()) > tolerance ||
                std::abs(p.blue() - q.blue()) > tolerance)
                ++count;
        }
    return count;
}

} // namespace

class TestTimelineCard : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void previewCut_data();
    void previewCut();
    void lineLimitFollowsTextScaling();
    void longShortNoteShowsFullTextButton();
    void questionRowsNeverOfferFullText();
    void headers();
    void connectorOnAllButLastRow();
    void rightToLeftPutsDateAtStart();
    void latestEventCardKeepsCopyAndEdit();
    void copyTrimsAndRefusesEmptyText();
    void dashedLine();
    void cardFrameIsWholeAtAnyHeight_data();
    void cardFrameIsWholeAtAnyHeight();
    void listPaintsOnlyVisibleRows();
    void listScrollsToTheSamePictureAsAFreshPaint_data();
    void listScrollsToTheSamePictureAsAFreshPaint();
};

void TestTimelineCard::initTestCase() {
    CurrentTheme::instance().set(ThemeConfigs::getLightThemeData());
}

void TestTimelineCard::cleanup() {
    TimelineCardLayout::setTextScaleFactor(1.0);
}

void TestTimelineCard::previewCut_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("cut");
    QTest::addColumn<QString>("shown");
    const QString a170(170, QLatin1Char('a'));
    QTest::newRow("170 kept") << a170 << false << a170;
    QTest::newRow("171 cut") << a170 + "b" << true << a170 + "…";
    QTest::newRow("surrounding blanks do not count") << "  " + a170 + "\n " << false << a170;
    // Blanks before the cut go before the ellipsis is added.
    QTest::newRow("trailing blanks at the cut")
        << QString(168, 'a') + "   tail" << true << QString(168, 'a') + "…";
}

void TestTimelineCard::previewCut() {
    QFETCH(QString, text);
    QFETCH(bool, cut);
    QFETCH(QString, shown);
    bool wasCut = !cut;
    QCOMPARE(TimelineCardLayout::cutPreview(text, &wasCut), shown);
    QCOMPARE(wasCut, cut);
}

void TestTimelineCard::lineLimitFollowsTextScaling() {
    QCOMPARE(TimelineCardLayout::previewMaxLines(), 4);
    TimelineCardLayout::setTextScaleFactor(2.0);
    QCOMPARE(TimelineCardLayout::previewMaxLines(), 2);
    TimelineCardLayout::setTextScaleFactor(5.0);
    QCOMPARE(TimelineCardLayout::previewMaxLines(), 1);
    TimelineCardLayout::setTextScaleFactor(0.5);
    QCOMPARE(TimelineCardLayout::previewMaxLines(), 4);
}

void TestTimelineCard::longShortNoteShowsFullTextButton() {
    // Short and within four lines: no button.
    const TimelineCardLayout shortNote = layoutOf(noteRow(QStringLiteral("یک یادداشت کوتاه")));
    QVERIFY(!shortNote.hasTarget(Target::fullText));
    QCOMPARE(shortNote.previewLineCount(), 1);

    // 171 characters always offer it, the preview ending in the ellipsis.
    const TimelineCardLayout cut = layoutOf(noteRow(QString(171, QChar(0x0628))));
    QVERIFY(cut.hasTarget(Target::fullText));
    QVERIFY(cut.previewText().endsWith(QStringLiteral("…")));

    // Under 170 characters but six short lines: the layout exceeds four lines.
    const QString lines = QStringLiteral("الف\nب\nپ\nت\nث\nج");
    const TimelineCardLayout tall = layoutOf(noteRow(lines));
    QVERIFY(tall.previewExceeded());
    QCOMPARE(tall.previewLineCount(), 4);
    QVERIFY(tall.hasTarget(Target::fullText));

    // Doubled text scaling allows two lines only.
    TimelineCardLayout::setTextScaleFactor(2.0);
    const TimelineCardLayout scaled = layoutOf(noteRow(QStringLiteral("الف\nب\nپ")));
    QCOMPARE(scaled.previewLineCount(), 2);
    QVERIFY(scaled.hasTarget(Target::fullText));

    // The full-text form shows everything and offers no button.
    TimelineCardLayout::setTextScaleFactor(1.0);
    const TimelineCardLayout full =
        layoutOf(noteRow(lines + QString(200, 'x')), false, false, true);
    QVERIFY(!full.hasTarget(Target::fullText));
    QVERIFY(full.previewLineCount() > 4);
    QVERIFY(!full.previewText().endsWith(QStringLiteral("…")));
}

void TestTimelineCard::questionRowsNeverOfferFullText() {
    const TimelineCardLayout question = layoutOf(questionRow(QString(400, QChar(0x0633))));
    QVERIFY(!question.hasTarget(Target::fullText));
    QVERIFY(question.previewText().endsWith(QStringLiteral("…")));
    QVERIFY(question.hasTarget(Target::answer));
    QVERIFY(question.hasTarget(Target::copy));
    QVERIFY(!question.hasTarget(Target::edit)); // edit is for notes only, handler or not
    QVERIFY(!layoutOf(questionRow(QStringLiteral("؟"), 1), false, true, false, true)
                 .hasTarget(Target::edit));
}

void TestTimelineCard::headers() {
    struct Case {
        TimelineItem item;
        QString title;
        QRgb color;
        QString copyMessage;
    };
    const QList<Case> cases{
        {noteRow(QStringLiteral("x"), 4, QString()), QStringLiteral("شرح جلسه دادگاه"), 0xFFFF5722,
         QStringLiteral("متن یادداشت کپی شد")},
        {noteRow(QStringLiteral("x"), 3, QStringLiteral("نام دیگر")), QStringLiteral("نام دیگر"),
         0xFF3F51B5, QStringLiteral("متن یادداشت کپی شد")},
        {questionRow(QStringLiteral("x"), 8), QStringLiteral("درخواست لایحه"), 0xFF5D4037,
         QStringLiteral("متن درخواست لایحه کپی شد")},
        {questionRow(QStringLiteral("x"), 1), QStringLiteral("پرسش از کلورا"), 0xFF009688,
         QStringLiteral("متن پرسش کپی شد")},
        {CaseTimeline::creationRow(7, QStringLiteral("t"), QDateTime::currentDateTime()),
         QStringLiteral("رویداد پرونده"), 0xFFBDBDBD, QString()},
    };
    for (const Case &c : cases) {
        const TimelineCardLayout layout = layoutOf(c.item);
        QCOMPARE(layout.headerTitle(), c.title);
        QCOMPARE(layout.cardColor().rgba(), c.color);
        QCOMPARE(layout.copyMessage(), c.copyMessage);
        QCOMPARE(layout.hasTarget(Target::copy), !c.copyMessage.isEmpty());
    }
    // An empty description is an empty body, not a failure.
    TimelineItem system = CaseTimeline::creationRow(7, {}, QDateTime::currentDateTime());
    system.description = QString();
    QVERIFY(layoutOf(system).height() > 0);
}

void TestTimelineCard::connectorOnAllButLastRow() {
    // Paint each form and look at the marker column well below the marker icon.
    const auto dashedPixels = [](bool isLast) {
        const TimelineCardLayout layout = layoutOf(noteRow(QStringLiteral("متن")), isLast);
        QImage image(layout.width(), layout.height(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        layout.paint(painter);
        painter.end();
        const int x = layout.width() - TimelineCardLayout::markerColumn / 2; // right to left
        int coloured = 0;
        for (int y = 40; y < layout.height(); ++y)
            coloured += image.pixel(x, y) != qRgb(255, 255, 255);
        return coloured;
    };
    QVERIFY(dashedPixels(false) > 10);
    QCOMPARE(dashedPixels(true), 0);
    // The last row keeps 20 below its card; the others 25.
    const TimelineCardLayout last = layoutOf(noteRow(QStringLiteral("متن")), true);
    const TimelineCardLayout other = layoutOf(noteRow(QStringLiteral("متن")), false);
    QCOMPARE(last.height() - qCeil(last.cardRect().bottom()), 20);
    QCOMPARE(other.height() - qCeil(other.cardRect().bottom()), 25);
}

void TestTimelineCard::rightToLeftPutsDateAtStart() {
    // The date line sits beside the marker, which is on the right in right to left, and reads
    // date then time from the right ("۱۴۰۱/۰۲/۱۱ ۰۹:۰۵": the longer date run on the right) whatever
    // direction the painter it is drawn with has: digits, slashes and colons carry no direction
    // of their own, and the row images are painted outside any widget.
    const TimelineCardLayout layout = layoutOf(noteRow(QStringLiteral("متن")));
    for (const Qt::LayoutDirection painterDirection : {Qt::RightToLeft, Qt::LeftToRight}) {
        QImage image(layout.width(), layout.height(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setLayoutDirection(painterDirection);
        layout.paint(painter);
        painter.end();
        const int dateTop = 6;
        const int dateBottom = int(layout.cardRect().top()) - 4;
        std::vector<bool> inked(size_t(layout.width()), false);
        for (int y = dateTop; y < dateBottom; ++y)
            for (int x = 0; x < layout.width() - TimelineCardLayout::markerColumn; ++x)
                if (qGray(image.pixel(x, y)) < 160)
                    inked[size_t(x)] = true;
        // Runs of inked columns separated by the widest gap: the blank between date and time.
        const auto first = std::find(inked.begin(), inked.end(), true) - inked.begin();
        const auto last = inked.rend() - std::find(inked.rbegin(), inked.rend(), true) - 1;
        QVERIFY2(last > first, "the date was painted");
        QVERIFY(first > layout.width() / 2);
        int gapStart = 0, gapLength = 0;
        for (auto x = first; x <= last;) {
            auto end = x;
            while (end <= last && !inked[size_t(end)])
                ++end;
            if (end - x > gapLength) {
                gapLength = int(end - x);
                gapStart = int(x);
            }
            x = end + 1;
        }
        const int leftRun = gapStart - int(first);
        const int rightRun = int(last) - (gapStart + gapLength) + 1;
        QVERIFY2(rightRun > leftRun,
                 qPrintable(QStringLiteral("painter direction %1: left run %2 px, "
                                           "right run %3 px")
                                .arg(int(painterDirection))
                                .arg(leftRun)
                                .arg(rightRun)));
    }
}

void TestTimelineCard::latestEventCardKeepsCopyAndEdit() {
    QWidget window;
    window.setLayoutDirection(Qt::RightToLeft);
    window.resize(500, 400);
    NoteModel edited;
    TimelineItemCard card(
        noteRow(QString(300, QChar(0x0645))), false, false, true,
        [&edited](const NoteModel &note) { edited = note; }, &window);
    card.resize(460, card.heightForWidth(460));
    window.show();
    const TimelineCardLayout &layout = card.cardLayout();
    QCOMPARE(layout.cardRect().left(), 0.0); // no marker column
    QVERIFY(layout.hasTarget(Target::copy));
    QVERIFY(layout.hasTarget(Target::edit));
    QVERIFY(!layout.hasTarget(Target::fullText));
    // In right to left the edit button sits at the left end, past the copy button.
    QVERIFY(layout.targetRect(Target::edit).right() <= layout.targetRect(Target::copy).left());
    QTest::mouseClick(&card, Qt::LeftButton, {},
                      layout.targetRect(Target::edit).center().toPoint());
    QCOMPARE(edited.id, 11);
}

void TestTimelineCard::copyTrimsAndRefusesEmptyText() {
    auto clipboard = FakeClipboard::install();
    QWidget window;
    window.resize(500, 400);
    TimelineItemCard card(noteRow(QStringLiteral("  متن یادداشت \n")), true, true, false, {},
                          &window);
    card.resize(460, card.heightForWidth(460));
    window.show();
    card.activate(Target::copy);
    QCOMPARE(clipboard->texts, QStringList{QStringLiteral("متن یادداشت")});
    ToastHost *toasts = ToastHost::of(&card);
    QCOMPARE(toasts->currentMessage(), QStringLiteral("متن یادداشت کپی شد"));
    QCOMPARE(toasts->currentKind(), ToastKind::success);
    toasts->hideCurrent();

    TimelineItemCard blank(noteRow(QStringLiteral("   ")), true, true, false, {}, &window);
    blank.resize(460, blank.heightForWidth(460));
    blank.activate(Target::copy);
    QCOMPARE(clipboard->texts.size(), 1); // unchanged
    QCOMPARE(toasts->currentMessage(), QStringLiteral("متنی برای کپی وجود ندارد"));
    QCOMPARE(toasts->currentKind(), ToastKind::error);
    Clipboard::setInstance(nullptr);
}

void TestTimelineCard::dashedLine() {
    QImage image(10, 30, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    DashedLinePainter(Qt::black).paint(painter, QSizeF(10, 30));
    painter.end();
    // Dashes 5 long every 9 down x = 5: pixel rows 0-4, 9-13, 18-22 and 27 on, flat ends.
    QString pattern;
    for (int y = 0; y < 30; ++y)
        pattern += qAlpha(image.pixel(5, y)) > 0 ? QLatin1Char('#') : QLatin1Char('.');
    QCOMPARE(pattern, QStringLiteral("#####....#####....#####....###"));
}

void TestTimelineCard::cardFrameIsWholeAtAnyHeight_data() {
    QTest::addColumn<int>("repeats");
    QTest::addColumn<Qt::LayoutDirection>("direction");
    QTest::newRow("short, left to right") << 1 << Qt::LeftToRight;
    QTest::newRow("long, left to right") << 30 << Qt::LeftToRight;
    QTest::newRow("long, right to left") << 30 << Qt::RightToLeft;
}

void TestTimelineCard::cardFrameIsWholeAtAnyHeight() {
    QFETCH(int, repeats);
    QFETCH(Qt::LayoutDirection, direction);
    TimelineCardLayout::Options options;
    options.showFullText = true;
    options.direction = direction;
    const TimelineItem row = noteRow(QStringLiteral("متن یادداشت ").repeated(repeats));
    const TimelineCardLayout layout(row, 420, options);
    QImage image(layout.width(), layout.height(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    layout.paint(painter);
    painter.end();
    // Mirrored in right to left: the stripe sits at the start edge.
    QRect card = layout.cardRect().toRect();
    if (direction == Qt::RightToLeft)
        card.moveLeft(layout.width() - 1 - card.right());
    const int stripeX = direction == Qt::RightToLeft ? card.right() - 1 : card.left() + 1;
    const int borderX = direction == Qt::RightToLeft ? card.left() : card.right();
    const QRgb border = image.pixel(borderX, card.center().y());
    QVERIFY(qAlpha(border) > 0);
    // Along the whole straight part of the sides: the stripe in the card colour, and the same
    // border pixel on the other side once the shadow's rounded top is passed.
    const int radius = int(TimelineCardLayout::cardRadius);
    for (int y = card.top() + radius; y <= card.bottom() - radius; ++y) {
        QCOMPARE(QColor(image.pixel(stripeX, y)), layout.cardColor());
        if (y >= card.top() + radius + 8 && y < card.bottom() - radius)
            QCOMPARE(image.pixel(borderX, y), border);
    }
    // The soft shadow ends a few pixels under the card.
    QVERIFY(qAlpha(image.pixel(card.center().x(), card.bottom() + 3)) > 0);
    QCOMPARE(qAlpha(image.pixel(card.center().x(), card.bottom() + 15)), 0);
}

void TestTimelineCard::listPaintsOnlyVisibleRows() {
    QList<TimelineItem> rows;
    for (int i = 0; i < 1000; ++i) {
        TimelineItem row = noteRow(QStringLiteral("یادداشت شماره %1").arg(i));
        row.id = 2000 - i;
        rows << row;
    }
    TimelineListView list;
    list.resize(600, 700);
    list.setRows(rows);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QVERIFY(list.contentHeight() > 1000 * 100);
    // Rows stack without gaps, and the last row ends where the content does.
    for (int i = 1; i < 1000; ++i)
        QCOMPARE(list.rowRect(i).top(), list.rowRect(i - 1).bottom() + 1);
    QCOMPARE(list.rowRect(999).bottom() + 1, list.contentHeight());
    QVERIFY(list.rowLayout(999).options().isLast);
    QVERIFY(!list.rowLayout(998).options().isLast);
}

void TestTimelineCard::listScrollsToTheSamePictureAsAFreshPaint_data() {
    QTest::addColumn<Qt::LayoutDirection>("direction");
    QTest::newRow("right to left") << Qt::RightToLeft;
    QTest::newRow("left to right") << Qt::LeftToRight;
}

void TestTimelineCard::listScrollsToTheSamePictureAsAFreshPaint() {
    QFETCH(Qt::LayoutDirection, direction);
    // Rows of several kinds and lengths on a coloured panel.
    QList<TimelineItem> rows;
    for (int i = 0; i < 300; ++i) {
        const QString text = QStringLiteral("متن رخداد شماره %1 ").arg(i).repeated(1 + i % 9);
        TimelineItem row = i % 3 == 1 ? questionRow(text) : noteRow(text, 3 + i % 4);
        row.id = 1000 - i;
        rows << row;
    }
    const QColor panel(0x30, 0x60, 0x90);
    QWidget window;
    window.setLayoutDirection(direction);
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, panel);
    window.setPalette(palette);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(10, 30, 10, 10);
    auto *list = new TimelineListView(&window);
    layout->addWidget(list);
    list->setRows(rows);
    window.resize(640, 720);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // What the window shows after scrolling step by step (moved pixels plus the strips painted
    // as they came into view) is what painting the whole window afresh gives, and the panel
    // shows beside the column.
    QScrollBar *bar = list->verticalScrollBar();
    auto shown = [&] {
        return window.screen()
            ->grabWindow(window.windowHandle()->winId())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    for (int step : {37, 37, 120, 500, 61, -45, -300, 2000, 7}) {
        bar->setValue(bar->value() + step);
        QApplication::processEvents();
        QApplication::processEvents();
        const QImage fresh = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(differingPixels(shown(), fresh), 0);
        const QPoint gap =
            list->viewport()->mapTo(&window, QPoint(3, list->viewport()->height() / 2));
        QCOMPARE(QColor(fresh.pixel(gap)), panel);
    }

    // A visible card looks as when its layout is painted straight onto the panel.
    const int top = bar->value();
    int row = 0;
    while (list->rowRect(row).top() < top + 40)
        ++row;
    const QRect rect = list->rowRect(row).translated(0, -top);
    QVERIFY(rect.bottom() < list->viewport()->height());
    QImage direct(rect.size(), QImage::Format_RGB32);
    direct.fill(panel);
    QPainter painter(&direct);
    list->rowLayout(row).paint(painter);
    painter.end();
    const QImage painted =
        window.grab(QRect(list->viewport()->mapTo(&window, rect.topLeft()), rect.size()))
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    QCOMPARE(differingPixels(painted, direct), 0);

    // While idle, the rows of the next screen are painted before they come into view.
    int below = row;
    while (list->rowRect(below).top() < top + list->viewport()->height())
        ++below;
    QTRY_VERIFY(list->hasRowImage(below) && list->hasRowImage(below + 1));
}

KELVORA_WIDGET_TEST_MAIN(TestTimelineCard)
#include "tst_timeline_card.moc"
