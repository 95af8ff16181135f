// Every kind of box and dialog Plover shows, on the screen, shown as the program shows it and closed
// by a tap on each of its buttons: the answer the program gets is the button's, and the front
// window behind answers a tap afterwards (nothing is left blocking it). One row per kind of box.
// And Plover started with a keyboard layout file it cannot use: the box says so, OK by a tap, and
// the front window answers.
#include "tests/desktop/bench.h"
#include "tests/support/plover/frontdriver.h"
#include "tests/support/plover/ploverfixture.h"
#include "tests/support/plover/signondriver.h"

#include "platform/ui/dialogs.h"
#include "platform/ui/inputbox.h"
#include "platform/ui/touchkeyboard.h"
#include "signon/signonform.h"
#include "signon/sodialogs.h"
#include "signon/utils.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

using namespace desktop;

namespace {

// A button of a box: tapped on the box once `before` has run (typing, or answers queued for what
// the tap brings up); `after` runs once the tap was taken while the box is still showing.
struct BoxButton {
    QString caption;
    int answer;       // what the program gets back
    QString typed;    // what the box hands back as typed (null: nothing to check)
    std::function<void(QWidget& box)> before = {};
    std::function<void(QWidget& box)> after = {};
};

struct BoxKind {
    const char* kind;
    QString shows;                 // a text the box shows
    std::function<int()> show;     // shows it as the program does; the answer it gets
    std::vector<BoxButton> buttons;
};

QAbstractButton* ButtonOf(QWidget& box, const QString& caption)
{
    for (QAbstractButton* b : box.findChildren<QAbstractButton*>())
        if (b->isVisible() && b->text().remove('&') == caption)
            return b;
    return nullptr;
}

class PloverBoxesOnTheScreen : public plovertest::PloverFixture {
protected:
    void SetUp() override
    {
        REQUIRE_TEST_SERVER();
        folder.copyData("signon-keyboard.layout");
    }
    void TearDown() override
    {
        CloseModalWindows();
        if (app)
            app->dm3().StopPolling();
        PloverFixture::TearDown();
    }

    plover::TSoMain& front() { return app->soMain(); }

    // The front window is shown and active.
    void showFront()
    {
        front().Show();
        ASSERT_TRUE(WaitUntil([this] { return front().isActiveWindow(); })) << "the front window never came\n"
                                                                             << OnScreen().toStdString();
    }
    // The front window takes a tap: its banner counts it.
    void expectFrontAnswersATap()
    {
        const int before = front().BannerClicks;
        Tap(*plovertest::FrontDriver(front()).HTMLStaticText1());
        EXPECT_TRUE(WaitUntil([&] { return front().BannerClicks > before; }))
            << "the front window does not answer a tap\n" << OnScreen().toStdString();
        front().BannerClicks = 0;
    }

    // `show` run from the event loop, as the program runs a box, while the answers given act on
    // it; what it returned once it has, nothing when it never did.
    std::optional<int> shownAsTheProgramShowsIt(const std::function<int()>& show)
    {
        // kept by the showing too: a box that never closes returns after this has
        auto answer = std::make_shared<std::optional<int>>();
        QTimer::singleShot(0, &front(), [answer, show] { *answer = show(); });
        EXPECT_TRUE(answers.Done()) << OnScreen().toStdString();
        WaitUntil([&] { return answer->has_value(); });
        return *answer;
    }

    Answers answers;
    TouchOnly touchOnly;
};

} // namespace

TEST_F(PloverBoxesOnTheScreen, EveryBoxClosesOnATapOnEachOfItsButtons)
{
    createApp("[Installation]\nDATADIR=data\n" + goodSection());
    connectAll();
    platform::setDialogService(nullptr);   // real boxes
    showFront();

    plover::TSignOn& signOn = app->signOn();
    plover::TSOAddDetails& details = *plovertest::SignOnDriver(signOn).SOAddDetails();
    QString typed;
    const std::vector<BoxKind> kinds = {
        {"the station's own box", "The station says this", [] { plover::ShowMsg("The station says this"); return 1; },
         {{"OK", 1}}},
        {"confirmation", "Do you agree to this?",
         [this] { return plover::ConfirmYesNoDlg("Do you agree to this?", &front()) ? 1 : 0; },
         {{"Yes", 1}, {"Cancel", 0}}},
        {"plain information box", "For your information", [] { platform::ShowMessage("For your information"); return 1; },
         {{"OK", 1}}},
        {"helm-name dialog", "Please Enter your Helm Name",
         [&] {
             QString name;
             const bool ok = plover::HelmNameDlg().AskHelmName(name);
             typed = name;
             return ok ? 1 : 0;
         },
         {{"OK", 1, "Nell Hunt",
           [](QWidget& d) {
               TypeOn(*plovertest::HelmNameDriver(static_cast<plover::THelmNameDlg&>(d)).ASTKbd1(), "NELL HUNT");
           }},
          {"Cancel", 0, {}}}},
        {"access-code dialog", "Please enter the access code",
         [&] {
             typed.clear();
             return platform::InputQuery("Access code", "Please enter the access code", typed, true) ? 1 : 0;
         },
         {{"OK", 1, "4711", [](QWidget& d) { TypeOn(*static_cast<platform::TTouchInputBox&>(d).Keys, "4711"); }},
          {"Cancel", 0, {}}}},
        {"the guest form and its refusal", "GUESTS - REGISTER HERE",
         [&] {
             details.fsoIsTWC = false;
             return details.ShowModal();
         },
         {{"Cancel", platform::mrCancel},
          // OK with nothing filled in is refused by the station's box; its OK, then the form's Cancel
          {"OK", platform::mrCancel, {}, [&](QWidget&) { answers.Press("Please give details for ALL of", "OK"); },
           [&](QWidget& d) {
               ASSERT_TRUE(answers.Done()) << OnScreen().toStdString();
               ASSERT_TRUE(WaitUntil([&] { return !plover::SoShowMsg().isVisible() && d.isActiveWindow(); }))
                   << "the refusal did not close\n" << OnScreen().toStdString();
               Tap(*ButtonOf(d, "Cancel"));
           }}}},
    };
    for (const BoxKind& k : kinds) {
        for (const BoxButton& b : k.buttons) {
            SCOPED_TRACE(std::string(k.kind) + ", " + b.caption.toStdString());
            answers.Then(k.shows, [&](QWidget& box) {
                if (b.before)
                    b.before(box);
                QAbstractButton* button = ButtonOf(box, b.caption);
                ASSERT_NE(button, nullptr) << "no button " << b.caption.toStdString() << "\n" << OnScreen().toStdString();
                Tap(*button);
                if (b.after)
                    b.after(box);
            });
            std::optional<int> answer;
            ASSERT_NO_FATAL_FAILURE(answer = shownAsTheProgramShowsIt(k.show));
            ASSERT_TRUE(answer.has_value()) << "the box did not close on its button\n" << OnScreen().toStdString();
            EXPECT_EQ(*answer, b.answer);
            if (!b.typed.isNull())
                EXPECT_EQ(typed, b.typed);
            EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << OnScreen().toStdString();
            ASSERT_TRUE(WaitUntil([this] { return front().isActiveWindow(); })) << OnScreen().toStdString();
            expectFrontAnswersATap();
        }
    }
}

TEST_F(PloverBoxesOnTheScreen, ABadKeyboardLayoutIsSaidAtStartUpAndTheStationStarts)
{
    folder.write("data/signon-keyboard.layout", "row\nkey A width=x\n");
    createApp("[Installation]\nDATADIR=data\nNetworkConnectDelay=1\n" + goodSection());
    platform::setDialogService(nullptr);   // real boxes
    answers.Press("Keyboard layout file not used", "OK");
    EXPECT_EQ(app->StartUp(), 1);
    ASSERT_TRUE(answers.Done()) << OnScreen().toStdString();
    EXPECT_FALSE(plover::SoShowMsg().isVisible());
    showFront();
    expectFrontAnswersATap();
}

// Race control names its next race while a box is open over the front window: the box closes as
// its program expects (the station's box as by OK, a question or the helm-name dialog as Cancel),
// and the front window answers a tap again.
TEST_F(PloverBoxesOnTheScreen, RaceControlsNextRaceClosesTheOpenBox)
{
    createApp("[Installation]\nDATADIR=data\n" + goodSection());
    connectAll();
    platform::setDialogService(nullptr);   // real boxes
    front().Tag = 1;                       // on line: its first activation starts reading race control
    showFront();
    ASSERT_TRUE(WaitUntil([this] { return app->dm3().IsPolling(); })) << "the station does not read race control";

    const struct {
        const char* kind;
        QString shows;
        std::function<int()> show;
        int answer;
        bool boatsMissing;   // the new race's event has no boats here: the station then says so
    } kinds[] = {
        {"the station's own box", "The station says this", [] { plover::ShowMsg("The station says this"); return 1; }, 1, false},
        {"confirmation", "Do you agree to this?",
         [this] { return plover::ConfirmYesNoDlg("Do you agree to this?", &front()) ? 1 : 0; }, 0, true},
        {"helm-name dialog", "Please Enter your Helm Name",
         [] {
             QString name;
             return plover::HelmNameDlg().AskHelmName(name) ? 1 : 0;
         },
         0, true},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.kind);
        answers.Then(k.shows, [&](QWidget&) {
            if (k.boatsMissing)
                answers.Press("Oops: problem loading the list of boats", "OK");
            db->exec("INSERT INTO pro_info (uiMsgID, uiMsgInfo, uiBigStuff) "
                     "VALUES (12, 'Race 2#Spring Series#14:30', 'Next Event: Race 2 Spring Series 14:30')");
        });
        std::optional<int> answer;
        ASSERT_NO_FATAL_FAILURE(answer = shownAsTheProgramShowsIt(k.show));
        ASSERT_TRUE(answer.has_value()) << "race control's next race left the box open\n" << OnScreen().toStdString();
        EXPECT_EQ(*answer, k.answer);
        ASSERT_TRUE(WaitUntil([this] { return front().isActiveWindow(); })) << OnScreen().toStdString();
        expectFrontAnswersATap();
    }
}
