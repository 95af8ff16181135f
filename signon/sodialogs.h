#pragma once
// The sign-on window's modal helpers: the message window, the helm-name dialog, the race picker
// of event sign-on and the details form of manual, guest and changed entries.
#include "platform/image/colors.h"
#include "platform/ui/buttons.h"
#include "platform/ui/form.h"
#include "shared/ui/confirm.h"
#include "signon/core/racerecord.h"

#include <QString>
#include <array>

class QBoxLayout;
class QLineEdit;
class QComboBox;
class QCheckBox;
class QLabel;

namespace platform {
class TButton;
class THTMLabel;
class TSmoothButton;
class TTouchKeyboard;
} // namespace platform

namespace plover {

class TRaceList;
class TDM1;

// Height of everything a finger has to hit.
inline constexpr int kTouchHeight = platform::MinTouchHeight;

// The station's message window: a second message while it shows is added below the first.
class TSoShowMsg : public platform::TForm {
    Q_OBJECT
public:
    explicit TSoShowMsg(QWidget* parent = nullptr);
    QString sMsg;
    void ShowMessage(const QString& text);

protected:
    void FormActivate() override;

private:
    platform::THTMLabel* HTMLMsg = nullptr;
    platform::TButton* BtnYes = nullptr;
    bool showing_ = false;   // a message shown now: the next one joins it
};
TSoShowMsg& SoShowMsg();

// The station's confirmation form: its Yes button names what the helm does ("SIGN IN" or
// "SIGN OUT" when the question is about signing in or out, else "Yes"), its other button reads
// "Cancel".
class TSOConfirm : public TProConfirm {
    Q_OBJECT
public:
    explicit TSOConfirm(QWidget* parent = nullptr);
    // The Yes button's caption for a question.
    static QString YesCaption(const QString& message);

protected:
    void FormActivate() override;
    void FormClose() override;
};

// Asks the real helm of a club boat.
class THelmNameDlg : public platform::TForm {
    Q_OBJECT
public:
    explicit THelmNameDlg(QWidget* parent = nullptr);
    bool fCancel = false;   // a remote close: the dialog answers cancel
    // Shows the dialog (the cancel flag of an earlier remote close is cleared first); true with a
    // name of 4 or more characters in `name`.
    bool AskHelmName(QString& name);

protected:
    void FormActivate() override;
    void FormClose() override;

private:
    // Each control's object name is its field's name.
    QLineEdit* edRealHelmName = nullptr;
    platform::TButton* OKBtn = nullptr;
    platform::TButton* btnCancel = nullptr;
    platform::TTouchKeyboard* ASTKbd1 = nullptr;
};
THelmNameDlg& HelmNameDlg();

// The race picker of event sign-on ("EVENT Sign In").
class TMultiSignInFrm : public platform::TForm {
    Q_OBJECT
public:
    TMultiSignInFrm(TRaceRecords& races, const TRaceList& raceList, QWidget* parent = nullptr);

    static constexpr int MaxButtons = MaxEventRaces;
    QString fMsg;
    platform::TColor fMsgColor = platform::clWhite;
    bool fSignOut = false;
    int fCurRaceBtnTag = 0;
    int fMSIFrmDesignHeight = 0;
    int fRaceBtnPnlHeight = 60;

    void SetSignOutMode(bool signOut);
    void SetMultiSignInButtons();
    void SetBtnsForRaces();
    platform::TSmoothButton* GetRaceBtn(int n);
    bool RaceIsSelected(int n) const;
    int RaceState(int n) const { return (n >= 1 && n <= MaxButtons) ? state_[size_t(n)] : -1; }
    void SelectRace(int n);
    void DeSelectRace(int n);
    void BtnALLClick();
    void RaceBtnClick(int n);
    // The colour of palette entry k mod 7.
    static platform::TColor DateColour(int k);

protected:
    void FormActivate() override;

private:
    void drawButton(int n);
    // Each control's object name is its field's name (a row of race buttons: "BtnPanel<row>").
    platform::THTMLabel* HTMLMsg = nullptr;
    QLabel* HTMLabel2 = nullptr;
    platform::TSmoothButton* BtnALL = nullptr;
    std::array<QWidget*, 5> BtnPanel{};                      // [1..4]
    platform::TButton* BtnNo = nullptr;
    platform::TButton* BtnDone = nullptr;
    TRaceRecords& races_;
    const TRaceList& raceList_;
    std::array<platform::TSmoothButton*, MaxButtons + 1> btns_{};
    std::array<int, MaxButtons + 1> state_{};   // 1 ticked, 0 not, -1 no picture (disabled)
};

// The details form of manual, guest and changed entries.
class TSOAddDetails : public platform::TForm {
    Q_OBJECT
public:
    explicit TSOAddDetails(TDM1& dm, QWidget* parent = nullptr);

    QString fsoClass, fsoHelm, fsoSailNum, fsoCrew, fsoClub, fsoSeries;
    bool fsoSingleH = false;
    bool fsoIsTWC = true;
    int fMyModalResult = 0;   // 1 OK, 2 cancel, 12 closed by the program

    // The letter keys (ASTKbd2) are the custom keyboard relabelled by index:
    //   Q .. P
    //   Tab, A .. L, Back
    //   Caps Lock, Z .. M, -, Clear
    //   OK, space bar, OK
    static constexpr int KeyTab = 10, KeyBack = 20, KeyCapsLock = 21, KeyClear = 30, KeyOK = 31, KeyOK2 = 33;

    // Lists of classes (and helms) filled when empty.
    void LoadCombosIfEmpty();
    // The class typed into a class list, matched to its item (ListedBoatClass: "gp14" is the
    // list's "GP14", or its "GP 14" where the list has only that); true when it is a class that
    // may race (the series lists are then filled).
    bool boatClassExit(QComboBox* list);
    void SetSeriesCombos();
    // The item equal to the text ignoring case, taking the item's exact text.
    static bool MatchComboItem(QComboBox* list);
    // The class list's item the typed or picked class names (ListedBoatClass), chosen with its
    // exact text; false when the list holds none.
    static bool MatchClassItem(QComboBox* list);
    void MatchALLComboItemToText();
    // OK pressed: checks and closes when the details are complete.
    void PressOK();
    // A close ordered by the program (race control closed sign-on).
    void CloseByProgram();
    // A new entry: both series lists empty until its class is known.
    void ClearSeriesLists();
    QString LastMessage;   // the last refusal shown

protected:
    void FormActivate() override;
    bool FormCloseQuery() override;
    void FormClose() override;

private:
    // The club members' panel, the guests' panel, the keys below them, and what the controls do.
    QWidget* buildMemberPanel();
    QWidget* buildGuestPanel();
    QBoxLayout* buildKeysPanel();
    void connectControls();

    // Each control's object name is its field's name.
    QWidget* PanelTWC = nullptr;
    QWidget* PanelGuest = nullptr;
    QComboBox *classTWC = nullptr, *HelmTWC = nullptr, *SeriesTWC = nullptr;
    QLineEdit *SailnumTWC = nullptr, *CrewTWC = nullptr;
    QCheckBox* cbSingleHandedTWC = nullptr;
    QComboBox *classGUEST = nullptr, *SeriesGUEST = nullptr;
    QLineEdit *SailNumGUEST = nullptr, *HelmGUEST = nullptr, *CrewGUEST = nullptr, *ClubGUEST = nullptr;
    QCheckBox* cbSingleHandedGUEST = nullptr;
    platform::TButton *btnOkTWC = nullptr, *BtnCancelTWC = nullptr, *btnOkGUEST = nullptr, *BtnCancelGUEST = nullptr;
    // The letter keys and the number pad below the panels; both type into the focused edit or
    // list.
    platform::TTouchKeyboard* ASTKbd2 = nullptr;
    platform::TTouchKeyboard* AdvSmoothTouchKeyBoard1 = nullptr;   // 7 8 9 / 4 5 6 / 1 2 3 / . 0 Back

    void refuse(QWidget* focus, const QString& message);
    // The sail number is within its bound; otherwise the helm is told and the field focused.
    bool sailNumberFits(QLineEdit* sail);
    // The visible panel's series list.
    QComboBox* seriesList() const;
    // A class picked from a class list (or typed there before the series list was touched):
    // the series lists follow it, without a question or message about the class.
    void classChosen(QComboBox* list);
    // The focus moved from `old` to `now`: a class list left is matched to its item; a series
    // list entered without a class, or left with a text that is none of its items, is said once.
    void focusMoved(QWidget* old, QWidget* now);
    // A message box about the series lists; the focus moves where it belongs before the box
    // shows, so closing it brings nothing back.
    void sayOnce(QWidget* focus, const QString& message);
    bool saying_ = false;
    void takeClass(const QString& cls);
    TDM1& dm_;
    TRaceList& raceList_;
};

// Contrast ratio of two colours (1 to 21) and the text colour, black or white, that reads best
// on a background.
double ContrastRatio(platform::TColor a, platform::TColor b);
platform::TColor ReadableTextOn(platform::TColor background);
// The contrast at which text reads (in sunlight too).
inline constexpr double kReadableContrast = 4.5;
// The grey nearest to $808080 that reads on a background at kReadableContrast ($808080 itself
// where it does).
platform::TColor ReadableGreyOn(platform::TColor background);

} // namespace plover
