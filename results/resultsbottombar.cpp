/*
 * Builds the results window's bottom bar as one horizontal row, and turns each press on it into a
 * signal for the window. The order of the addWidget calls is the order on screen, from left to
 * right. Every setter below only shows, hides, enables or retitles a control made in the
 * constructor, so none may be called before the constructor has run. The notice line is the one
 * stretching control: it takes the width the fixed controls leave, and it keeps that width while
 * hidden.
 */
#include "results/resultsbottombar.h"

#include "platform/ui/buttons.h"
#include "results/raceendcountdown.h"
#include "results/resultscontrols.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace results {

TResultsBottomBar::TResultsBottomBar(QWidget* parent) : platform::TPanel(parent)
{
    setObjectName(QStringLiteral("PnlBottom"));
    auto* bottom = new QHBoxLayout(this);
    bottom->setContentsMargins(3, 2, 3, 2);
    // TouchButton gives the button its object name, a finger-high minimum height and no focus, so
    // that pressing it leaves the keyboard focus where it was.
    btnHelp = TouchButton(QStringLiteral("Help!"), "btnHelp", this);
    btnHelp->SetHint(QStringLiteral("click to get Help (or Press F1)"));
    btnHelp->OnClick = [this](QObject*) { Q_EMIT helpPressed(); };
    bottom->addWidget(btnHelp);
    // The last argument makes Shorten Course a toggle. The signal carries Down() as it stands once
    // the click has been handled, so the window learns whether the button is now down.
    btnResults_ShortenCourse = TouchButton(QStringLiteral("Shorten Course"), "btnResults_ShortenCourse", this, true);
    btnResults_ShortenCourse->SetHint(QStringLiteral("Trigger Klaxon and flashing Lights"));
    btnResults_ShortenCourse->OnClick = [this](QObject*) { Q_EMIT shortenCoursePressed(btnResults_ShortenCourse->Down()); };
    bottom->addWidget(btnResults_ShortenCourse);
    // Two lamp shapes that ShortenLampsStep flashes in turn; the constructor's last line sets them
    // to gray.
    ResShortL1 = new platform::TLampShape(this);
    ResShortL1->setObjectName(QStringLiteral("ResShortL1"));
    ResShortL2 = new platform::TLampShape(this);
    ResShortL2->setObjectName(QStringLiteral("ResShortL2"));
    bottom->addWidget(ResShortL1);
    bottom->addWidget(ResShortL2);
    btnAbandon = TouchButton(QStringLiteral("Abandon Race"), "btnAbandon", this);
    btnAbandon->SetHint(QStringLiteral("Sound Klaxon, Exit"));
    btnAbandon->OnClick = [this](QObject*) { Q_EMIT abandonPressed(); };
    bottom->addWidget(btnAbandon);
    // The doubled ampersand shows as a single one on the caption. The button starts hidden and
    // disabled, and only SetScoreShown and SetScoreEnabled bring it into use.
    btnScoreAndPublish = TouchButton(QStringLiteral("Score && Publish"), "btnScoreAndPublish", this);
    btnScoreAndPublish->setVisible(false);
    btnScoreAndPublish->setEnabled(false);
    btnScoreAndPublish->setToolTip(QStringLiteral("Scores (& Publishes to Web) ALL finished races"));
    btnScoreAndPublish->OnClick = [this](QObject*) { Q_EMIT scorePressed(); };
    bottom->addWidget(btnScoreAndPublish);
    // The reload time sits above its unit, "mSecs", in a small column of its own.
    auto* ticks = new QVBoxLayout;
    lblTicks = NamedLabel(QStringLiteral("0"), "lblTicks", this);
    ticks->addWidget(lblTicks);
    ticks->addWidget(NamedLabel(QStringLiteral("mSecs"), "lblmSecs", this));
    bottom->addLayout(ticks);
    // Hidden until ShowPollStatus(true).
    sbPollStatus = NamedLabel(QStringLiteral("Poll SignOn"), "sbPollStatus", this);
    sbPollStatus->setVisible(false);
    bottom->addWidget(sbPollStatus);
    // The prompt and its value are shown and hidden together by ShowFinishGroup.
    LblFinishGrpPrompt = NamedLabel(QStringLiteral("FinishGrp"), "LblFinishGrpPrompt", this);
    LblFinishGrp = NamedLabel(QString(), "LblFinishGrp", this);
    LblFinishGrpPrompt->setVisible(false);
    LblFinishGrp->setVisible(false);
    bottom->addWidget(LblFinishGrpPrompt);
    bottom->addWidget(LblFinishGrp);
    lblErrors = NamedLabel(QString(), "lblErrors", this);
    // Plain text, so a notice that contains markup characters is shown as typed and not read as
    // rich text.
    lblErrors->setTextFormat(Qt::PlainText);
    lblErrors->setStyleSheet(QStringLiteral("color: #990000; font-weight: bold;"));
    lblErrors->setWordWrap(true);
    // Whatever its text, the line keeps its room; a text longer than the room is clipped (the
    // whole text is its hint).
    QSizePolicy notice(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // With an Ignored horizontal policy, a long text never widens the bar. Keeping the size while
    // hidden means the buttons on either side stay put when a notice comes or goes.
    notice.setRetainSizeWhenHidden(true);
    lblErrors->setSizePolicy(notice);
    lblErrors->setFixedHeight(platform::MinTouchHeight);
    lblErrors->setVisible(false);
    // Stretch factor 1: the only control here that takes the spare width of the bar.
    bottom->addWidget(lblErrors, 1);
    cbShowCategories = new QCheckBox(QStringLiteral("Show Categories"), this);
    cbShowCategories->setObjectName(QStringLiteral("cbShowCategories"));
    cbShowCategories->setVisible(false);
    bottom->addWidget(cbShowCategories);
    // clicked is emitted only for presses by the user, so SetCategoriesChecked never raises
    // categoriesClicked.
    connect(cbShowCategories, &QCheckBox::clicked, this, &TResultsBottomBar::categoriesClicked);
    btnFinishRace = TouchButton(QStringLiteral("Finish Race"), "btnFinishRace", this);
    btnFinishRace->setToolTip(QStringLiteral("All Results entered, back to Main window"));
    btnFinishRace->OnClick = [this](QObject*) { Q_EMIT finishRacePressed(); };
    bottom->addWidget(btnFinishRace);
    btnGotoRaceCtrl = TouchButton(QStringLiteral("Goto Race Control"), "btnGotoRaceCtrl", this);
    btnGotoRaceCtrl->OnClick = [this](QObject*) { Q_EMIT gotoRaceControlPressed(); };
    bottom->addWidget(btnGotoRaceCtrl);
    btnCloseWindow = TouchButton(QStringLiteral("Close Window"), "btnCloseWindow", this);
    btnCloseWindow->OnClick = [this](QObject*) { Q_EMIT closeWindowPressed(); };
    bottom->addWidget(btnCloseWindow);
    // A right click on the bar raises customContextMenuRequested instead of the default
    // context-menu handling.
    setContextMenuPolicy(Qt::CustomContextMenu);
    ShortenLampsStep(0);
}

// The tooltip holds the whole text, because a long notice is clipped. repaint draws at once, so
// the notice shows even while the caller keeps the event loop busy.
void TResultsBottomBar::ShowNotice(const QString& text)
{
    lblErrors->setText(text);
    lblErrors->setToolTip(text);
    lblErrors->setVisible(true);
    lblErrors->repaint();
}

// Clearing the label is what makes NoticeText return "" until the next ShowNotice.
void TResultsBottomBar::HideNotice()
{
    lblErrors->clear();
    lblErrors->setVisible(false);
}

QString TResultsBottomBar::NoticeText() const { return lblErrors->text(); }

void TResultsBottomBar::SetShortenCourseDown(bool on) { btnResults_ShortenCourse->SetDown(on); }

void TResultsBottomBar::SetShortenCourseEnabled(bool on) { btnResults_ShortenCourse->setEnabled(on); }

bool TResultsBottomBar::ShortenCourseEnabled() const { return btnResults_ShortenCourse->isEnabled(); }

// A zero turns both lamps gray. Any other step shows opposite colours, and the colours swap with
// the step's parity: for example step 1 gives L1 black and L2 white, and step 2 gives L1 white and
// L2 black.
void TResultsBottomBar::ShortenLampsStep(int n)
{
    if (n == 0) {
        ResShortL1->SetBrushColor(platform::clGray);
        ResShortL2->SetBrushColor(platform::clGray);
        return;
    }
    // A negative step also counts as odd here, because -1 % 2 is -1, which is not 0.
    const bool odd = n % 2 != 0;
    ResShortL1->SetBrushColor(odd ? platform::clBlack : platform::clWhite);
    ResShortL2->SetBrushColor(odd ? platform::clWhite : platform::clBlack);
}

void TResultsBottomBar::SetAbandonEnabled(bool on) { btnAbandon->setEnabled(on); }

void TResultsBottomBar::SetFinishRaceEnabled(bool on) { btnFinishRace->setEnabled(on); }

// The countdown is drawn on the Finish Race button itself by ShowCountdownOn.
void TResultsBottomBar::ShowRaceEndCountdown(bool visible, const QString& caption, unsigned colour, int leftOffset)
{
    ShowCountdownOn(*btnFinishRace, visible, caption, colour, leftOffset);
}

void TResultsBottomBar::SetGotoRaceControlShown(bool on) { btnGotoRaceCtrl->setVisible(on); }

void TResultsBottomBar::ShowCloseWindow() { btnCloseWindow->setVisible(true); }

void TResultsBottomBar::SetCloseWindowEnabled(bool on) { btnCloseWindow->setEnabled(on); }

// The tag is stored on the button for whoever reads it later; the bar itself never reads it.
void TResultsBottomBar::SetCloseWindowTag(int tag) { btnCloseWindow->Tag = tag; }

void TResultsBottomBar::SetScoreShown(bool on) { btnScoreAndPublish->setVisible(on); }

void TResultsBottomBar::SetScoreEnabled(bool on) { btnScoreAndPublish->setEnabled(on); }

// The reload time is shown in milliseconds, as a bare number.
void TResultsBottomBar::ShowReloadTime(quint32 ms) { lblTicks->setText(QString::number(ms)); }

void TResultsBottomBar::ShowPollStatus(bool on) { sbPollStatus->setVisible(on); }

void TResultsBottomBar::ShowFinishGroup(bool on)
{
    LblFinishGrpPrompt->setVisible(on);
    LblFinishGrp->setVisible(on);
}

void TResultsBottomBar::SetFinishGroup(const QString& text) { LblFinishGrp->setText(text); }

void TResultsBottomBar::ShowCategoriesBox(bool on) { cbShowCategories->setVisible(on); }

void TResultsBottomBar::SetCategoriesChecked(bool on) { cbShowCategories->setChecked(on); }

} // namespace results
