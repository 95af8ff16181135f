/*
 * Assembles the touch input dialog: a prompt label, one line edit (a password field when masked),
 * an on-screen QWERTY keyboard aimed at that edit, and an OK/Cancel row. The keyboard's Clear key
 * empties the edit and its OK key accepts, just as the OK button does; Cancel rejects.
 */
#include "platform/ui/inputbox.h"

#include "platform/ui/buttons.h"
#include "platform/ui/touchkeyboard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace platform {

TTouchInputBox::TTouchInputBox(const QString& caption, const QString& prompt, bool masked, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TouchInputBox"));
    setWindowTitle(caption);
    auto* lay = new QVBoxLayout(this);
    Prompt = new QLabel(prompt, this);
    lay->addWidget(Prompt);
    Edit = new QLineEdit(this);
    Edit->setEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
    Edit->setMinimumHeight(MinTouchHeight);
    lay->addWidget(Edit);
    Keys = new TTouchKeyboard(this);
    Keys->SetKeyboardType(TTouchKeyboard::ktQWERTY);
    Keys->SetTarget(Edit);
    constexpr int rows = 5, gap = 3;
    // The minimum height allows five rows of minimum-height keys, each followed by a gap, plus one
    // more gap.
    Keys->setMinimumSize(720, rows * (TTouchKeyboard::MinKeyHeight + gap) + gap);
    Keys->SetKeyCaption(ClearKey, QStringLiteral("Clear"), 0, TTouchKeyboard::Special::None, clMedGray);
    // Key 59, which sits between ClearKey and OKKey, gets no caption and the colour clNone.
    Keys->SetKeyCaption(59, QString(), 0, TTouchKeyboard::Special::None, clNone);
    Keys->SetKeyCaption(OKKey, QStringLiteral("OK"), 0, TTouchKeyboard::Special::None, 0x80FF80);
    Keys->OnKeyClick = [this](int i) {
        if (i == ClearKey)
            Edit->clear();
        else if (i == OKKey)
            accept();
    };
    lay->addWidget(Keys);
    auto* buttons = new QHBoxLayout;
    BtnOK = new TButton(QStringLiteral("OK"), this);
    BtnCancel = new TButton(QStringLiteral("Cancel"), this);
    for (TButton* b : {BtnOK, BtnCancel}) {
        b->setMinimumSize(120, MinTouchHeight);
        buttons->addWidget(b);
    }
    BtnOK->setDefault(true);
    // The stretch at index 0 pushes OK and Cancel to the right.
    buttons->insertStretch(0);
    lay->addLayout(buttons);
    BtnOK->OnClick = [this](QObject*) { accept(); };
    BtnCancel->OnClick = [this](QObject*) { reject(); };
    // Focus goes to the edit last, so typed characters land there.
    Edit->setFocus();
}

} // namespace platform
