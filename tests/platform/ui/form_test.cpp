// Forms: modal result, close query, close handler, activation, and the real dialog service.
#include "platform/ui/buttons.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/form.h"
#include "tests/support/activation.h"
#include "tests/support/scripteddialogs.h"

#include <QCoreApplication>
#include <QTimer>
#include <functional>
#include <string>
#include <gtest/gtest.h>

using namespace platform;

namespace {

class TTestForm : public TForm {
public:
    TTestForm()
    {
        setObjectName(QStringLiteral("TestForm"));
        BtnOK = new TButton(QStringLiteral("OK"), this);
        BtnOK->ModalResult = mrOk;
        BtnAbandon = new TButton(QStringLiteral("Abandon"), this);
        BtnAbandon->ModalResult = 3;
    }
    TButton* BtnOK;
    TButton* BtnAbandon;
    bool allowClose = true;
    int closeResult = mrNone;     // FormClose replaces the result when set
    int activations = 0, firstActivations = 0, reactivations = 0, closes = 0;

protected:
    bool FormCloseQuery() override { return allowClose; }
    void FormClose() override
    {
        ++closes;
        if (closeResult != mrNone)
            SetModalResult(closeResult);
    }
    void FormActivate() override { ++activations; }
    void FormFirstActivate() override { ++firstActivations; }
    void FormReactivate() override { ++reactivations; }
};


int pressAndReport(TButton* button, TForm& form)
{
    button->Click();
    return form.ModalResult();
}

TEST(Form, AButtonsModalResultClosesTheModalFormAndIsShowModalsResult)
{
    testsupport::ScriptedDialogs dialogs;
    TTestForm form;
    dialogs.onForm([&](QWidget&) { return pressAndReport(form.BtnAbandon, form); });
    EXPECT_EQ(form.ShowModal(), 3);
    EXPECT_EQ(form.closes, 1);
    EXPECT_EQ(form.property("modalResult").toInt(), 3);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("TestForm")});
}

TEST(Form, CloseQueryMayRefuseAndFormCloseMayChangeTheResult)
{
    testsupport::ScriptedDialogs dialogs;
    TTestForm form;
    form.allowClose = false;
    dialogs.onForm([&](QWidget&) {
        form.BtnOK->Click();
        EXPECT_EQ(form.ModalResult(), mrNone) << "a refused close leaves no result";
        EXPECT_EQ(form.closes, 0);
        form.allowClose = true;
        form.closeResult = 7;   // the window's own result, as the race-control window does
        return pressAndReport(form.BtnOK, form);
    });
    EXPECT_EQ(form.ShowModal(), 7);
}

TEST(Form, ActivationRunsOnEveryModalShowingAndFirstActivationOnce)
{
    testsupport::ScriptedDialogs dialogs;
    TTestForm form;
    dialogs.onForm([&](QWidget&) {
        EXPECT_EQ(form.activations, 1) << "the form is activated before it is handed to the service";
        return pressAndReport(form.BtnOK, form);
    });
    dialogs.onForm([&](QWidget&) { return pressAndReport(form.BtnOK, form); });
    form.ShowModal();
    form.ShowModal();
    EXPECT_EQ(form.activations, 2);
    EXPECT_EQ(form.firstActivations, 1);
    EXPECT_TRUE(form.Activated());
}

TEST(Form, AFormShownWithoutAWindowManagerCountsItsShowingAsActivation)
{
    TTestForm form;
    form.Show();
    QCoreApplication::sendPostedEvents();   // the queued activation (no waiting)
    QCoreApplication::processEvents();
    EXPECT_EQ(form.firstActivations, 1);
    EXPECT_GE(form.activations, 1);
    form.Close();
    EXPECT_FALSE(form.isVisible());
}

TEST(Form, AReactivationWithinAShowingRunsOnlyTheReactivationHook)
{
    testsupport::ScriptedDialogs dialogs;
    TTestForm form;
    dialogs.onForm([&](QWidget& w) {
        w.show();
        testsupport::BoxClosedOver(w);
        testsupport::BoxClosedOver(w);
        EXPECT_EQ(form.activations, 1) << "a box closing over the form is not a new showing";
        EXPECT_EQ(form.reactivations, 2);
        QEvent activate(QEvent::WindowActivate);   // activated again without losing it: nothing
        QCoreApplication::sendEvent(&w, &activate);
        EXPECT_EQ(form.reactivations, 2);
        return pressAndReport(form.BtnOK, form);
    });
    dialogs.onForm([&](QWidget& w) {
        w.show();
        EXPECT_EQ(form.activations, 2) << "the next showing is activated afresh";
        return pressAndReport(form.BtnOK, form);
    });
    form.ShowModal();
    form.ShowModal();
    EXPECT_EQ(form.reactivations, 2);
}

TEST(Form, TheRealDialogServiceReturnsTheFormsModalResult)
{
    DialogService* scripted = &dialogs();
    setDialogService(nullptr);   // the real service: a real modal loop
    TTestForm form;
    QTimer::singleShot(0, &form, [&] { form.BtnAbandon->Click(); });
    QTimer::singleShot(10000, &form, [&] { form.done(99); });   // only if the click went nowhere
    const int result = form.ShowModal();
    setDialogService(scripted);
    EXPECT_EQ(result, 3);
    EXPECT_FALSE(form.isVisible());
}

// However the form was shown, its button's modal result closes it and ends the showing with that
// result, and so does a result the program sets from outside (a remote close); the form knows it is
// shown modally meanwhile, so the program can tell whether there is a showing to end.
TEST(Form, AModalResultClosesTheFormHoweverItWasShown)
{
    DialogService* scripted = &dialogs();
    setDialogService(nullptr);   // the real service: real modal loops, also where runs are unattended
    const QByteArray unattended = qgetenv("RACEDAY_NONINTERACTIVE");
    qputenv("RACEDAY_NONINTERACTIVE", "0");
    using Show = std::function<int(TTestForm&)>;
    const struct {
        const char* how;
        Show show;
        bool modal;
    } ways[] = {
        {"ShowModal", [](TTestForm& f) { return f.ShowModal(); }, true},
        {"the service's own box", [](TTestForm& f) { return dialogs().customMessageDlg(f, "text", DlgType::Information, mbOK); }, true},
        {"exec", [](TTestForm& f) { return f.exec(); }, true},
        {"non-modal", [](TTestForm& f) { f.Show(); return f.ModalResult(); }, false},
    };
    const struct {
        const char* what;
        std::function<void(TTestForm&)> close;
    } closers[] = {
        {"its button", [](TTestForm& f) { f.BtnAbandon->Click(); }},
        {"a remote close", [](TTestForm& f) { f.SetModalResult(3); }},
    };
    for (const auto& way : ways) {
        for (const auto& closer : closers) {
            SCOPED_TRACE(std::string(way.how) + ", closed by " + closer.what);
            TTestForm form;
            bool modalWhileShown = false;
            auto act = [&] {
                modalWhileShown = form.IsModal();
                closer.close(form);
            };
            QTimer safety;   // only if the close went nowhere: the test ends instead of hanging
            safety.setSingleShot(true);
            QObject::connect(&safety, &QTimer::timeout, &form, [&] { form.done(99); });
            if (way.modal) {
                QTimer::singleShot(0, &form, act);
                safety.start(10000);
            }
            int result = way.show(form);
            if (!way.modal) {
                act();
                result = form.ModalResult();
            }
            EXPECT_EQ(result, 3);
            EXPECT_EQ(modalWhileShown, way.modal);
            EXPECT_FALSE(form.isVisible());
            EXPECT_FALSE(form.IsModal());
            EXPECT_EQ(form.closes, 1);
        }
    }
    qputenv("RACEDAY_NONINTERACTIVE", unattended);
    setDialogService(scripted);
}

// A window on a station's screen: its size, or less where the screen less the manager's frame (a
// title bar) is smaller, never less than its minimum.
TEST(Form, AWindowFitsTheScreenLessItsTitleBar)
{
    const struct {
        QSize wanted, minimum, room, frame, expected;
    } cases[] = {
        {{1024, 768}, {800, 600}, {1280, 720}, {0, 32}, {1024, 688}},    // the front window on the wide screen
        {{1024, 768}, {800, 600}, {1024, 768}, {0, 32}, {1024, 736}},
        {{1280, 720}, {1100, 680}, {1280, 720}, {2, 24}, {1278, 696}},   // a frame the manager gave it
        {{800, 500}, {400, 300}, {1280, 720}, {0, 32}, {800, 500}},      // room to spare: as wanted
        {{1280, 720}, {1100, 680}, {1024, 600}, {0, 32}, {1100, 680}},   // never below its minimum
    };
    for (const auto& c : cases)
        EXPECT_EQ(SizeOnScreen(c.wanted, c.minimum, c.room, c.frame), c.expected)
            << c.room.width() << "x" << c.room.height();
}

} // namespace
