#pragma once
#include "kestrelcore/race.h"
#include "racecontrol/infowindows.h"
#include "racecontrol/kestrelwiring.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class TDM1;
class TDM2;
class TDM3;
class TDM4;
class TDM5;
class TMainForm;
class TRaceCtrl;
class TResults;
class TPursuitWin;
class TPursuitCtrl;
class TCategoryData;
class TGetTimeDlg;
class TPleaseWaitFrm;
class TRaceOptions;
class TpasswdFrm;
class TGetValueDialog;
class TGetDutyForm;
class TProConfirm;
class TCourseDesign;

namespace platform {
class StopSignals;
}

// Kestrel's program entry and the life of its long-lived windows and data modules.
namespace kestrel {

// The mutex name of the single-instance rule (the lock file is named after it).
inline const QString kMutexName = QStringLiteral("Race Kestrel");
inline const QString kAlreadyRunning = QStringLiteral("Zizi Dovarev (Kestrel) is already running!");

// One long-lived window or data module, owned by the application object and handed by reference
// to those that use it; `name` is its design name (DM1, DM4, ...), kept in the creation order.
// `release` is the module's own part of the shut-down, run just before it goes.
template <class T>
class TModule {
public:
    TModule(std::vector<QString>& order, const char* name, std::unique_ptr<T> module,
            std::function<void(T&)> release = {})
        : module_(std::move(module)), release_(std::move(release))
    {
        order.push_back(QString::fromLatin1(name));
    }
    ~TModule()
    {
        if (release_)
            release_(*module_);
    }
    TModule(const TModule&) = delete;
    TModule& operator=(const TModule&) = delete;

    T& operator*() const { return *module_; }
    T* operator->() const { return module_.get(); }
    T* get() const { return module_.get(); }

private:
    std::unique_ptr<T> module_;
    std::function<void(T&)> release_;
};

// Kestrel's composition root: creates every long-lived window and data module once, in the
// design's order (the order of the members below), wires them together, runs the start-up, and
// destroys them in reverse order. Nothing else creates or deletes them.
class TKestrelApp {
public:
    TKestrelApp();
    ~TKestrelApp();
    TKestrelApp(const TKestrelApp&) = delete;
    TKestrelApp& operator=(const TKestrelApp&) = delete;

    // The names of the long-lived modules in creation order.
    const std::vector<QString>& CreationOrder() const { return order_; }

    TMainForm& mainForm() const { return *mainForm_; }
    TDM1& dm1() const { return *dm1_; }
    TDM3& dm3() const { return *dm3_; }
    TDM2& dm2() const { return *dm2_; }
    TRace& race() { return race_; }
    TRaceCtrl& raceCtrl() const { return *raceCtrl_; }
    TResults& results() const { return *results_; }
    TPursuitWin& pursuitWin() const { return *pursuitWin_; }
    TPursuitCtrl& pursuitCtrl() const { return *pursuitCtrl_; }
    TPleaseWaitFrm& pleaseWaitFrm() const { return *pleaseWaitFrm_; }
    TpasswdFrm& passwdFrm() const { return *passwdFrm_; }
    TProConfirm& proConfirm() const { return *proConfirm_; }
    TDM4& dm4() const { return *dm4_; }
    TCategoryData& categoryData() const { return *categoryData_; }
    TMessageWin& messageWin() const { return *messageWin_; }
    TGetTimeDlg& getTimeDlg() const { return *getTimeDlg_; }
    TRaceOptions& raceOptions() const { return *raceOptions_; }
    TGetValueDialog& getValueDialog() const { return *getValueDialog_; }
    TGetDutyForm& getDutyForm() const { return *getDutyForm_; }
    TDM5& dm5() const { return *dm5_; }
    TCourseDesign& courseDesign() const { return *courseDesign_; }

    // Start-up after the modules exist: the start-up window, caption, control-box check and
    // messages. Returns the main window's Tag (greater than 0: the program runs).
    int StartUp();

private:
    std::vector<QString> order_;   // first: every module adds its name as it is created
    TDialogOfficer officer_;       // the race officer's answers; the race keeps a reference to it
    TModule<TMainForm> mainForm_;
    TModule<TDM1> dm1_;
    TModule<TDM3> dm3_;
    TModule<TDM2> dm2_;
    TRace race_;                   // not a design module: the race on DM1, DM3 and DM2, made once they exist
    TModule<TRaceCtrl> raceCtrl_;
    TModule<TDM4> dm4_;
    TModule<TResults> results_;
    TModule<TPursuitWin> pursuitWin_;
    TModule<TPursuitCtrl> pursuitCtrl_;
    TModule<TCategoryData> categoryData_;
    TMessageWinFacts messageFacts_;   // what the message window reads of DM1 and DM2
    TModule<TMessageWin> messageWin_;
    TModule<TGetTimeDlg> getTimeDlg_;
    TModule<TPleaseWaitFrm> pleaseWaitFrm_;
    TModule<TRaceOptions> raceOptions_;
    TModule<TpasswdFrm> passwdFrm_;
    TModule<TGetValueDialog> getValueDialog_;
    TModule<TGetDutyForm> getDutyForm_;
    TModule<TProConfirm> proConfirm_;
    TModule<TDM5> dm5_;
    TModule<TCourseDesign> courseDesign_;
};

// After a good connection: the control-box check (its result: -1 Quit, else added to the main
// window's Tag), then messages 1 and 10 to the sign-on station whatever the check said. When
// start-up does not go on (Tag 0 or less) after 1 and 10 went out, message 0 tells the sign-on
// station that Kestrel is off line again. Returns the new Tag.
int HandOverToBoxCheck(int mainTag, const std::function<int()>& boxCheck, TDM2& dm2);

// A stop asked by the system (SIGTERM at a system shut-down, SIGINT from Ctrl+C) runs the main
// window's shut-down without its questions, then `quit` (which ends the event loops).
void StopOnSignals(platform::StopSignals& signals, TMainForm& main, std::function<void()> quit);

// The whole program; returns the exit code.
int RunKestrel(int argc, char** argv);

} // namespace kestrel
