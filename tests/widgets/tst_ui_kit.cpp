/*
 * Checks the shared widgets and painters of the interface in three ways: by the geometry they
 * compute, by single pixels of what they paint, and by clicks and keys sent to them. Functions
 * ending in _data supply the rows for the test of the same name, mostly the values on both sides
 * of a limit. Painters draw straight onto an image, while widgets go through paintedAlone so that
 * unpainted parts stay transparent. The light theme is set once at the start, since the colour
 * checks compare with the current theme.
 */
#include "configs/theme.h"
#include "configs/theme_configs.h"
#include "support/program_look.h"
#include "widgets/general/adaptive_button_label.h"
#include "widgets/general/confirm_dialog.h"
#include "widgets/general/custom_text_field.h"
#include "widgets/general/dialog.h"
#include "widgets/general/header_dashed_divider_painter.h"
#include "widgets/general/header_glass_painter.h"
#include "widgets/general/primary_button.h"
#include "widgets/general/progress_spinner.h"
#include "widgets/general/responsive_page_width.h"
#include "widgets/general/secondary_button.h"
#include "widgets/general/soft_card_shadow.h"
#include "widgets/general/web_action_width.h"

#include <QCoroTask>
#include <QPainter>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <QtTest>

#include <cmath>
#include <memory>
#include <optional>

using namespace kelvora;

namespace {

// Content of a fixed natural size that does not ask to grow.
class SizedBox : public QWidget {
public:
    // The 300 is the height expected wherever the page does not fill; the width gives way to the
    // cap.
    QSize sizeHint() const override { return QSize(200, 300); }
};

// The widget painted on a transparent image, without any window background behind it.
QImage paintedAlone(QWidget &widget) {
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // DrawWindowBackground is left out of the flags. With it the widget's background would fill
    // the image, and the checks for clear corners and a clear inside would fail.
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

} // namespace

class TestUiKit : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void confirmDialogResults_data();
    void confirmDialogResults();
    void responsivePageWidth_data();
    void responsivePageWidth();
    void webActionWidthLooksAtTheWindow_data();
    void webActionWidthLooksAtTheWindow();
    void dashedRule_data();
    void dashedRule();
    void dashedRulePaintsItsColour();
    void glassCircle();
    void softCardShadowByTheme();
    void shadowIsPaintedSoftly();
    void primaryButtonStates();
    void secondaryButtonRunsItsAction();
    void adaptiveLabelShrinksInsteadOfCutting();
    void textFieldLinesAndValidation();
};

void TestUiKit::initTestCase() {
    CurrentTheme::instance().set(ThemeConfigs::getLightThemeData());
}

void TestUiKit::confirmDialogResults_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("expected"); // -1 none, 0 false, 1 true
    QTest::newRow("تایید") << "confirm" << 1;
    QTest::newRow("انصراف") << "cancel" << 0;
    QTest::newRow("outside tap") << "outside" << -1;
    QTest::newRow("back action") << "escape" << -1;
}

void TestUiKit::confirmDialogResults() {
    QFETCH(QString, how);
    QFETCH(int, expected);
    QWidget window;
    window.resize(600, 500);
    auto *screen = new QWidget(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // An empty result can mean "not answered yet" or "closed without an answer", so a separate
    // flag tells when the dialog has finished.
    bool done = false;
    std::optional<bool> result;
    QCoro::connect(ConfirmDialog::show(screen, QStringLiteral("پرونده حذف شود؟"),
                                       QStringLiteral("حذف پرونده")),
                   this, [&](std::optional<bool> value) {
                       result = value;
                       done = true;
                   });
    // Looked up right after show(), with no wait: the dialog is already in the window while its
    // answer is still to come.
    auto *dialog = window.findChild<Dialog *>(QStringLiteral("confirm-dialog"));
    QVERIFY(dialog);
    QCOMPARE(dialog->cornerRadius(), 16.0);
    QCOMPARE(dialog->title(), QStringLiteral("حذف پرونده"));
    auto *confirm = dialog->findChild<QAbstractButton *>(QStringLiteral("confirm-dialog-confirm"));
    auto *cancel = dialog->findChild<QAbstractButton *>(QStringLiteral("confirm-dialog-cancel"));
    QVERIFY(confirm && cancel);
    QCOMPARE(confirm->text(), QStringLiteral("تایید"));
    QCOMPARE(cancel->text(), QStringLiteral("انصراف"));

    // The outside click goes to the native window at (5, 5), so Qt's own hit test finds what lies
    // there, around the dialog. Escape goes to whichever widget has the focus, which also requires
    // that the dialog took it on opening.
    if (how == QLatin1String("confirm"))
        QTest::mouseClick(confirm, Qt::LeftButton);
    else if (how == QLatin1String("cancel"))
        QTest::mouseClick(cancel, Qt::LeftButton);
    else if (how == QLatin1String("outside"))
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
    else
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY(done);
    // Folds the three outcomes into the numbers of the data table; a dismissal must not be
    // mistaken for a false.
    QCOMPARE(result.has_value() ? int(*result) : -1, expected);
}

void TestUiKit::responsivePageWidth_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("fillHeight");
    QTest::addColumn<QRect>("expected");
    // Content of 300 natural height that does not grow; cap 520.
    QTest::newRow("899: as is") << 899 << false << QRect(0, 0, 899, 600);
    // Centred both ways: (900 - 520) / 2 = 190 from the left and (600 - 300) / 2 = 150 from the
    // top. One pixel less in width and the cap is off.
    QTest::newRow("900: capped, centred") << 900 << false << QRect(190, 150, 520, 300);
    QTest::newRow("900 fill height: top") << 900 << true << QRect(190, 0, 520, 600);
    QTest::newRow("1400") << 1400 << false << QRect(440, 150, 520, 300);
}

void TestUiKit::responsivePageWidth() {
    QFETCH(int, width);
    QFETCH(bool, fillHeight);
    QFETCH(QRect, expected);
    auto *content = new SizedBox;
    ResponsivePageWidth page(content, 520, fillHeight);
    page.resize(width, 600);
    // A resize of a hidden widget is delivered when it is shown, so the content has its final
    // geometry only after this.
    page.show();
    QCOMPARE(content->geometry(), expected);
}

void TestUiKit::webActionWidthLooksAtTheWindow_data() {
    QTest::addColumn<int>("windowWidth");
    QTest::addColumn<int>("expectedWidth");
    // A 500-wide side panel holding a button row capped at 400.
    QTest::newRow("1200 window: capped") << 1200 << 400;
    // The panel is 500 wide in all rows, so the change between 768 and 767 can come from the
    // window's width alone.
    QTest::newRow("768 window: capped") << 768 << 400;
    QTest::newRow("767 window: as is") << 767 << 500;
}

void TestUiKit::webActionWidthLooksAtTheWindow() {
    QFETCH(int, windowWidth);
    QFETCH(int, expectedWidth);
    QWidget window;
    window.resize(windowWidth, 400);
    auto *panel = new QWidget(&window);
    panel->setGeometry(0, 0, 500, 400);
    auto *button = new PrimaryButton(QStringLiteral("ثبت"));
    auto *action = new WebActionWidth(button, 400, Qt::AlignHCenter, panel);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(action);
    // Takes up the rest of the panel's 400 pixels, so that the action's height can be compared
    // with the button's.
    layout->addStretch(1);
    window.show();
    QTRY_COMPARE(button->width(), expectedWidth);
    QCOMPARE(action->height(), PrimaryButton::buttonHeight); // only its own height
    QCOMPARE(button->geometry().center().x(), 249);          // centred in the 500-wide panel

    // Widening the window alone (the panel stays 500) moves between the two forms.
    window.resize(windowWidth >= 768 ? 700 : 1200, 400);
    QTRY_COMPARE(button->width(), windowWidth >= 768 ? 500 : 400);
}

void TestUiKit::dashedRule_data() {
    QTest::addColumn<qreal>("width");
    QTest::addColumn<int>("count");
    QTest::addColumn<qreal>("firstStart");
    // A dash is 6 wide and a gap 3, so n dashes take 9n - 3. Twelve take 105, which leaves 3 of
    // 108, or 1.5 at either end; a thirteenth would need 114. A width of 105 is filled exactly and
    // starts at 0.
    QTest::newRow("108") << 108.0 << 12 << 1.5;
    QTest::newRow("105") << 105.0 << 12 << 0.0;
    QTest::newRow("6: one dash fits") << 6.0 << 1 << 0.0;
    QTest::newRow("5: none") << 5.0 << 0 << 0.0;
    QTest::newRow("0: none") << 0.0 << 0 << 0.0;
}

void TestUiKit::dashedRule() {
    QFETCH(qreal, width);
    QFETCH(int, count);
    QFETCH(qreal, firstStart);
    const QList<QRectF> dashes = HeaderDashedDividerPainter::dashRects(QSizeF(width, 10));
    QCOMPARE(dashes.size(), count);
    // An empty list has no first or last dash to look at, and calling first() on it is not
    // allowed.
    if (count == 0)
        return;
    QCOMPARE(dashes.first().left(), firstStart);
    for (qsizetype i = 0; i < dashes.size(); ++i) {
        QCOMPARE(dashes.at(i).width(), 6.0);
        QCOMPARE(dashes.at(i).height(), 1.323);
        QCOMPARE(dashes.at(i).top(), (10 - 1.323) / 2);
        if (i > 0)
            QCOMPARE(dashes.at(i).left() - dashes.at(i - 1).left(), 9.0);
    }
    // The row is centred: as much room after the last dash as before the first.
    QVERIFY(std::abs((width - dashes.last().right()) - firstStart) < 1e-9);
}

void TestUiKit::dashedRulePaintsItsColour() {
    // 11 high: the dash (1.323 thick, centred) covers the whole pixel row 5.
    QImage image(108, 11, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the image's pixels are read.
        QPainter painter(&image);
        HeaderDashedDividerPainter::paint(painter, image.size());
    }
    // Inside the first dash (1.5 .. 7.5) and in the first gap (7.5 .. 10.5).
    const QColor painted = image.pixelColor(4, 5);
    // The value is in ARGB order, so alpha is 0x80, about half. fromRgba keeps it, where the
    // QColor constructor taking a QRgb would make the colour opaque. Premultiplied storage rounds
    // the channels at this alpha, hence the small tolerances below.
    const QColor expected = QColor::fromRgba(0x809CB8D5);
    QVERIFY(std::abs(painted.alpha() - expected.alpha()) <= 1);
    QVERIFY(std::abs(painted.red() - expected.red()) <= 2);
    QVERIFY(std::abs(painted.blue() - expected.blue()) <= 2);
    QCOMPARE(image.pixelColor(9, 5).alpha(), 0);
}

void TestUiKit::glassCircle() {
    const auto disc = HeaderGlassPainter::circle(QSizeF(200, 100));
    // From this centre, 376 to the right and 202.8 down is the point (86, 0), so the circle's rim
    // crosses the top edge of the card there. The radius is about 427.2.
    QCOMPARE(disc.centre, QPointF(-290, -202.8));
    QCOMPARE(disc.radius, std::sqrt(376.0 * 376.0 + 202.8 * 202.8));

    // Painted inside the rounded card only, and faintly.
    QImage image(200, 100, QImage::Format_ARGB32_Premultiplied);
    // On opaque black, any light laid over the card shows up directly as a red value above 0.
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        HeaderGlassPainter::paint(painter, image.size());
    }
    QCOMPARE(image.pixelColor(0, 0), QColor(Qt::black)); // outside the corner radius
    // This point is about 367.8 from the circle's centre, within the radius of about 427.2, and
    // clear of the card's rounded corner.
    const QColor inside = image.pixelColor(10, 10);
    QVERIFY(inside.red() > 0 && inside.red() <= 8);
}

void TestUiKit::softCardShadowByTheme() {
    Theme light = ThemeConfigs::getLightThemeData();
    Theme dark = ThemeConfigs::getDarkThemeData();
    const CardShadow lightShadow = softCardShadow(light);
    const CardShadow darkShadow = softCardShadow(dark);
    // 0.08 * 255 is 20.4, which gives 20. The dark value, 76.5, falls between two whole numbers,
    // so either neighbour is accepted.
    QCOMPARE(lightShadow.color.alpha(), 20);                 // 0.08 of 255
    QVERIFY(std::abs(darkShadow.color.alpha() - 76.5) <= 1); // 0.3 of 255
    QCOMPARE(lightShadow.offset, QPointF(0, 2));
    QCOMPARE(lightShadow.blurRadius, 8.0);
    // rgb() leaves the alpha out, because the shadow takes its hue from the scheme but its
    // strength from the kind of theme.
    QCOMPARE(lightShadow.color.rgb(), light.colors.shadow.rgb());

    // A default-built QColor is invalid, which is how a scheme without this colour is told apart
    // from one whose shadow is black.
    light.colors.shadow = QColor(); // a scheme without a shadow colour falls back to black
    QCOMPARE(softCardShadow(light).color.rgb(), QColor(Qt::black).rgb());
}

void TestUiKit::shadowIsPaintedSoftly() {
    CardShadow shadow{QColor(0, 0, 0, 255), QPointF(0, 2), 8};
    QImage image(140, 140, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        shadow.paint(painter, QRectF(30, 30, 80, 80), 14);
    }
    // Dense under the card, fading out beyond its edge, deeper below than above.
    QVERIFY(image.pixelColor(70, 70).alpha() > 240);
    // The card covers rows 30 to 109, so row 114 lies just below it, within the blur of 8, and row
    // 126 well beyond.
    const int justOutside = image.pixelColor(70, 30 + 80 + 4).alpha();
    const int farOutside = image.pixelColor(70, 30 + 80 + 16).alpha();
    QVERIFY(justOutside > 0 && justOutside < 200);
    QVERIFY(farOutside < justOutside);
    // Compares rows at like distances from the card, 26 above it and 114 below (the sum comes to
    // 114). The offset of 2 moves the shadow down, so the lower row is darker.
    QVERIFY(image.pixelColor(70, 26).alpha() < image.pixelColor(70, 30 + 80 + 2 + 4 - 2).alpha());
}

void TestUiKit::primaryButtonStates() {
    int pressed = 0;
    PrimaryButton button(QStringLiteral("ورود"), QStringLiteral("login"));
    button.resize(300, PrimaryButton::buttonHeight);
    button.show();
    QCOMPARE(button.sizeHint().height(), 50);
    // Enabled is derived from two things, an action being set and no loading going on; the steps
    // below change one at a time.
    QVERIFY(!button.isEnabled()); // no action yet

    button.setOnPressed([&] { ++pressed; });
    QVERIFY(button.isEnabled());
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(pressed, 1);

    button.setLoading(true);
    QVERIFY(!button.isEnabled());
    QVERIFY(button.spinner()->isVisible());
    QCOMPARE(button.spinner()->geometry().center(), button.rect().center());
    // A click during loading must not run the action again, so the count stays at 1.
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(pressed, 1);

    button.setLoading(false);
    QVERIFY(!button.spinner()->isVisible());
    QVERIFY(button.isEnabled());

    // Filled in the primary colour, rounded 12: the corner pixel stays clear.
    const QImage image = paintedAlone(button);
    // Column 20 is past the corner's radius of 12, and row 3 is above the centred label, so the
    // pixel shows the plain fill.
    QCOMPARE(image.pixelColor(20, 3).rgb(), CurrentTheme::get().colors.primary.rgb());
    QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
}

void TestUiKit::secondaryButtonRunsItsAction() {
    int pressed = 0;
    SecondaryButton button(QStringLiteral("انصراف"), QStringLiteral("close"));
    button.resize(300, SecondaryButton::buttonHeight);
    button.show();
    QVERIFY(!button.isEnabled());
    button.setOnPressed([&] { ++pressed; });
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(pressed, 1);
    // Outlined: the middle of the top edge is the primary colour, the inside is clear.
    const QImage image = paintedAlone(button);
    // Row 0 is the outline itself, so its colour must be at full strength there and not blended
    // with the row below.
    QCOMPARE(image.pixelColor(150, 0).rgb(), CurrentTheme::get().colors.primary.rgb());
    QCOMPARE(image.pixelColor(30, 25).alpha(), 0);
}

void TestUiKit::adaptiveLabelShrinksInsteadOfCutting() {
    AdaptiveButtonLabel label(QStringLiteral("تایید و ادامهٔ ثبت پرونده"));
    label.setTextFont(QFont(label.textFont().family(), 16));
    const int natural = label.sizeHint().width();
    label.resize(natural, label.sizeHint().height());
    QCOMPARE(label.scale(), 1.0);
    label.resize(natural / 2, label.sizeHint().height());
    QVERIFY(std::abs(label.scale() - 0.5) < 0.02);
    // With a minimum of 0 a layout may make the label narrower than its text. Otherwise it would
    // be held at its natural width and the scaling would not come into play.
    QCOMPARE(label.minimumSizeHint().width(), 0);

    // What is painted at half width spans the whole width: nothing is cut or elided.
    label.setColor(Qt::black);
    const QImage image = paintedAlone(label);
    // Counts dark, not fully transparent pixels as text; the label was set to black for this.
    auto columnHasInk = [&](int x) {
        for (int y = 0; y < image.height(); ++y)
            if (image.pixelColor(x, y).alpha() > 0 && image.pixelColor(x, y).lightness() < 128)
                return true;
        return false;
    };
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x)
        if (columnHasInk(x)) {
            if (first < 0)
                first = x;
            last = x;
        }
    // Glyphs have a little empty space at their sides, so the text may begin and end up to 3
    // pixels in from the edges. An unscaled text that was cut or a short elided one would have to
    // fit by chance.
    QVERIFY(first >= 0 && first <= 3);
    QVERIFY(last >= image.width() - 4);
}

void TestUiKit::textFieldLinesAndValidation() {
    CustomTextField field(QStringLiteral("یادداشت"));
    // With equal minimum and maximum the box is ten lines high, whether it is empty or overfull.
    field.setLineCount(10, 10);
    field.resize(400, field.sizeHint().height());
    field.show();
    const int lineHeight = QFontMetrics(field.editor()->font()).lineSpacing();
    QCOMPARE(field.editor()->height(), 10 * lineHeight);
    const int height = field.height();
    // Fifteen line ends give sixteen lines, the last one empty, which is more than the box may
    // show.
    field.setText(QStringLiteral("سطر\n").repeated(15));
    QCOMPARE(field.height(), height); // ten lines at most: the rest scrolls

    QVERIFY(field.isLabelFloating());
    field.setText(QString());
    QVERIFY(!field.isLabelFloating());

    // The validator returns the message to show, or an empty string when the text is accepted.
    // Because of the trim, a text of spaces counts as empty.
    field.setValidator([](const QString &text) {
        return text.trimmed().isEmpty() ? QStringLiteral("متن یادداشت را وارد کنید") : QString();
    });
    QVERIFY(!field.validate());
    QCOMPARE(field.errorText(), QStringLiteral("متن یادداشت را وارد کنید"));
    QVERIFY(field.height() > height); // the message shows under the box
    field.setText(QStringLiteral("جلسه"));
    QVERIFY(field.validate());
    // The room taken by the message is given back once the text passes, without a resize from the
    // test.
    QCOMPARE(field.height(), height);
}

KELVORA_WIDGET_TEST_MAIN(TestUiKit)
#include "tst_ui_kit.moc"
