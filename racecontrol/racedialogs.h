#pragma once
#include "platform/ui/form.h"

#include <QString>
#include <QTime>
#include <functional>

class QLabel;
namespace platform {
class TButton;
class TFormKeys;
class THTMLabel;
class TMaskEdit;
class TSmoothButton;
class TTouchKeypad;
} // namespace platform
class QLineEdit;

// The race options dialog: automatic or manual start, average-lap scoring. Its Tag is the choice
// (11 automatic, 22 manual); every showing starts with "Auto".
class TRaceOptions : public platform::TForm {
    Q_OBJECT
public:
    explicit TRaceOptions(QWidget* parent = nullptr);
    static constexpr int MinWidth = 520;   // the choice and its explanations side by side

    QString LogMsgs;            // text collected for the closing log line
    int iNumFlights = 0;
    QString sSerHandicap;       // the race's handicap series; empty when none
    bool AvLapScoring = false;
    bool IsPursuit = false;
    // Why the race has no start sequence to run; not empty: Auto is not offered, the race is run
    // Manual, and the dialog says why.
    QString SequenceProblem;

    void SetRaceType();
    void sbAutoClick();
    void sbManualClick();
    void asbAvLapScoringClick();
    void BtnOKClick();
    void BtnHelpClick();
    // Picture index of the average-lap button: 1 on, 0 off.
    int AvLapPicture() const { return AvLapScoring ? 1 : 0; }

Q_SIGNALS:
    void helpRequested(int topic);

protected:
    void FormActivate() override;

private:
    platform::THTMLabel* LblTitle = nullptr;
    platform::THTMLabel* LblFlights = nullptr;
    platform::THTMLabel* LblRaceType = nullptr;
    QWidget* PnlSeries = nullptr;
    platform::THTMLabel* LblHandicap = nullptr;
    platform::TSmoothButton* sbAuto = nullptr;
    platform::TSmoothButton* sbManual = nullptr;
    platform::THTMLabel* LblAuto = nullptr;
    platform::THTMLabel* LblManual = nullptr;
    platform::THTMLabel* LblNoSequence = nullptr;
    platform::TSmoothButton* asbAvLapScoring = nullptr;
    platform::TButton* BtnOK = nullptr;
    platform::TButton* BtnHelp = nullptr;

    // Tall enough for its wrapped texts at its width.
    void fitTexts();
    void showAvLap();
};

// The start-time dialog: NewTime in, the accepted time out. Only "OK" closes it.
class TGetTimeDlg : public platform::TForm {
    Q_OBJECT
public:
    explicit TGetTimeDlg(QWidget* parent = nullptr);
    ~TGetTimeDlg() override;

    QTime NewTime;

    // Leaving the edit: the text read as a time; a time outside 06:00:00..21:36:00 (both
    // excluded) only after Yes to the question. True when NewTime took it.
    bool mEdStartTimeExit();

    static constexpr const char* kTimeMask = "!00:00:00;1;_";
    // A time later than 06:00:00 and earlier than 21:36:00.
    static bool PlausibleStartTime(const QTime& t);

protected:
    void FormActivate() override;
    bool FormCloseQuery() override;

private:
    platform::TMaskEdit* mEdStartTime = nullptr;
    platform::TFormKeys* Keys = nullptr;   // the number pad that types the time
    platform::TButton* BtnOK = nullptr;
};

// The integer value dialog of the admin menu.
class TGetValueDialog : public platform::TForm {
    Q_OBJECT
public:
    explicit TGetValueDialog(QWidget* parent = nullptr);

    int currentValue() const { return fValue; }
    void SetcurrentValue(int v);
    int Min() const { return fMin; }
    void SetMin(int v);
    int Max() const { return fMax; }
    void SetMax(int v);
    int Default() const { return fDefault; }
    void SetDefault(int v);
    void SetPrompt(const QString& msg);
    // The entry, trimmed, as an integer; EConvertError when it is not a number.
    int Result() const;

    // The edit mask for a maximum: as many "9" as the maximum has digits (1..4), then ";0;_".
    static QString MaskForMax(int max);

protected:
    void FormActivate() override;

private:
    QLabel* lblPromptMsg = nullptr;
    QLabel* lblMin = nullptr;
    QLabel* lblMax = nullptr;
    QLabel* lblDefault = nullptr;
    platform::TMaskEdit* MaskEdit1 = nullptr;
    platform::TFormKeys* Keys = nullptr;   // the number pad that types the value
    platform::TButton* BtnUseDefault = nullptr;
    platform::TButton* BtnOK = nullptr;
    platform::TButton* BtnCancel = nullptr;
    int fValue = 0, fMin = 0, fMax = 0, fDefault = 0;
};

// The numeric password dialog with its touch keypad. "OK" is enabled exactly when the typed text
// equals the access code; the code comes from the showing program's settings and has no built-in
// value (an empty code never enables "OK"). Typed digits are shown masked.
class TpasswdFrm : public platform::TForm {
    Q_OBJECT
public:
    explicit TpasswdFrm(QWidget* parent = nullptr);

    void SetAccessCode(const QString& code);

    void Edit1Change();
    // The keypad's key: a digit is typed, Back (8) deletes the last character, "*" does nothing.
    void KeypadKey(int keyCode);

protected:
    void FormActivate() override;

private:
    QLineEdit* Edit1 = nullptr;
    platform::TButton* BtnOK = nullptr;
    platform::TButton* BtnCancel = nullptr;
    platform::TTouchKeypad* Keypad = nullptr;
    QString accessCode_;
};

// The Yes/No asked before an Abandon button abandons the race: a stray tap must not end a running
// race. True on Yes (logged either way).
bool ConfirmAbandonRace();
