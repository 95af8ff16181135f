#pragma once
#include "platform/ui/form.h"

#include <QStringList>
#include <array>
#include <functional>

class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class TDM2;
class TRaceProgramme;
class TRaceRecords;
namespace platform {
class TButton;
class THTMLabel;
class TUITimer;
} // namespace platform

// The message window: the welcome text at start-up (which follows the sign-on station's state
// while it is open), the instructions for a manual race, or any text. Tag counts the messages
// loaded (0: none yet).
class TMessageWin : public platform::TForm {
    Q_OBJECT
public:
    explicit TMessageWin(QWidget* parent = nullptr);

    // What the texts need (the program's defaults read DM2 and DM1).
    std::function<int()> SignOnState;         // the sign-on station's last state
    std::function<int()> NumRaces;            // races of the day's programme (0: none planned)
    std::function<int()> ThisRaceStatus;      // ThisRace's status digit

    int fStartSoState = 0;
    platform::THTMLabel* HTMLMessage = nullptr;
    platform::TButton* BtnOK = nullptr;
    platform::TUITimer* Timer1 = nullptr;

    // "Welcome", "MANUAL" or any other type (then sMsg is the text); the caller then shows it.
    void LoadMessage(const QString& sMsgType, const QString& sMsg = {});
    void SetWelcomeMsg();
    void ManualMsg();
    void Timer1Timer();
    void BtnOKClick();

    static QString WelcomeText(int signOnState, int numRaces);
    static QString ManualText(int raceStatus);
};

// The please-wait window (not modal).
class TPleaseWaitFrm : public platform::TForm {
    Q_OBJECT
public:
    explicit TPleaseWaitFrm(QWidget* parent = nullptr);

    static const QString kTemplate;
    QString PlsWaitMsg;
    platform::THTMLabel* HTMLMsg = nullptr;

    void SetMsg(const QString& sMsg) { PlsWaitMsg = sMsg; }
    // The template with its first "[msg]" (any case) replaced.
    static QString Filled(const QString& templ, const QString& msg);

protected:
    void FormActivate() override;
    bool FormCloseQuery() override { return true; }
    void FormClose() override;
};

// The duty form: the duty team and notes on each race of the day, stored per day in
// duty_userinfo through the race programme.
class TGetDutyForm : public platform::TForm {
    Q_OBJECT
public:
    TGetDutyForm(TRaceProgramme& programme, TRaceRecords& races, QWidget* parent = nullptr);

    static constexpr int MaxRaceTabs = 9;

    QLineEdit* PRO_name = nullptr;
    QLineEdit* ARO_name = nullptr;
    QPlainTextEdit* Other_Info = nullptr;
    QTabWidget* RacePages = nullptr;
    std::array<QWidget*, MaxRaceTabs + 1> AdvTabSheet{};   // [1..9]
    std::array<QPlainTextEdit*, MaxRaceTabs + 1> Race{};   // [1..9]
    platform::TButton* btnSave = nullptr;
    platform::TButton* btnHelp = nullptr;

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
    bool SaveDutyInfo();
    void btnHelpClick();
    void ARO_nameExit();

Q_SIGNALS:
    void helpRequested(int topic);

protected:
    void FormActivate() override;
    bool FormCloseQuery() override;

private:
    QString tabCaption(int k) const;
    TRaceProgramme& programme_;
    TRaceRecords& races_;
    QStringList arUserInfo;
};

extern TMessageWin* MessageWin;
extern TPleaseWaitFrm* PleaseWaitFrm;
extern TGetDutyForm* GetDutyForm;
