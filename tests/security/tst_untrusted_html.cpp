// Answer HTML is the server's (and through it, anyone's): shown in the answer views it runs
// nothing and loads nothing, so a hostile answer cannot call out from the user's machine.

#include "configs/theme.h"
#include "configs/theme_configs.h"
#include "support/program_look.h"
#include "support/scriptable_server.h"
#include "utils/document_resources.h"
#include "widgets/collapsible_answer_view.h"
#include "widgets/html_viewer.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QtTest>

using namespace kelvora;

namespace {

// Every way an HTML page can reach a server, all pointed at the loopback server.
QString hostileAnswer(const QString &base) {
    return QStringLiteral(
               "<p>پاسخ قابل نمایش</p>"
               "<script>fetch('%1/script'); document.write('SCRIPT-RAN')</script>"
               "<script src=\"%1/script.js\"></script>"
               "<h3>خلاصه</h3>"
               "<p onclick=\"fetch('%1/onclick')\" onmouseover=\"fetch('%1/hover')\">متن "
               "خلاصه</p>"
               "<img src=\"%1/img.png\" onerror=\"fetch('%1/onerror')\" "
               "onload=\"fetch('%1/onload')\">"
               "<img srcset=\"%1/srcset.png 2x\" src=\"%1/img2.png\">"
               "<iframe src=\"%1/iframe\"></iframe>"
               "<h3>تحلیل و استدلال</h3>"
               "<style>@import url('%1/import.css'); p { background: url('%1/bg.png') }</style>"
               "<div style=\"background-image: url('%1/inline-bg.png')\">استدلال</div>"
               "<object data=\"%1/object\"></object><embed src=\"%1/embed\">"
               "<table background=\"%1/table.png\"><tr><td>خانه</td></tr></table>"
               "<body onload=\"fetch('%1/body')\"></body>"
               // Tags without an end tag: the text after them is still shown.
               "<link rel=\"stylesheet\" href=\"%1/style.css\">"
               "<meta http-equiv=\"refresh\" content=\"0; url=%1/meta\"><base href=\"%1/\">"
               "<h3>نتیجه</h3><p><a href=\"%1/link\">پیوند</a> نتیجه</p>"
               "<svg><image href=\"%1/svg.png\"/></svg>"
               "<video src=\"%1/video\" poster=\"%1/poster.png\"></video>"
               "<p>پایان پاسخ</p>")
        .arg(base);
}

// Records what the page asked the viewer to load and what the viewer handed over.
class RecordingViewer : public HtmlViewer {
public:
    using HtmlViewer::HtmlViewer;
    QList<QUrl> asked;
    QList<QUrl> given;

protected:
    QVariant loadResource(int type, const QUrl &name) override {
        asked.append(name);
        const QVariant value = HtmlViewer::loadResource(type, name);
        if (!DocumentResources::isBlank(value))
            given.append(name);
        return value;
    }
};

// Gives the views time for anything deferred (layout, image loads, timers) to happen.
void settle(QWidget &widget) {
    widget.resize(700, 900);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    widget.repaint();
    QTest::qWait(300);
}

} // namespace

class TestUntrustedHtml : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void serverAnswersWhenAsked();
    void htmlViewerLoadsNothing();
    void answerViewLoadsNothing();

private:
    ScriptableServer _server;
};

void TestUntrustedHtml::initTestCase() {
    QVERIFY(_server.start());
    _server.setDefaultResponse({200, QByteArray("x"), {{"Content-Type", "image/png"}}});
    CurrentTheme::instance().set(ThemeConfigs::getLightThemeData());
}

void TestUntrustedHtml::init() {
    _server.clearRequests();
}

// The empty request lists below mean something only if the server does answer a request.
void TestUntrustedHtml::serverAnswersWhenAsked() {
    QNetworkAccessManager manager;
    std::unique_ptr<QNetworkReply> reply(manager.get(QNetworkRequest(_server.url("/img.png"))));
    QVERIFY(_server.waitForRequests(1));
    QCOMPARE(_server.lastRequest().path, QStringLiteral("/img.png"));
}

void TestUntrustedHtml::htmlViewerLoadsNothing() {
    RecordingViewer viewer(hostileAnswer(_server.baseUrl()), Qt::white);
    settle(viewer);

    const QString shown = viewer.toPlainText();
    QVERIFY(shown.contains(QStringLiteral("پاسخ قابل نمایش")));
    QVERIFY2(shown.contains(QStringLiteral("نتیجه")), qPrintable(shown));
    QVERIFY2(shown.contains(QStringLiteral("پایان پاسخ")), qPrintable(shown));
    QVERIFY2(!shown.contains(QStringLiteral("SCRIPT-RAN")), qPrintable(shown));
    QVERIFY2(!shown.contains(QStringLiteral("fetch(")), qPrintable(shown));
    // The page did ask for its images and style sheets, and every one was refused.
    QVERIFY(!viewer.asked.isEmpty());
    QCOMPARE(viewer.given, QList<QUrl>());
    QTest::mouseClick(viewer.viewport(), Qt::LeftButton, {}, QPoint(350, 20));
    QTest::mouseMove(viewer.viewport(), QPoint(360, 60));
    QTest::qWait(200);
    QCOMPARE(_server.requestCount(), 0);
}

void TestUntrustedHtml::answerViewLoadsNothing() {
    CollapsibleAnswerView view(hostileAnswer(_server.baseUrl()), Qt::white);
    QCOMPARE(view.panelCount(), 3);
    // Every panel built and shown, so every body has laid out its page.
    for (int i = 0; i < view.panelCount(); ++i)
        view.setExpanded(i, true);
    settle(view);
    for (int i = 0; i < view.panelCount(); ++i) {
        HtmlViewer *body = view.sectionBody(i);
        QVERIFY(body);
        QVERIFY(body->loadCount() > 0);
        QVERIFY2(!body->toPlainText().contains(QStringLiteral("fetch(")),
                 qPrintable(body->toPlainText()));
    }
    QVERIFY(view.sectionBody(1)->toPlainText().contains(QStringLiteral("استدلال")));
    QTest::qWait(200);
    QCOMPARE(_server.requestCount(), 0);
}

KELVORA_WIDGET_TEST_MAIN(TestUntrustedHtml)
#include "tst_untrusted_html.moc"
