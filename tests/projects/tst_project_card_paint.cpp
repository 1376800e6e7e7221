// How a case card comes out on screen: its frame (surface, border, shadow) in each theme and
// state at any card height, and the texts a delegate keeps between paints following the list.
#include "configs/theme.h"
#include "configs/theme_configs.h"
#include "models/project_model.h"
#include "screens/projects/widgets/project_card_delegate.h"
#include "screens/projects/widgets/project_list_model.h"
#include "support/program_look.h"
#include "widgets/general/app_fonts.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <QTest>

using namespace kelvora;

namespace {

ProjectModel project(const QString &title, const QString &status = QStringLiteral("New")) {
    ProjectModel item;
    item.id = 1;
    item.title = title;
    item.status = status;
    item.clientName = QStringLiteral("علی رضایی");
    item.courtName = QStringLiteral("دادگاه خانواده");
    return item;
}

const QString shortTitle = QStringLiteral("طلاق توافقی");
const QString longTitle = QStringLiteral(
    "خلع ید از ملک مشاعی و اجرت‌المثل ایام تصرف و مطالبه "
    "خسارت دادرسی و "
    "حق‌الوکاله وکیل");

// The card of `row` painted by `delegate` on white, `margin` around it.
QImage paintCard(const ProjectCardDelegate &delegate, const ProjectListModel &model, int row,
                 int width, QRect *cardRect, bool focused = false) {
    constexpr int margin = 30;
    const int height = ProjectCardDelegate::cardHeight(model, row, width);
    QImage image(width + 2 * margin, height + 2 * margin, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QStyleOptionViewItem option;
    option.rect = QRect(margin, margin, width, height);
    option.direction = Qt::RightToLeft;
    option.state = QStyle::State_Enabled;
    if (focused)
        option.state |= QStyle::State_HasFocus;
    QPainter painter(&image);
    delegate.paint(&painter, option, model.index(row, 0));
    painter.end();
    if (cardRect)
        *cardRect = option.rect;
    return image;
}

} // namespace

class TestProjectCardPaint : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void frameFollowsThemeStateAndHeight_data();
    void frameFollowsThemeStateAndHeight();
    void keptTextsFollowTheListAndTheWidth();
};

void TestProjectCardPaint::initTestCase() {
    AppFonts::registerStartupFonts();
}

void TestProjectCardPaint::cleanupTestCase() {
    CurrentTheme::instance().set(ThemeConfigs::getLightThemeData());
}

void TestProjectCardPaint::frameFollowsThemeStateAndHeight_data() {
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("focused");
    // Light rows run first: a frame kept from the light theme would show in the dark rows.
    for (const bool dark : {false, true}) {
        const char *theme = dark ? "dark" : "light";
        QTest::addRow("%s, one-line title", theme) << dark << shortTitle << "New" << false;
        QTest::addRow("%s, two-line title", theme) << dark << longTitle << "New" << false;
        QTest::addRow("%s, focused", theme) << dark << shortTitle << "New" << true;
        QTest::addRow("%s, closed", theme) << dark << longTitle << "Closed" << false;
    }
}

void TestProjectCardPaint::frameFollowsThemeStateAndHeight() {
    QFETCH(bool, dark);
    QFETCH(QString, title);
    QFETCH(QString, status);
    QFETCH(bool, focused);
    CurrentTheme::instance().set(dark ? ThemeConfigs::getDarkThemeData()
                                      : ThemeConfigs::getLightThemeData());
    const ColorScheme &colors = CurrentTheme::get().colors;
    ProjectListModel model;
    model.reset({project(title, status)}, {0});
    ProjectCardDelegate delegate;
    QRect card;
    const QImage image = paintCard(delegate, model, 0, 420, &card, focused);

    const bool closed = status == QStringLiteral("Closed");
    const QColor surface = closed ? colors.surfaceContainerLow : colors.surface;
    // Inside the border, beside the content, near the top, in the middle and near the bottom:
    // the surface.
    for (const int y : {card.top() + 12, card.center().y(), card.bottom() - 12})
        QCOMPARE(image.pixel(card.left() + 4, y), surface.rgb());
    if (!closed) {
        // The 1-wide border on each edge, in the middle and at both ends of the card, wherever
        // its height puts them.
        const QRgb border = (focused ? colors.primary : colors.outlineVariant).rgb();
        QCOMPARE(image.pixel(card.left(), card.center().y()), border);
        QCOMPARE(image.pixel(card.right(), card.center().y()), border);
        QCOMPARE(image.pixel(card.center().x(), card.top()), border);
        QCOMPARE(image.pixel(card.center().x(), card.bottom()), border);
    } else {
        // The muted border lies between the surface and the open card's border.
        const QRgb edge = image.pixel(card.left(), card.center().y());
        QVERIFY(edge != surface.rgb());
        QVERIFY(edge != colors.outlineVariant.rgb());
    }
    // The shadow falls below the card and fades out before the margin's end.
    const QRgb below = image.pixel(card.center().x(), card.bottom() + 3);
    QVERIFY2(qGray(below) < 255, "no shadow under the card");
    QCOMPARE(image.pixel(card.center().x(), image.height() - 1), qRgb(255, 255, 255));
}

void TestProjectCardPaint::keptTextsFollowTheListAndTheWidth() {
    CurrentTheme::instance().set(ThemeConfigs::getLightThemeData());
    ProjectCardDelegate reused;
    ProjectListModel model;
    model.reset({project(shortTitle)}, {0});
    (void)paintCard(reused, model, 0, 420, nullptr);

    // A reload puts another case at the same row: the texts kept for the old one go.
    model.reset({project(longTitle, QStringLiteral("InProgress"))}, {0});
    const QImage afterReload = paintCard(reused, model, 0, 420, nullptr);
    ProjectCardDelegate fresh;
    QCOMPARE(afterReload, paintCard(fresh, model, 0, 420, nullptr));

    // A narrower card wraps its texts again.
    const QImage narrow = paintCard(reused, model, 0, 300, nullptr);
    ProjectCardDelegate freshNarrow;
    QCOMPARE(narrow, paintCard(freshNarrow, model, 0, 300, nullptr));
}

KELVORA_WIDGET_TEST_MAIN(TestProjectCardPaint)
#include "tst_project_card_paint.moc"
