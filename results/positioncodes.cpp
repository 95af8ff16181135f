/*
 * Lays out a grid with a prompt spanning two columns and one row per code. Each row holds a code
 * button and a flat button carrying the code's meaning. Both buttons of a row emit codePressed
 * with the code caption. ShowMarked compares a position against the four code buttons' captions
 * and colours only the exact match.
 */
#include "results/positioncodes.h"

#include "platform/ui/buttons.h"
#include "results/resultscontrols.h"

#include <QGridLayout>
#include <QLabel>

namespace results {

TPositionCodes::TPositionCodes(QWidget* parent) : platform::TPanel(parent)
{
    setObjectName(QStringLiteral("PnlSailorStates"));
    auto* codes = new QGridLayout(this);
    codes->setContentsMargins(2, 2, 2, 2);
    codes->setVerticalSpacing(3);
    auto* prompt = NamedLabel(QStringLiteral("These buttons mark/unmark the SELECTED Sailor as:"), "lblCodesPrompt", this);
    prompt->setWordWrap(true);
    codes->addWidget(prompt, 0, 0, 1, 2);
    // caption is both the code emitted and the text ShowMarked matches. hint and textHint are
    // tooltips for the two buttons.
    struct CodeDef { const char* caption; const char* name; const char* hint; const char* text; const char* textHint; };
    const CodeDef defs[] = {
        {"DNS", "btnDNS", "Did Not Start (or Not Signed On)", "Did Not Start", ""},
        {"DNF", "btnDNF", "Did Not Finish", "Did Not Finish", ""},
        {"OCS", "btnOCS", "OCS = On Course Side  (was DSQ)", "On Course Side", "over the line and did not return (was DSQ)"},
        {"DUTY", "btnDUTY", "You are on DUTY -give AVG score", "Duty", ""},
    };
    int r = 1;
    for (const CodeDef& d : defs) {
        auto* b = TouchButton(QLatin1String(d.caption), d.name, this);
        b->SetHint(QLatin1String(d.hint));
        b->setFixedWidth(64);
        // The code is captured by value, so each row's lambdas emit their own row's code.
        const QString code = QLatin1String(d.caption);
        b->OnClick = [this, code](QObject*) { Q_EMIT codePressed(code); };
        auto* t = new platform::TSmoothButton(QLatin1String(d.text), this);
        t->setObjectName(QStringLiteral("lbl") + code);
        t->setFlat(true);
        t->setMinimumHeight(44);
        t->setFocusPolicy(Qt::NoFocus);
        // An empty textHint leaves the meaning button without a hint.
        if (*d.textHint)
            t->SetHint(QLatin1String(d.textHint));
        t->OnClick = [this, code](QObject*) { Q_EMIT codePressed(code); };
        codes->addWidget(b, r, 0);
        codes->addWidget(t, r, 1);
        // Grid rows 1..4 map to indices 0..3. The four defs fill all four slots.
        codeButtons_[std::size_t(r - 1)] = b;
        ++r;
    }
}

void TPositionCodes::ShowMarked(const QString& position)
{
    // The position is trimmed and uppercased before comparing, so " dnf" marks btnDNF. Anything
    // matching no caption, empty included, leaves every button unmarked.
    const QString p = position.trimmed().toUpper();
    for (auto* b : codeButtons_) {
        const bool marked = b->Caption() == p;
        b->SetColor(marked ? platform::TColor(0x0000C0) : platform::clBtnFace);
        b->SetFontColor(marked ? platform::clWhite : platform::clBlack);
        // The marked property mirrors the colouring, so the state can be read off the widget.
        b->setProperty("marked", marked);
    }
}

} // namespace results
