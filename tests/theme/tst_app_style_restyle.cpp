#include "configs/theme_configs.h"
#include "widgets/general/app_style.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

using namespace kelvora;

// A theme change swaps the application's style sheet: every open widget takes the new colours,
// and what widgets set for themselves (their own sheet, their own palette, text, focus) stays.
class TestAppStyleRestyle : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void themeChangeRestylesOpenWidgetsAndKeepsTheirOwnSettings();
};

namespace {

// The outline at the middle of a field's top edge.
QColor topEdge(QWidget *field) {
    const QImage image = field->grab().toImage();
    return image.pixelColor(image.width() / 2, 0);
}

} // namespace

void TestAppStyleRestyle::initTestCase() {
    QApplication::setLayoutDirection(Qt::RightToLeft);
    AppStyle::apply(ThemeConfigs::getLightThemeData());
}

void TestAppStyleRestyle::themeChangeRestylesOpenWidgetsAndKeepsTheirOwnSettings() {
    const Theme light = ThemeConfigs::getLightThemeData();
    const Theme dark = ThemeConfigs::getDarkThemeData();
    const QColor ownGreen(0, 200, 0);
    const QColor ownRed(200, 0, 0);

    QWidget form;
    auto *layout = new QVBoxLayout(&form);
    // Deep enough that a restyle repeated per ancestor would show as well.
    QWidget *parent = &form;
    for (int depth = 0; depth < 6; ++depth) {
        auto *box = new QWidget(parent);
        (new QVBoxLayout(box))->setContentsMargins(0, 0, 0, 0);
        parent->layout()->addWidget(box);
        parent = box;
    }
    auto *field = new QLineEdit(parent);
    parent->layout()->addWidget(field);
    auto *own = new QWidget(&form);
    own->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid rgb(0, 200, 0); }"));
    auto *ownField = new QLineEdit(own);
    (new QVBoxLayout(own))->addWidget(ownField);
    layout->addWidget(own);
    auto *label = new QLabel(QStringLiteral("متن"), &form);
    QPalette labelPalette = label->palette();
    labelPalette.setColor(QPalette::WindowText, ownRed);
    label->setPalette(labelPalette);
    layout->addWidget(label);
    form.resize(300, 300);
    form.show();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    field->setText(QStringLiteral("note 12"));
    ownField->setFocus();
    QTRY_VERIFY(ownField->hasFocus());
    QCOMPARE(topEdge(field), light.colors.outline);

    for (const Theme *theme : {&dark, &light, &dark}) {
        AppStyle::apply(*theme);
        QCOMPARE(topEdge(field), theme->colors.outline);
        QCOMPARE(form.palette().color(QPalette::Window), theme->colors.scaffoldBackground);
        QCOMPARE(topEdge(ownField), ownGreen);
        QCOMPARE(label->palette().color(QPalette::WindowText), ownRed);
        QCOMPARE(field->text(), QStringLiteral("note 12"));
        QVERIFY(ownField->hasFocus());
    }
    // The same theme again changes nothing.
    const QString sheet = qApp->styleSheet();
    AppStyle::apply(dark);
    QCOMPARE(qApp->styleSheet(), sheet);
    QCOMPARE(topEdge(field), dark.colors.outline);
}

QTEST_MAIN(TestAppStyleRestyle)
#include "tst_app_style_restyle.moc"
