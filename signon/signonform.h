#pragma once
#include <QSize>
// The sign-on window: the seek edits, guest and manual entry, and its panels (the event's boat
// list, the keyboard with the sign key, the race's entries, the race state); it signs helms on and
// off between them, for one race or the event's races through the race picker, takes manual,
// guest and changed entries, and prints the race list.
#include "platform/image/colors.h"
#include "platform/ui/form.h"
#include "signon/core/racelist.h"
#include "signon/core/signonraces.h"

#include <QString>

class QLineEdit;
class QLabel;

namespace platform {
class TButton;
class TToggleButton;
class TNamedColumns;
} // namespace platform

namespace plover {

class TDM1;
class TSoMain;
class TMultiSignInFrm;
class TSOAddDetails;
class TBoatListPanel;
class TRaceListPanel;
class TRaceStatePanel;
class TSignKeyboard;

class TSignOn : public platform::TForm, public TRaceListQuestions {
    Q_OBJECT
public:
    // `front`: the front window (its Tag says whether the station started on line).
    TSignOn(TDM1& dm, const TSoMain& front, QWidget* parent = nullptr);
    // The size the window opens with where the screen has room for it.
    static constexpr QSize kScreenSize{1280, 720};
    ~TSignOn() override;

    // What race control says of the race (the message link): its state and flights.
    TRaceStatePanel& RaceStatePanel() const { return *raceState_; }

    // ---- state ----
    bool fSignOnCanClose = false;
    int fSoFormState = 0;
    QString fSignOnRequestType;
    platform::TColor SignInColor = 0, SignOutColor = 0, NextPrevColor = 0, ActiveColor = 0;

    // ---- columns by name ----
    static int BoatClassCol(const platform::TNamedColumns& g);
    static int SignOnCol(const platform::TNamedColumns& g);
    static int SailNumCol(const platform::TNamedColumns& g);
    static int HelmCol(const platform::TNamedColumns& g);
    static int SingleHCol(const platform::TNamedColumns& g);
    static int CrewCol(const platform::TNamedColumns& g);
    static int ClubCol(const platform::TNamedColumns& g);
    static int SignOnTimeCol(const platform::TNamedColumns& g);
    static int SeriesCol(const platform::TNamedColumns& g);
    static int FlightCol(const platform::TNamedColumns& g);
    // The pictures of images/SignOnL<n>.jpg and SignOnP<n>.jpg (n chosen at random when rotating).
    void LoadPictures();

    // ---- loading ----
    void FormActivate() override;
    int LoadBoatPlaceListToGrid();
    // The event's boats.
    TBoatListPanel& BoatListPanel() const { return *boats_; }
    // The race's entries (the panel reads and shows them).
    TRaceListPanel& RaceListPanel() const { return *raceList_; }
    // The keys the helm types on, with the sign key.
    TSignKeyboard& Keyboard() const { return *keyboard_; }

    // ---- search and keyboard ----
    void SeekButtonClick(bool sail);
    void SeekEditEnter(QLineEdit* edit);
    void SeekTextChanged(QLineEdit* edit);
    void ResetBoatListFilter();
    int GetHelmSignOnState(int& raceRow);
    // The sign key: the chosen boat signed on or off.
    void SignSelectedBoat();
    void MoveBoatSelection(bool down);
    void ResetSeek();
    void EndSeek();
    void EndSeekShowRaceRow();
    void ClearSearch();

    // ---- signing on and off ----
    void boatlistClickCell(QObject* sender, int row, int col);
    bool ConfirmSignIn(const QString& cls, const QString& helm);
    bool ConfirmSignOut(const QString& helm);
    // The race-list row of the entry signed on; 0 when not signed on, -1 when the database did not
    // answer.
    int AddBoatToRaceList(int boatRow);
    void RemoveBoatFromRaceList(const QString& helm);
    void ACGRaceListCheckBoxClick(int col, int row, bool state);
    void UpdateSingleHanded(bool state);
    void ACGRaceListDblClickCell(int row, int col);

    // ---- manual, guest and changed entries ----
    void btnTWCManualSignOnClick();
    void btnGuestSignInClick();
    void SetUpDetailFormForSignIn();
    void DoSignOnDetails(const QString& oldClass, const QString& oldHelm);
    void ApplySignOnDetails(const QString& oldClass, const QString& oldHelm);

    // ---- printing ----
    void BtnPrintRaceGridClick();
    QString LastPrintFile;   // the PDF written when no printer is set up

    // ---- closing ----
    // Race control closes sign-on: every dialog of the window answers cancel and the window
    // closes without a question. Plain method for the message link.
    void Cmd_CloseSignOnForm();
    void Cmd_CloseSoDetailsForm();
    // Every box and dialog the station has open closes without half-done work (race control has
    // moved on): the race picker, helm-name dialog and confirmation answer cancel, the details
    // form closes as by the program, the station's message box as by its OK.
    void CloseOpenBoxes();
    void SetConfirmFrmToCancel();
    void SetHelmNameDlgToCancel();
    void SignIn_Reset();

    // ---- TRaceListQuestions ----
    bool AskYesNo(const QString& question) override;

Q_SIGNALS:
    // The helm is asked to confirm a sign-on or sign-off of one race: the message link's next poll
    // waits its whole period again, so it does not overtake the helm reading.
    void helmAsked();

protected:
    bool FormCloseQuery() override;
    void FormClose() override;
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // The parts of the window it lays out itself: seek edits, guest and manual entry; each
    // returned for its place in the window's grid.
    QWidget* buildSeekPanel();
    QWidget* buildEntryPanel();
    void connectControls();

    // Each control's object name is its field's name.
    platform::TToggleButton* ASTBtnSailSeek = nullptr;
    platform::TToggleButton* ASTBtnHelmSeek = nullptr;
    QLineEdit* edSailSeek = nullptr;
    QLineEdit* edHelmSeek = nullptr;
    QLabel* LblEventSignOn1 = nullptr;
    QLabel* LblEventSignOn2 = nullptr;
    platform::TButton* BtnHelp = nullptr;
    platform::TToggleButton* ASTbtnGuestSignIn = nullptr;
    platform::TToggleButton* ASTbtnTWCManualSignOn = nullptr;
    TSignKeyboard* keyboard_ = nullptr;   // over the picture (top centre)
    TBoatListPanel* boats_ = nullptr;   // the event's boats (lower left)
    TRaceListPanel* raceList_ = nullptr;   // the race's entries (lower centre)
    TRaceStatePanel* raceState_ = nullptr;   // the race state and the flights (lower right)
    TMultiSignInFrm* MultiSignInFrm = nullptr;   // the race picker ("MultiSignInFrm")
    TSOAddDetails* SOAddDetails = nullptr;       // the details form ("SOAddDetails")

    // The races ticked in the race picker.
    TRaceChoice pickedRaces() const;
    void showTexts(const QStringList& texts) const;
    // The race's name as printed over its list.
    QString raceTitle() const;
    void releaseToggles();
    TDM1& dm_;
    TRaceList& rl_;
    const TSoMain& front_;
    QLineEdit* seekEdit_ = nullptr;   // the seek edit being typed into
    bool closedByRaceControl_ = false;
};

} // namespace plover
