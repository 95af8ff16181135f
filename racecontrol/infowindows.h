#pragma once
#include "platform/ui/form.h"

#include <QStringList>
#include <array>

class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class TDM1;
class TDM2;
class TRaceProgramme;
class TRaceRecords;
struct TDutyStoreProblem;
namespace platform {
class TButton;
class TFormKeys;
class THTMLabel;
class TUITimer;
} // namespace platform

// What the message window's texts read.
class MessageWinPort {
public:
    virtual ~MessageWinPort() = default;
    virtual int SignOnState() const = 0;      // the sign-on station's last state
    virtual int NumRaces() const = 0;         // races of the day's programme (0: none planned)
    virtual int ThisRaceStatus() const = 0;   // ThisRace's status digit
};

// The program's: DM2's record of the sign-on station, DM1's programme and race of the day.
class TMessageWinFacts final : public MessageWinPort {
public:
    TMessageWinFacts(const TDM1& dm1, const TDM2& dm2) : dm1_(dm1), dm2_(dm2) {}
    int SignOnState() const override;
    int NumRaces() const override;
    int ThisRaceStatus() const override;

private:
    const TDM1& dm1_;
    const TDM2& dm2_;
};

// The message window: the welcome text at start-up (which follows the sign-on station's state
// while it is open), the instructions for a manual race, or any text. Tag counts the messages
// loaded (0: none yet).
class TMessageWin : public platform::TForm {
    Q_OBJECT
public:
    explicit TMessageWin(const MessageWinPort& facts, QWidget* parent = nullptr);

    int fStartSoState = 0;
    platform::TUITimer* Timer1 = nullptr;   // the sign-on state looked at again every second

    // "Welcome", "MANUAL" or any other type (then sMsg is the text); the caller then shows it.
    void LoadMessage(const QString& sMsgType, const QString& sMsg = {});
    void SetWelcomeMsg();
    void ManualMsg();
    void Timer1Timer();
    void BtnOKClick();

    static QString WelcomeText(int signOnState, int numRaces);
    static QString ManualText(int raceStatus);

private:
    const MessageWinPort& facts_;
    platform::THTMLabel* HTMLMessage = nullptr;
    platform::TButton* BtnOK = nullptr;
};

// The please-wait window (not modal).
class TPleaseWaitFrm : public platform::TForm {
    Q_OBJECT
public:
    explicit TPleaseWaitFrm(QWidget* parent = nullptr);

    static const QString kTemplate;
    QString PlsWaitMsg;

    void SetMsg(const QString& sMsg) { PlsWaitMsg = sMsg; }
    // The template with its first "[msg]" (any case) replaced.
    static QString Filled(const QString& templ, const QString& msg);

protected:
    void FormActivate() override;
    bool FormCloseQuery() override { return true; }
    void FormClose() override;

private:
    platform::THTMLabel* HTMLMsg = nullptr;
};

// The duty form: the duty team and notes on each race of the day, stored per day in
// duty_userinfo through the race programme.
class TGetDutyForm : public platform::TForm {
    Q_OBJECT
public:
    TGetDutyForm(TRaceProgramme& programme, TRaceRecords& races, QWidget* parent = nullptr);

    static constexpr int MaxRaceTabs = 9;

    QStringList UserInfo() const { return arUserInfo; }
    QString PROname() const;
    QString AROname() const;
    QString OtherInfo() const;

    // The form works on the programme row of DM1's current race (ThisRaceNum), set by the caller.
    bool LoadDutyInfoToForm();
    void SetVisibleRaceTabs(int iNumRaces);
    void SetTabToRace(int iRaceNum);
    void AddRaceNameToInfo(int iRaceNum);
    QString GetRaceInfo(int iRacenum);
    void buildUserInfo();
    // False when nothing was stored; `problem` (when given) then says which field and why.
    bool SaveDutyInfo(TDutyStoreProblem* problem = nullptr);
    // The control of a duty field ("PRO_name", "Race3" ...), nullptr for any other name.
    QWidget* DutyFieldControl(const QString& field) const;
    void btnHelpClick();
    void ARO_nameExit();

Q_SIGNALS:
    void helpRequested(int topic);

protected:
    void FormActivate() override;
    bool FormCloseQuery() override;

private:
    // ---- controls (found by their object names, which are their design names) ----
    QLineEdit* PRO_name = nullptr;
    QLineEdit* ARO_name = nullptr;
    QPlainTextEdit* Other_Info = nullptr;
    QTabWidget* RacePages = nullptr;
    std::array<QWidget*, MaxRaceTabs + 1> AdvTabSheet{};   // [1..9]
    std::array<QPlainTextEdit*, MaxRaceTabs + 1> Race{};   // [1..9]
    platform::TFormKeys* Keys = nullptr;   // the letter keys that type into the names and notes
    platform::TButton* btnSave = nullptr;
    platform::TButton* btnHelp = nullptr;

    QString tabCaption(int k) const;
    // The racID of the race whose notes tab k holds (0 when the tab holds no race).
    int tabRaceID(int k) const;
    // The stored notes of the races (columns Race1..Race9 and the race each belongs to) put into
    // the tabs of the races as the programme has them now.
    void placeRaceNotes(const std::array<QString, MaxRaceTabs + 1>& notes, const QStringList& raceIDs);
    // The field as the race officer knows it.
    QString dutyFieldTitle(const QString& field) const;
    TRaceProgramme& programme_;
    TRaceRecords& races_;
    QStringList arUserInfo;
    int visibleTabs_ = MaxRaceTabs;
};
