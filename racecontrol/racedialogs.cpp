/*
 * Builds the race officer's small modal dialogs: the race options (Auto or Manual start,
 * average-lap scoring), the expected start time, a bounded integer value, a numeric password, and
 * the abandon confirmation. The caller fills each form's public fields before showing it. Each
 * FormActivate then redraws the form from those fields. After OK the caller reads the answer back:
 * Tag and AvLapScoring from the race options, NewTime from the start-time dialog, Result() from
 * the value dialog. Nothing in these forms touches the race itself; they only ask and log.
 */
#include "racecontrol/racedialogs.h"

#include "platform/os/environment.h"
#include "racecontrol/helpwindow.h"
#include "platform/ui/application.h"
#include "platform/ui/buttons.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formkeys.h"
#include "platform/ui/htmlabel.h"
#include "platform/ui/keypad.h"
#include "platform/ui/maskedit.h"
#include "shared/ui/confirm.h"
#include "shared/log.h"
#include "shared/timeutils.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

using namespace platform;

// ---- race options ---------------------------------------------------------------------------------

TRaceOptions::TRaceOptions(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("RaceOptions"));
    SetCaption(QStringLiteral("Race Options"));
    // F1 and the Help button share one path, BtnHelpClick, so both log the request and emit the
    // same help topic.
    BindF1(this, [this] { BtnHelpClick(); });
    auto* layout = new QVBoxLayout(this);
    LblTitle = new THTMLabel(this);
    LblTitle->SetHTMLText(QStringLiteral("Please choose your Starting Method - Auto or Manual"));
    LblRaceType = new THTMLabel(this);
    LblFlights = new THTMLabel(this);
    // The panel carries only the handicap-series line; FormActivate hides the whole panel for a
    // pursuit race.
    PnlSeries = new QWidget(this);
    auto* seriesLayout = new QVBoxLayout(PnlSeries);
    LblHandicap = new THTMLabel(PnlSeries);
    LblHandicap->setObjectName(QStringLiteral("LblHandicap"));
    seriesLayout->addWidget(LblHandicap);

    auto* choice = new QGridLayout;
    // Auto and Manual are two separate buttons rather than a group; the click handlers and
    // FormActivate keep exactly one of them down.
    sbAuto = new TSmoothButton(QStringLiteral("Auto"), this, true);
    sbAuto->setObjectName(QStringLiteral("sbAuto"));
    sbManual = new TSmoothButton(QStringLiteral("Manual"), this, true);
    sbManual->setObjectName(QStringLiteral("sbManual"));
    sbManual->SetHint(QStringLiteral("do NOT select for Handicap races!"));
    LblAuto = new THTMLabel(this);
    LblAuto->SetHTMLText(QStringLiteral("<P>Auto ( <B>with</B> lights, sounds and timings)</B>"));
    LblManual = new THTMLabel(this);
    LblManual->SetHTMLText(QStringLiteral("<P>Manual ( <B>NO</B> lights,sounds or timings)</P>"));
    choice->addWidget(sbAuto, 0, 0);
    choice->addWidget(LblAuto, 0, 1);
    choice->addWidget(sbManual, 1, 0);
    choice->addWidget(LblManual, 1, 1);
    // Stays hidden until FormActivate finds a SequenceProblem, and it is hidden again on the next
    // activation that finds none.
    LblNoSequence = new THTMLabel(this);
    LblNoSequence->setObjectName(QStringLiteral("LblNoSequence"));
    LblNoSequence->setVisible(false);
    asbAvLapScoring = new TSmoothButton(QStringLiteral("Av. Lap Scoring"), this, true);
    asbAvLapScoring->setObjectName(QStringLiteral("asbAvLapScoring"));
    BtnOK = new TButton(QStringLiteral("OK"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnHelp = new TButton(QStringLiteral("Help"), this);
    BtnHelp->setObjectName(QStringLiteral("BtnHelp"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(asbAvLapScoring);
    buttons->addStretch(1);
    buttons->addWidget(BtnHelp);
    buttons->addWidget(BtnOK);

    layout->addWidget(LblTitle);
    layout->addWidget(LblRaceType);
    layout->addWidget(LblFlights);
    layout->addWidget(PnlSeries);
    layout->addLayout(choice);
    layout->addWidget(LblNoSequence);
    layout->addLayout(buttons);

    sbAuto->OnClick = [this](QObject*) { sbAutoClick(); };
    sbManual->OnClick = [this](QObject*) { sbManualClick(); };
    asbAvLapScoring->OnClick = [this](QObject*) { asbAvLapScoringClick(); };
    BtnOK->OnClick = [this](QObject*) { BtnOKClick(); };
    BtnHelp->OnClick = [this](QObject*) { BtnHelpClick(); };
    // Auto starts down and SetRaceType runs at once, so Tag is already 11 before the first
    // activation.
    sbAuto->SetDown(true);
    SetRaceType();
    setMinimumWidth(MinWidth);
}

// The layout is activated first so the HTML labels' wrapped heights are known. The form then only
// ever grows: at width 400, needing 520 with height 480, it becomes 400 by 520; needing 300, it
// keeps 480.
void TRaceOptions::fitTexts()
{
    layout()->activate();
    const int need = layout()->totalHeightForWidth(width());
    if (need > height())
        resize(width(), need);
}

void TRaceOptions::SetRaceType()
{
    // Tag holds the choice: 22 when Manual is down, otherwise 11. This includes the case where
    // neither button is down.
    Tag = sbManual->Down() ? 22 : 11;
}

void TRaceOptions::showAvLap()
{
    // The button's down state follows AvLapScoring, but the "ON" badge follows AvLapPicture()
    // alone, so the two can show different things.
    asbAvLapScoring->SetDown(AvLapScoring);
    asbAvLapScoring->SetBadge(AvLapPicture() == 1 ? QStringLiteral("ON") : QString());
}

void TRaceOptions::FormActivate()
{
    // Without a start sequence nothing could run an automatic start: the race is run Manual.
    const bool autoPossible = SequenceProblem.isEmpty();
    // Both buttons are reset on every activation, so a choice from an earlier showing is not
    // carried over; a usable sequence always starts as Auto.
    sbAuto->setEnabled(autoPossible);
    sbAuto->SetDown(autoPossible);
    sbManual->SetDown(!autoPossible);
    SetRaceType();
    LblNoSequence->setVisible(!autoPossible);
    if (!autoPossible)
        LblNoSequence->SetHTMLText(
            QStringLiteral("<P><B><FONT color=\"#B00000\">AUTO is not possible for this race:</FONT></B> its start "
                           "sequence could not be read (") + platform::PlainInHtml(SequenceProblem)
            + QStringLiteral("). Run it MANUAL, with the starts given from the committee boat, or have the sequence "
                             "file mended and choose the race again.")
            + (sSerHandicap.isEmpty() ? QString()
                                      : QStringLiteral(" <B>Write down the Flight START times</B> and enter them on the "
                                                       "Results page, else the Handicap Race cannot be scored."))
            + QStringLiteral("</P>"));
    // iNumFlights is shown as set by the caller; it is not checked here.
    LblFlights->SetHTMLText(QStringLiteral("<P align=\"center\"><FONT size=\"12\">( Note: There ") + QStringLiteral("are<B> ")
                            + QString::number(iNumFlights) + QStringLiteral("</B> Flights in this race)</FONT></P>"));
    // For a pursuit race the handicap line is neither shown nor rebuilt, so it keeps whatever text
    // an earlier standard race gave it.
    PnlSeries->setVisible(!IsPursuit);
    if (!IsPursuit) {
        QString line = QStringLiteral("<P align=\"center\">Handicap Series: ");
        if (!sSerHandicap.isEmpty()) {
            // The series name goes through PlainInHtml before it is put into the label's HTML.
            line += QStringLiteral("<B><FONT color=\"#FF0080\">") + platform::PlainInHtml(sSerHandicap) + QStringLiteral("</FONT></B></P>");
            // Auto is only recommended where it can be taken: the line above says why it cannot.
            if (autoPossible)
                line += QStringLiteral("<B><FONT color=\"#CC0040\">Recommend AUTO because there are HANDICAP Series!</FONT></B></P>");
        } else
            line += QStringLiteral("<B>NONE</B> - you may use MANUAL & record finish positions only if you wish</P>");
        LblHandicap->SetHTMLText(line);
    }
    showAvLap();
    LblRaceType->SetHTMLText(IsPursuit ? QStringLiteral("<P><B><FONT color=\"#FF0080\">Pursuit</FONT></B></P>")
                                       : QStringLiteral("<P><B><FONT color=\"#000080\">Standard</FONT></B></P>"));
    // Runs last because the labels set above change the height the form needs.
    fitTexts();
}

void TRaceOptions::sbAutoClick()
{
    if (!SequenceProblem.isEmpty())
        return;   // no sequence to run
    LogMsg(QStringLiteral(">>> USER CLICK - chose RaceOption = AUTO: "), 2);
    sbAuto->SetDown(true);
    sbManual->SetDown(false);
    SetRaceType();
}

void TRaceOptions::sbManualClick()
{
    LogMsg(QStringLiteral(">>> USER CLICK - RaceOption = MANUAL: "), 2);
    sbManual->SetDown(true);
    sbAuto->SetDown(false);
    // The warning is asked only when handicap series exist and Auto was possible; without a
    // sequence, LblNoSequence has already given the same warning. Answering No puts Auto back
    // down.
    if (!sSerHandicap.isEmpty() && SequenceProblem.isEmpty()
        && !ConfirmYesNo(QStringLiteral("You MUST write down the Flight START times and enter them on the Results page, \r")
                         + QStringLiteral(" else we cannot score a Handicap Race\rStill choose MANUAL?"))) {
        sbAuto->SetDown(true);
        sbManual->SetDown(false);
    }
    SetRaceType();
}

void TRaceOptions::asbAvLapScoringClick()
{
    // Only the flag and its display change here; the caller reads AvLapScoring once OK closes the
    // form.
    AvLapScoring = !AvLapScoring;
    showAvLap();
}

void TRaceOptions::BtnOKClick()
{
    LogMsgs = QStringLiteral(">>> RaceOptions OK button clicked:");
    SetRaceType();
    LogMsg(LogMsgs + QStringLiteral(" (INFO: (Exit RaceOptionsForm: RaceType set ")
               + (Tag == 22 ? QStringLiteral(" to MANUAL)") : QStringLiteral(" to AUTO)")),
           3);
    // SetRaceType ran just above, so the Tag the caller reads always matches the buttons as they
    // stand at OK.
    SetModalResult(mrOk);
}

void TRaceOptions::BtnHelpClick()
{
    LogMsg(QStringLiteral(">>> User clicked the RaceOptionsForm Help button"), 2);
    // The form shows no help itself; it emits topic 6 for whatever listens to helpRequested.
    Q_EMIT helpRequested(6);
}

// ---- start time -----------------------------------------------------------------------------------

TGetTimeDlg::TGetTimeDlg(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("GetTimeDlg"));
    SetCaption(QStringLiteral(" Race Start Time"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Set the (expected) Start time for the Race"), this));
    mEdStartTime = new TMaskEdit(this);
    mEdStartTime->setObjectName(QStringLiteral("mEdStartTime"));
    // The mask comes from kTimeMask; the text is parsed only in mEdStartTimeExit.
    mEdStartTime->SetEditMask(QString::fromLatin1(kTimeMask));
    // The entry is read once when it is left: OK after that asks nothing again.
    mEdStartTime->OnExit = [this](QObject*) {
        // Clearing the modified flag first means FormCloseQuery will not read the same entry a
        // second time.
        mEdStartTime->setModified(false);
        mEdStartTimeExit();
    };
    layout->addWidget(mEdStartTime);
    Keys = new TFormKeys(this);
    layout->addWidget(Keys);
    BtnOK = new TButton(QStringLiteral("OK"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnOK->setDefault(true);
    // OK is the only way out: FormCloseQuery refuses any other modal result, and the close button
    // is removed below.
    BtnOK->ModalResult = mrOk;
    layout->addWidget(BtnOK, 0, Qt::AlignHCenter);
    setWindowFlag(Qt::WindowCloseButtonHint, false);
}

TGetTimeDlg::~TGetTimeDlg()
{
    platform::OutputDebugString(QStringLiteral("GetTimeDlg Destroy"));
}

// Both bounds are strict. 06:00:00 and 21:36:00 count as implausible and bring up the question;
// 06:00:01 does not.
bool TGetTimeDlg::PlausibleStartTime(const QTime& t)
{
    return t > QTime(6, 0, 0) && t < QTime(21, 36, 0);
}

void TGetTimeDlg::FormActivate()
{
    // NewTime is both the input and the answer. The caller sets it before showing the dialog and
    // reads it after.
    mEdStartTime->SetText(NewTime.toString(QStringLiteral("hh:mm:ss")));
}

// Returns true only when NewTime took the entered time. On a parse failure the edit is put back to
// NewTime. When the officer answers No to an implausible time, NewTime stays as it was and the
// edit is left as typed.
bool TGetTimeDlg::mEdStartTimeExit()
{
    QTime t;
    try {
        t = SecsToTime(TimeStrToSecs(mEdStartTime->EditText()));
    } catch (const EConvertError&) {
        // Not a time: not taken, and the officer told why; the edit shows the time that stays.
        const QString kept = NewTime.toString(QStringLiteral("hh:mm:ss"));
        ShowMessage(QStringLiteral("\"") + mEdStartTime->EditText().trimmed() +
                    QStringLiteral("\" is not a time of day (hh:mm:ss, at most 23:59:59): the start time stays ") + kept);
        mEdStartTime->SetText(kept);
        mEdStartTime->setModified(false);
        return false;
    }
    if (!PlausibleStartTime(t)
        && MessageDlg(QStringLiteral("Time seems too early or late, are you sure this is OK ?"), DlgType::Confirmation,
                      mbYes | mbNo)
               != mrYes)
        return false;
    NewTime = t;
    return true;
}

bool TGetTimeDlg::FormCloseQuery()
{
    // Only "OK" closes it; the edit is read as when it is left (unless it already was).
    if (ModalResult() != mrOk)
        return false;
    // Focus still in the edit means OnExit has not yet fired for this entry, so the entry is read
    // here instead.
    if (mEdStartTime->hasFocus() || mEdStartTime->isModified()) {
        mEdStartTime->setModified(false);
        // An unchanged text is not read again, which avoids a second "too early or late" question
        // for the time already held. The dialog closes either way, and a rejected entry leaves
        // NewTime unchanged.
        if (mEdStartTime->EditText() != NewTime.toString(QStringLiteral("hh:mm:ss")))
            mEdStartTimeExit();
    }
    return true;
}

// ---- integer value --------------------------------------------------------------------------------

TGetValueDialog::TGetValueDialog(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("GetValueDialog"));
    SetCaption(QStringLiteral("Set Value"));
    auto* layout = new QGridLayout(this);
    lblPromptMsg = new QLabel(this);
    lblPromptMsg->setWordWrap(true);
    lblMin = new QLabel(this);
    lblMax = new QLabel(this);
    lblDefault = new QLabel(this);
    MaskEdit1 = new TMaskEdit(this);
    MaskEdit1->setObjectName(QStringLiteral("MaskEdit1"));
    BtnUseDefault = new TButton(QStringLiteral("Use Default"), this);
    BtnUseDefault->setObjectName(QStringLiteral("BtnUseDefault"));
    BtnOK = new TButton(QStringLiteral("OK"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    // OK and Cancel close the dialog only through their modal results; the value itself is read
    // afterwards through Result().
    BtnOK->ModalResult = mrOk;
    BtnOK->setDefault(true);   // the keys' Enter
    BtnCancel = new TButton(QStringLiteral("Cancel"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnCancel->ModalResult = mrCancel;
    layout->addWidget(lblPromptMsg, 0, 0, 1, 3);
    layout->addWidget(new QLabel(QStringLiteral("Min."), this), 1, 0);
    layout->addWidget(lblMin, 1, 1);
    layout->addWidget(new QLabel(QStringLiteral("Max."), this), 2, 0);
    layout->addWidget(lblMax, 2, 1);
    layout->addWidget(new QLabel(QStringLiteral("Default"), this), 3, 0);
    layout->addWidget(lblDefault, 3, 1);
    layout->addWidget(new QLabel(QStringLiteral("Set Value:"), this), 4, 0);
    layout->addWidget(MaskEdit1, 4, 1);
    TFormKeys::SetKind(MaskEdit1, TFormKeys::Kind::Digits);   // its mask is set on each showing
    Keys = new TFormKeys(this);
    layout->addWidget(Keys, 5, 0, 1, 3);
    layout->addWidget(BtnUseDefault, 6, 0);
    layout->addWidget(BtnOK, 6, 1);
    layout->addWidget(BtnCancel, 6, 2);
    // Use Default only fills the edit with fDefault; the officer still has to press OK.
    BtnUseDefault->OnClick = [this](QObject*) { MaskEdit1->SetText(QString::number(fDefault)); };
}

// The mask's width is the number of digits in max, capped at four, so entries can never be longer
// than max's digit count. Example: max 250 gives "999;0;_", and any max of 9 or less (including
// zero or a negative) gives one digit.
QString TGetValueDialog::MaskForMax(int max)
{
    const int digits = max <= 9 ? 1 : max <= 99 ? 2 : max <= 999 ? 3 : 4;
    return QString(digits, QLatin1Char('9')) + QStringLiteral(";0;_");
}

void TGetValueDialog::SetcurrentValue(int v)
{
    // fValue is stored, but Result() reads the edit's text, not fValue.
    fValue = v;
    MaskEdit1->SetText(QString::number(v));
}

void TGetValueDialog::SetMin(int v)
{
    fMin = v;
    lblMin->setText(QString::number(v));
}

void TGetValueDialog::SetMax(int v)
{
    // Only stored here; the Max label and the edit's mask are updated in FormActivate.
    fMax = v;
}

void TGetValueDialog::SetDefault(int v)
{
    fDefault = v;
    lblDefault->setText(QString::number(v));
}

void TGetValueDialog::SetPrompt(const QString& msg)
{
    lblPromptMsg->setText(msg);
}

void TGetValueDialog::FormActivate()
{
    lblMin->setText(QString::number(fMin));
    lblMax->setText(QString::number(fMax));
    lblDefault->setText(QString::number(fDefault));
    // The text is saved before the mask changes and written back afterwards, so the value set
    // earlier survives the new mask.
    const QString text = MaskEdit1->Text().trimmed();
    MaskEdit1->SetEditMask(MaskForMax(fMax));
    MaskEdit1->SetText(text);
}

int TGetValueDialog::Result() const
{
    // Returns the trimmed text as an integer, without comparing it to fMin or fMax. An empty or
    // non-numeric text throws EConvertError to the caller.
    const QString text = MaskEdit1->Text().trimmed();
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok)
        throw EConvertError(("'" + text + "' is not a valid integer value").toStdString());
    return v;
}

// ---- password -------------------------------------------------------------------------------------

TpasswdFrm::TpasswdFrm(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("passwdFrm"));
    SetCaption(QStringLiteral("Password"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Enter Password: "), this));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setEchoMode(QLineEdit::Password);
    // Typed input is limited to digits, which matches the digit-only keypad path in KeypadKey.
    Edit1->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), Edit1));
    row->addWidget(Edit1);
    layout->addLayout(row);

    // The keypad is laid out in three columns. The '*' key sends its own character code, which
    // KeypadKey ignores; Back sends 8.
    Keypad = new TTouchKeypad(this, 3);
    Keypad->setObjectName(QStringLiteral("Keypad"));
    for (const char c : {'7', '8', '9', '4', '5', '6', '1', '2', '3', '*', '0'})
        Keypad->AddKey(QString(QLatin1Char(c)), c);
    Keypad->AddKey(QStringLiteral("Back"), 8);
    Keypad->OnKey = [this](int code) { KeypadKey(code); };
    layout->addWidget(Keypad);

    layout->addWidget(new QLabel(QStringLiteral("For PRINTING, make SURE you have a printer actually connected!"), this));
    auto* buttons = new QHBoxLayout;
    BtnOK = new TButton(QStringLiteral("OK"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnOK->ModalResult = mrOk;
    // OK starts disabled and is enabled only by Edit1Change when the entry equals the access code.
    BtnOK->setEnabled(false);
    BtnCancel = new TButton(QStringLiteral("Cancel"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnCancel->ModalResult = mrCancel;
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);
    layout->addLayout(buttons);
    // Every change to the text, typed or from the keypad, rechecks OK through Dispatch.
    QObject::connect(Edit1, &QLineEdit::textChanged, this, [this] { Dispatch(this, [this] { Edit1Change(); }); });
}

void TpasswdFrm::SetAccessCode(const QString& code)
{
    // The code is trimmed, and OK is rechecked at once so a code changed while the form is open
    // takes effect immediately.
    accessCode_ = code.trimmed();
    Edit1Change();
}

void TpasswdFrm::Edit1Change()
{
    // An empty access code never enables OK, so an empty entry cannot match an unset code.
    BtnOK->setEnabled(!accessCode_.isEmpty() && Edit1->text() == accessCode_);
}

void TpasswdFrm::KeypadKey(int keyCode)
{
    // Back drops the last character; on an empty entry chop does nothing.
    if (keyCode == 8) {
        QString t = Edit1->text();
        t.chop(1);
        Edit1->setText(t);
    } else if (keyCode >= '0' && keyCode <= '9') {
        Edit1->setText(Edit1->text() + QChar(keyCode));
    }
}

void TpasswdFrm::FormActivate()
{
    // Clearing on each activation discards an earlier entry, and the textChanged it causes
    // disables OK again.
    Edit1->clear();
    Edit1->setFocus();
}

bool ConfirmAbandonRace()
{
    // Only an explicit Yes abandons the race; No or any other way of closing the box returns
    // false. Both answers are logged.
    const bool yes = platform::MessageDlg(QStringLiteral("Abandon this race?\n\rAll lamps go off, three klaxons sound "
                                                         "and the sign-on station is told."),
                                          platform::DlgType::Confirmation, platform::mbYes | platform::mbNo)
                     == platform::mrYes;
    LogMsg(yes ? QStringLiteral(">>> Abandon confirmed") : QStringLiteral(">>> Abandon not confirmed: the race goes on"), 2);
    return yes;
}
