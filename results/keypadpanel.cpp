/*
 * Builds the left column: two count labels, the touch keypad, a help line and Refresh. Keys are
 * added in the order the keypad lays them out: row keys, the digits from 7-8-9 down to 1-2-3, then
 * Lap, 0, Finish, Show ALL and Match 3. Every key press leaves as keyPressed(code), and Refresh
 * leaves as refreshPressed. The panel only displays the counts and out-of-date state that its
 * owner passes in.
 */
#include "results/keypadpanel.h"

#include "platform/ui/buttons.h"
#include "platform/ui/keypad.h"
#include "results/cellkeys.h"
#include "results/resultscontrols.h"

#include <QLabel>
#include <QVBoxLayout>

namespace results {

TKeypadPanel::TKeypadPanel(QWidget* parent) : platform::TPanel(parent)
{
    setObjectName(QStringLiteral("PnlLeft"));
    setFixedWidth(214);
    auto* left = new QVBoxLayout(this);
    left->setContentsMargins(3, 3, 3, 3);
    lblNumRecs = NamedLabel(QString(), "lblNumRecs", this);
    lblNumSignedOn = NamedLabel(QStringLiteral(" Signed On"), "lblNumSignedOn", this);
    left->addWidget(lblNumRecs);
    left->addWidget(lblNumSignedOn);
    ASTkbd = new platform::TTouchKeypad(this, 3);
    ASTkbd->setObjectName(QStringLiteral("ASTkbd"));
    ASTkbd->AddKey(QStringLiteral("Prev."), vk::Prev);
    ASTkbd->AddKey(QStringLiteral("Next"), vk::Next);
    ASTkbd->AddKey(QStringLiteral("BkSpc"), vk::Back);
    for (const char* d : {"7", "8", "9", "4", "5", "6", "1", "2", "3"})
        ASTkbd->AddKey(QLatin1String(d), QLatin1Char(d[0]).unicode());
    ASTkbd->AddKey(QStringLiteral("Lap"), vk::Lap);
    ASTkbd->AddKey(QStringLiteral("0"), '0');
    ASTkbd->AddKey(QStringLiteral("Finish"), vk::Finish);
    ASTkbd->AddKey(QStringLiteral("Show ALL"), vk::ShowAll);
    ASTkbd->AddKey(QStringLiteral("Match\n3 Digits"), vk::Match3);
    // Runs after all keys are added, so each key gets the same height and focus rule.
    for (int i = 0; i < ASTkbd->KeyCount(); ++i) {
        ASTkbd->Key(i)->setMinimumHeight(46);
        // Equal columns, whatever the captions.
        ASTkbd->Key(i)->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        ASTkbd->Key(i)->setFocusPolicy(Qt::NoFocus);
    }
    ASTkbd->OnKey = [this](int code) { Q_EMIT keyPressed(code); };
    left->addWidget(ASTkbd);
    // The cell editor's keys are parented to this panel but not added to its layout.
    CellKeys_ = new TCellKeys(this);
    auto* help = NamedLabel(QStringLiteral("(Use the Keypad to find a sail number, then click the Lap or Finish Buttons)"),
                            "lblKeypadHelp", this);
    help->setWordWrap(true);
    left->addWidget(help);

    btnResults_Refresh = TouchButton(QStringLiteral("Refresh"), "btnResults_Refresh", this);
    btnResults_Refresh->OnClick = [this](QObject*) { Q_EMIT refreshPressed(); };
    left->addWidget(btnResults_Refresh);
    left->addStretch(1);
}

void TKeypadPanel::ShowCounts(int shown, int all, int signedOn)
{
    lblNumRecs->setText(QStringLiteral("Showing ") + QString::number(shown) + QStringLiteral(" of ") + QString::number(all) +
                        QStringLiteral(" "));
    // Fewer rows shown than exist turns the label red on white. For example, 12 of 40 is marked,
    // and 40 of 40 is blue on transparent. The allShown property mirrors that test.
    lblNumRecs->setStyleSheet(shown < all ? QStringLiteral("color: #B00000; background: #FFFFFF; font-weight: bold;")
                                          : QStringLiteral("color: #0000B0; background: transparent; font-weight: bold;"));
    lblNumRecs->setProperty("allShown", shown >= all);
    lblNumSignedOn->setText(QString::number(signedOn) + QStringLiteral(" Signed On"));
    // ShowCounts also re-shows both labels after a HideCounts.
    lblNumRecs->setVisible(true);
    lblNumSignedOn->setVisible(true);
}

void TKeypadPanel::HideCounts()
{
    lblNumRecs->setVisible(false);
    lblNumSignedOn->setVisible(false);
}

void TKeypadPanel::SetRefreshOutOfDate(bool outOfDate)
{
    QFont f = btnResults_Refresh->font();
    // While out of date the caption is bold in a colour of its own, and otherwise plain black. The
    // outOfDate property records the state.
    f.setBold(outOfDate);
    btnResults_Refresh->setFont(f);
    btnResults_Refresh->SetFontColor(outOfDate ? platform::TColor(0x0000B0) : platform::clBlack);
    btnResults_Refresh->setProperty("outOfDate", outOfDate);
}

} // namespace results
