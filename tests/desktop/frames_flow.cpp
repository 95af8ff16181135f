// Every window of both programs fits a 1280x720 screen under the window manager: each is shown as
// the program shows it (its owner, its size), the manager frames it, and its whole frame (title
// bar and borders included) fits the screen; one shown over its owner lies inside it. A window that
// does not fit has rows the officer or the helm cannot reach.
#include "tests/desktop/bench.h"
#include "tests/support/kestrel/wiredresultsfixture.h"
#include "tests/support/plover/ploverfixture.h"

#include "course/core/data5.h"
#include "course/coursecreateform.h"
#include "platform/ui/form.h"
#include "racecontrol/helpwindow.h"
#include "racecontrol/infowindows.h"
#include "racecontrol/lamptest.h"
#include "racecontrol/racedialogs.h"
#include "racecontrol/racesetup.h"
#include "racecontrol/shortencourse.h"
#include "signon/register.h"
#include "signon/signonform.h"

#include <QApplication>
#include <QScreen>

#include <functional>
#include <memory>
#include <vector>

using namespace desktop;

namespace {

const QRect kScreen(0, 0, 1280, 720);

// One window: how the program shows it.
struct Shown {
    const char* what;
    std::function<QWidget*()> show;
    bool keep = false;   // left shown: the windows after it open over it
    // A window that fits itself to its screen (FitToScreen) asks this size: on the bench's larger
    // screen it is fitted again, once framed, as a 1280x720 screen would fit it.
    QSize fitsItselfTo;
};

// Shows each window, waits for the manager to frame it, and lists the frames that leave the
// screen: "what: x,y wxh".
QStringList framesOffTheScreen(const std::vector<Shown>& windows)
{
    QStringList off;
    for (const Shown& s : windows) {
        SCOPED_TRACE(s.what);
        QWidget* w = s.show();
        if (!w) {
            ADD_FAILURE() << s.what << " was not shown";
            continue;
        }
        // Taken by the manager: framed (a window without a close box has no title bar, only its
        // borders, if any) or given the focus. Once framed it is given the focus (a window fits
        // itself to its screen when it is activated); one left without it is checked as it stands.
        if (!WaitFor(QStringLiteral("%1 taken by the window manager").arg(QLatin1String(s.what)),
                     [w] { return w->isVisible() && (w->frameGeometry() != w->geometry() || w->isActiveWindow()); }))
            continue;
        WaitUntil([w] { return w->isActiveWindow(); }, std::chrono::milliseconds(5000));
        if (s.fitsItselfTo.isValid())
            w->resize(platform::SizeOnScreen(s.fitsItselfTo, w->minimumSize(), kScreen.size(),
                                             w->frameGeometry().size() - w->size()));
        // A window that moves or resizes itself has done so once its frame stays put.
        QRect last;
        WaitUntil([&] {
            const QRect now = w->frameGeometry();
            const bool still = now == last;
            last = now;
            QApplication::processEvents(QEventLoop::AllEvents, 50);
            return still;
        }, std::chrono::milliseconds(5000));
        const QRect frame = w->frameGeometry();
        const QString line = QStringLiteral("%1: %2,%3 %4x%5")
                                 .arg(QLatin1String(s.what))
                                 .arg(frame.x())
                                 .arg(frame.y())
                                 .arg(frame.width())
                                 .arg(frame.height());
        // The bench's screen is larger than 1280x720: a window the manager places itself must
        // fit by its size, one placed over an owner that lies in the first 1280x720 inside them.
        // A window shown full screen takes whatever screen it is on, without a frame: it fits when
        // what it must show fits 1280x720.
        const QWidget* owner = w->parentWidget() ? w->parentWidget()->window() : nullptr;
        const bool placedInside = owner && kScreen.contains(owner->frameGeometry());
        const bool fullScreen = w->isFullScreen() && w->screen() && frame.size() == w->screen()->size();
        const QSize needs = w->minimumSize().expandedTo(w->minimumSizeHint());
        const bool fits = fullScreen     ? needs.width() <= kScreen.width() && needs.height() <= kScreen.height()
                          : placedInside ? kScreen.contains(frame)
                                         : frame.width() <= kScreen.width() && frame.height() <= kScreen.height();
        if (!fits)
            off << line;
        if (!s.keep)
            w->hide();
        QApplication::processEvents();
    }
    return off;
}

class KestrelFrames : public mwtest::WiredResultsFixture {
protected:
    void SetUp() override
    {
        WiredResultsFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        MakePursuitWindows();
        dm5 = std::make_unique<TDM5>(dm1->DBConnections, dm1->DBConnections.DB1);
        design = std::make_unique<TCourseDesign>(*dm5);
        kestrel::WireCourseDesigner(*dm1, *form, *dm5, *design);
    }
    void TearDown() override
    {
        CloseModalWindows();
        design.reset();
        dm5.reset();
        WiredResultsFixture::TearDown();
    }
    std::unique_ptr<TDM5> dm5;
    std::unique_ptr<TCourseDesign> design;
    TouchOnly touchOnly;
};

class PloverFrames : public plovertest::PloverFixture {
protected:
    void SetUp() override { REQUIRE_TEST_SERVER(); }
    void TearDown() override
    {
        CloseModalWindows();
        if (app)
            app->dm3().StopPolling();
        PloverFixture::TearDown();
    }
    TouchOnly touchOnly;
};

} // namespace

TEST_F(KestrelFrames, EveryKestrelWindowFitsTheScreen)
{
    startUpSetup();
    std::vector<std::unique_ptr<QWidget>> made;
    auto own = [&](QWidget* w) {
        made.emplace_back(w);
        return w;
    };
    auto show = [](platform::TForm* f) {
        f->Show();
        return static_cast<QWidget*>(f);
    };
    const std::vector<Shown> windows = {
        {"main window", [&] { return show(form.get()); }, true},
        {"race control", [&] {
             // The main window where a 1280x720 screen has it, its frame at the top left: the
             // windows opened over it lie where they would lie there.
             form->move(form->pos() - form->frameGeometry().topLeft());
             EXPECT_TRUE(WaitFor("the main window at the top left", [&] { return form->frameGeometry().topLeft() == QPoint(0, 0); }));
             form->Day().SetupRaceControl();
             return show(raceCtrl.get());
         }},
        {"results", [&] { return show(results.get()); }},
        {"pursuit calculator", [&] { return show(calc.get()); }},
        {"pursuit start", [&] { return show(ctrl.get()); }},
        {"race setup", [&] { return show(static_cast<platform::TForm*>(own(new TRaceSetupDlg(*dm1, form.get())))); }},
        {"help", [&] {
             form->ShowHelpTopic(1);
             return static_cast<QWidget*>(form->HelpWindow());
         }},
        {"duty information", [&] {
             return show(static_cast<platform::TForm*>(own(new TGetDutyForm(dm1->Programme, dm1->RaceRecords, form.get()))));
         }},
        {"race options", [&] { return show(static_cast<platform::TForm*>(own(new TRaceOptions(form.get())))); }},
        {"start time", [&] { return show(static_cast<platform::TForm*>(own(new TGetTimeDlg(form.get())))); }},
        {"value", [&] { return show(static_cast<platform::TForm*>(own(new TGetValueDialog(form.get())))); }},
        {"password", [&] { return show(static_cast<platform::TForm*>(own(new TpasswdFrm(form.get())))); }},
        {"please wait", [&] { return show(static_cast<platform::TForm*>(own(new TPleaseWaitFrm(form.get())))); }},
        {"shorten course", [&] {
             return show(static_cast<platform::TForm*>(own(new TShortenCourseWin({"ILCA", "Solo"}, raceCtrl.get()))));
         }},
        {"lamp test", [&] {
             return show(static_cast<platform::TForm*>(own(new TTestLampsFrm(race->Engine, true, raceCtrl.get()))));
         }},
        {"course designer", [&] { return show(design.get()); }},
    };
    EXPECT_EQ(framesOffTheScreen(windows), QStringList()) << OnScreen().toStdString();
    form->hide();
}

TEST_F(PloverFrames, EveryPloverWindowFitsTheScreen)
{
    folder.copyData("signon-keyboard.layout");
    createApp("[Installation]\nDATADIR=data\n" + goodSection());
    connectAll();
    std::unique_ptr<plover::TRegister> registerWindow;
    const std::vector<Shown> windows = {
        // Each fits itself to its screen: the size it asks where the screen has room, else the
        // screen less its frame, never below its minimum.
        {"front window", [&] {
             app->soMain().FitToScreen(plover::TSoMain::kScreenSize);
             app->soMain().Show();
             return static_cast<QWidget*>(&app->soMain());
         },
         false, plover::TSoMain::kScreenSize},
        {"sign-on window", [&] {
             app->signOn().FitToScreen(plover::TSignOn::kScreenSize);
             app->signOn().Show();
             return static_cast<QWidget*>(&app->signOn());
         },
         false, plover::TSignOn::kScreenSize},
        {"register", [&] {
             registerWindow = std::make_unique<plover::TRegister>(app->dm4(), &app->soMain());
             registerWindow->Show();
             return static_cast<QWidget*>(registerWindow.get());
         }},
    };
    EXPECT_EQ(framesOffTheScreen(windows), QStringList()) << OnScreen().toStdString();
}
