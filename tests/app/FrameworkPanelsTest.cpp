// The About, Support and Splash panels as the framework front fills and shows
// them: texts checked through the widgets, each panel grabbed offscreen.
#include "app/AboutDialog.h"
#include "app/SplashScreen.h"
#include "app/SupportDialog.h"
#include "app/tSROFramework.h"

#include "FrontTestSupport.h"

#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QPointer>
#include <QSysInfo>
#include <QTimer>
#include <QUrlQuery>
#include <QWindow>
#include <gtest/gtest.h>

#include <memory>

namespace {

using fronttest::ProcessStateGuard;
using fronttest::ProgramFolder;
using fronttest::RecordingDesktop;

class FrameworkPanels : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.copyShippedResources()); }
    std::unique_ptr<tSROFramework> front(const QString& extraStyle = QString())
    {
        folder.writeStyle(QStringLiteral("Resources/style.xml"),
                          "<vendor>Tessaro</vendor><product>ombrel6</product><version>6.4.3</version>"
                          "<build>17</build><copyright>Copyright &amp;copy; Tessaro</copyright>"
                          "<suppemail>support@tessaro.example</suppemail>"
                          + extraStyle);
        return std::make_unique<tSROFramework>(folder.path(), desktop);
    }
    static QString labelText(const QDialog& dialog, const char* name)
    {
        const auto* label = dialog.findChild<QLabel*>(QLatin1String(name));
        return label ? label->text() : QStringLiteral("<no label %1>").arg(QLatin1String(name));
    }

    ProcessStateGuard guard;
    ProgramFolder folder;
    RecordingDesktop desktop;
};

// The profiler version is the caller's, else the library version, else "N/A".
TEST_F(FrameworkPanels, AboutShowsTheProfilerVersion)
{
    struct Case {
        const char* name;
        QString version;
        QString libversion;
        QString shown;
    };
    const Case cases[] = {
        {"the caller's", "6.4.3", "5.1", "6.4.3"},
        {"the library's", "", "5.1", "5.1"},
        {"none", "", "", "N/A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto f = front(c.libversion.isEmpty() ? QString() : "<libversion>" + c.libversion + "</libversion>");
        QString product, versions, copyright, title;
        QImage shot;
        desktop.onDialog = [&](QDialog& dialog) {
            EXPECT_EQ(dialog.objectName(), QStringLiteral("AboutDialog"));
            EXPECT_EQ(dialog.size(), QSize(280, 200));
            EXPECT_EQ(dialog.windowFlags() & Qt::WindowType_Mask, Qt::Tool);
            EXPECT_TRUE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
            title = dialog.windowTitle();
            product = labelText(dialog, "label_2");
            versions = labelText(dialog, "label_3");
            copyright = labelText(dialog, "label_4");
            shot = fronttest::grabPanel(dialog, QStringLiteral("about-%1").arg(c.shown).remove(QLatin1Char('/')));
            return int(QDialog::Accepted);
        };
        f->aboutPanel(nullptr, c.version);
        EXPECT_EQ(desktop.dialogsRun, 1);
        desktop.dialogsRun = 0;
        EXPECT_EQ(title, QStringLiteral("About"));
        EXPECT_EQ(product, QStringLiteral("Tessaro ombrel6"));
        EXPECT_EQ(versions, QStringLiteral("Version: 6.4.3, build 17\nProfiler version: ") + c.shown);
        EXPECT_EQ(copyright, QStringLiteral("Copyright &copy; Tessaro"));
        EXPECT_EQ(f->profilerVersion(), c.shown);
        EXPECT_EQ(shot.size(), QSize(280, 200));
        EXPECT_GT(fronttest::colourCount(shot), 20);
    }
}

TEST_F(FrameworkPanels, AboutVersionLinesAndFonts)
{
    AboutDialog dialog(nullptr, folder.resources() + QStringLiteral("/about.png"), folder.path());
    dialog.setTexts(QStringLiteral("V"), QStringLiteral("P"), QStringLiteral("1.0"), QStringLiteral("2"), QString(),
                    QStringLiteral("<b>c</b>"));
    EXPECT_EQ(labelText(dialog, "label_3"), QStringLiteral("Version: 1.0, build 2\n"));
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("label_2"))->font().pixelSize(), 16);
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("label_3"))->font().pixelSize(), 12);
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("label_4"))->textFormat(), Qt::RichText);
    const QLabel* logo = dialog.findChild<QLabel*>(QStringLiteral("label"));
    EXPECT_EQ(logo->size(), QSize(64, 64));
    EXPECT_FALSE(logo->pixmap(Qt::ReturnByValue).isNull());
    EXPECT_FALSE(dialog.findChild<QLabel*>(QStringLiteral("back"))->pixmap(Qt::ReturnByValue).isNull());
    EXPECT_FALSE(dialog.windowIcon().isNull());
}

// The support text names the product and versions; its mail link carries them
// to the mail program, addressed to the support address it shows.
TEST_F(FrameworkPanels, SupportTextAndMailLink)
{
    const auto f = front(QStringLiteral("<libversion>5.1</libversion>"));
    QString text, link, title;
    QImage shot;
    SupportDialog* shown = nullptr;
    desktop.onDialog = [&](QDialog& dialog) {
        shown = qobject_cast<SupportDialog*>(&dialog);
        EXPECT_EQ(dialog.size(), QSize(400, 300));
        EXPECT_EQ(dialog.windowFlags() & Qt::WindowType_Mask, Qt::Tool);
        title = dialog.windowTitle();
        text = labelText(dialog, "label");
        if (shown) {
            link = shown->mailLink();
            shown->linkClicked(link); // as the label's link does
        }
        shot = fronttest::grabPanel(dialog, QStringLiteral("support"));
        return int(QDialog::Rejected);
    };
    f->showSupport(nullptr, QStringLiteral("6.4.3"));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(title, QStringLiteral("Support"));
    const QString os = QSysInfo::prettyProductName();
    EXPECT_EQ(text, QStringLiteral("For Support-Requests please contact Tessaro<br><br>"
                                   "by E-Mail: <a href=\"%1\">support@tessaro.example</a><br><br>"
                                   "providing the following information:<br><br>"
                                   "Product: Tessaro ombrel6<br>"
                                   "Version: 6.4.3, build 17 64bit<br>"
                                   "Profiler version: 6.4.3<br>"
                                   "OS Version: %2")
                        .arg(link.toHtmlEscaped(), os.toHtmlEscaped()));

    const QUrl url(link);
    EXPECT_EQ(url.scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(url.path(), QStringLiteral("support@tessaro.example"));
    const QUrlQuery query(url);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
              QStringLiteral("Support-Request Tessaro ombrel6 6.4.3"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded),
              QStringLiteral("\n\nProduct: Tessaro ombrel6\nVersion: 6.4.3, build 17 64bit\n"
                             "Profiler version: 6.4.3\nOS Version: ")
                  + os);
    ASSERT_EQ(desktop.opened.size(), 1);
    EXPECT_EQ(desktop.opened[0], url);
    EXPECT_EQ(shot.size(), QSize(400, 300));
    EXPECT_GT(fronttest::colourCount(shot), 20);
}

// Style values holding "&", "?", "<" or "#" break neither the link nor the text.
TEST_F(FrameworkPanels, SupportLinkKeepsOddValuesWhole)
{
    folder.writeStyle(QStringLiteral("Resources/style.xml"),
                      "<vendor>A&amp;B</vendor><product>P?x=1#y</product><version>&lt;b&gt;1</version>"
                      "<suppemail>help@a.example</suppemail>");
    const auto odd = std::make_unique<tSROFramework>(folder.path(), desktop);
    QString link, text;
    desktop.onDialog = [&](QDialog& dialog) {
        if (auto* support = qobject_cast<SupportDialog*>(&dialog))
            link = support->mailLink();
        text = labelText(dialog, "label");
        return int(QDialog::Rejected);
    };
    odd->showSupport(nullptr, QString());
    const QUrl url(link);
    EXPECT_EQ(url.path(), QStringLiteral("help@a.example"));
    const QUrlQuery query(url);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
              QStringLiteral("Support-Request A&B P?x=1#y <b>1"));
    EXPECT_TRUE(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded)
                    .contains(QStringLiteral("\nProfiler version: N/A\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("Product: A&amp;B P?x=1#y<br>"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Version: &lt;b&gt;1, build")));
    EXPECT_TRUE(text.contains(QStringLiteral("Profiler version: N/A<br>")));
}

// The splash stays on top for 30 seconds, then closes and frees itself; the
// automatic update check starts as it shows.
TEST_F(FrameworkPanels, SplashClosesItselfAndStartsTheAutomaticCheck)
{
    const auto f = front(QStringLiteral("<pkgversion>6.4.3.2</pkgversion>"));
    QList<UpdateCheckRequest> asked;
    f->setUpdateCheck([&](QWidget*, const UpdateCheckRequest& r) { asked << r; });
    f->splashPanel();

    QPointer<SplashScreen> splash;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* s = qobject_cast<SplashScreen*>(w))
            splash = s;
    ASSERT_FALSE(splash.isNull());
    EXPECT_TRUE(splash->isVisible());
    EXPECT_TRUE(splash->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(splash->mask().isEmpty());
    const QImage shot = fronttest::grabPanel(*splash, QStringLiteral("splash"));
    EXPECT_EQ(shot.size(), QSize(480, 280));
    EXPECT_GT(fronttest::colourCount(shot), 20);

    ASSERT_EQ(asked.size(), 1);
    EXPECT_FALSE(asked[0].forced);
    EXPECT_EQ(asked[0].installedVersion, QStringLiteral("6.4.3.2"));

    // The splash's own timer: one shot of 30 s. Its time is up when the timer
    // says so; the test makes it say so at once instead of waiting.
    auto* timer = splash->findChild<QTimer*>();
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_TRUE(timer->isSingleShot());
    EXPECT_EQ(timer->interval(), SplashScreen::kShowMilliseconds);
    EXPECT_EQ(SplashScreen::kShowMilliseconds, 30000);
    ASSERT_TRUE(QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection));
    EXPECT_FALSE(!splash.isNull() && splash->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(splash.isNull());
}

// The program's window shows while the splash does: the splash leaves the
// top for good, and closes (and frees itself) when the window closes, at any
// time of its thirty seconds.
TEST_F(FrameworkPanels, SplashGivesWayToTheProgramWindow)
{
    const auto f = front();
    f->setUpdateCheck([](QWidget*, const UpdateCheckRequest&) {});
    f->splashPanel();
    QPointer<SplashScreen> splash = SplashScreen::shown();
    ASSERT_FALSE(splash.isNull());

    QWindow window;
    window.resize(300, 200);
    splash->giveWayTo(&window);
    EXPECT_TRUE(splash->windowFlags() & Qt::WindowStaysOnTopHint) << "on top until the window shows";
    window.show();
    EXPECT_FALSE(splash->windowFlags() & Qt::WindowStaysOnTopHint);
    ASSERT_TRUE(splash->windowHandle());
    EXPECT_FALSE(splash->windowHandle()->flags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(splash->isVisible());

    window.close();
    EXPECT_FALSE(!splash.isNull() && splash->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(splash.isNull());
    EXPECT_EQ(SplashScreen::shown(), nullptr);
}

} // namespace
