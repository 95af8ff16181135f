/*
 * Builds a widget with a picture label filling its area and a touch keyboard laid over it; the
 * keys stay hidden until TypeInto aims them at an edit. SetType rebuilds the keys for a kind and
 * relabels Prev, Next, Clear and the sign key at fixed indexes for that kind. KeyClick maps a
 * touched index back through the same indexes: the sign key emits signKeyTapped, Prev and Next
 * emit moveTapped, Clear empties the target edit. SignKeyIndex, SetType and KeyClick must keep the
 * same index table, or a relabelled key would do another key's job.
 */
#include "signon/signkeyboard.h"

#include "platform/ui/buttons.h"
#include "platform/ui/touchkeyboard.h"
#include "shared/appdir.h"
#include "shared/log.h"
#include "signon/utils.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>

namespace plover {

namespace {
// Only the file's name; LayoutFile joins it to the data folder.
const QString kCustomLayoutFile = QStringLiteral("signon-keyboard.layout");
} // namespace

TSignKeyboard::TSignKeyboard(const QString& dataDir, Colours colours, QWidget* parent)
    : QWidget(parent), dataDir_(dataDir), colours_(colours)
{
    setMinimumSize(560, 300);
    ImageSignOnL = named(new QLabel(this), "ImageSignOnL");
    ImageSignOnL->setAlignment(Qt::AlignCenter);
    ImageSignOnL->setText(QStringLiteral("<span style='font-size:28px;color:#1a237e'><b>SIGN ON HERE</b></span><br>"
                                         "Tap <b>Sail Number</b> or <b>Helm</b> to search"));
    // Hidden until an edit is chosen; every key touched, whatever its index, is routed to
    // KeyClick.
    ASTKbd = named(new platform::TTouchKeyboard(this), "ASTKbd");
    ASTKbd->setAutoFillBackground(true);   // the picture must not show between the keys
    ASTKbd->hide();
    ASTKbd->OnKeyClick = [this](int i) { KeyClick(i); };
}

QString TSignKeyboard::LayoutFile(const QString& dataDir)
{
    // An empty dataDir falls back to the program folder's data folder; dataDir "/srv/d" gives
    // "/srv/d/signon-keyboard.layout".
    return QDir(dataDir.isEmpty() ? AppDir() + QStringLiteral("/data") : dataDir).filePath(kCustomLayoutFile);
}

void TSignKeyboard::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    sizeKeys();   // the keys follow their area's size
}

int TSignKeyboard::Type() const { return ASTKbd->KeyboardType(); }

void TSignKeyboard::TypeInto(QLineEdit* edit)
{
    ASTKbd->SetTarget(edit);
    ASTKbd->show();
    ASTKbd->raise();
}

QLineEdit* TSignKeyboard::Target() const { return ASTKbd->Target(); }

void TSignKeyboard::HideKeys() { ASTKbd->hide(); }

int TSignKeyboard::SignKeyIndex() const
{
    // These indexes must match where SetType writes "Sign IN" for each kind: 13 numeric, 31
    // custom, 9 cellphone, 60 for the other kinds.
    switch (ASTKbd->KeyboardType()) {
    case platform::TTouchKeyboard::ktNUMERIC: return 13;
    case platform::TTouchKeyboard::ktCUSTOM: return 31;
    case platform::TTouchKeyboard::ktCELLPHONE: return 9;
    default: return 60;
    }
}

QString TSignKeyboard::SignKeyCaption() const { return ASTKbd->KeyAt(SignKeyIndex()).caption; }

void TSignKeyboard::ShowSignKeyState(int state)
{
    const int i = SignKeyIndex();
    platform::TTouchKeyboard::Key k = ASTKbd->KeyAt(i);
    // Any state other than 0 or 2 (the form passes 1) gives the grey key with no caption, which
    // SignSelectedBoat in the form reads as nothing to sign.
    if (state == 0) {
        k.caption = QStringLiteral("Sign IN");
        k.color = colours_.signIn;
    } else if (state == 2) {
        k.caption = QStringLiteral("Sign OUT");
        k.color = colours_.signOut;
    } else {
        k.caption.clear();
        k.color = platform::clSilver;
    }
    // A value of 0 keeps the sign key from typing a character into the edit.
    k.value = 0;
    ASTKbd->SetKey(i, k);
    if (auto* b = ASTKbd->KeyButton(i))
        b->setVisible(true);   // a grey key with no caption still covers its place
}

void TSignKeyboard::SetType(int type)
{
    using K = platform::TTouchKeyboard;
    // The same kind again does nothing, so the layout file is not reread and the keys are not
    // relabelled; kinds outside 0 to 6 are ignored.
    if (type == ASTKbd->KeyboardType() || type < 0 || type > 6)
        return;
    // Hidden while the keys are rebuilt; shown again once sized for the new kind.
    ASTKbd->hide();
    ASTKbd->SetKeyboardType(type);
    const platform::TColor grey = platform::clMedGray;
    switch (type) {
    case K::ktNUMERIC:
        ASTKbd->SetKeyCaption(0, QStringLiteral("Prev"), 0, K::Special::None, colours_.nextPrev);
        ASTKbd->SetKeyCaption(1, QStringLiteral("Next"), 0, K::Special::None, colours_.nextPrev);
        ASTKbd->SetKeyCaption(5, QStringLiteral("<---"), 8, K::Special::Backspace, grey);
        ASTKbd->SetKeyCaption(12, QStringLiteral("Clear"), 0, K::Special::None, grey);
        ASTKbd->SetKeyCaption(13, QStringLiteral("Sign IN"), 0, K::Special::None, platform::clGray);
        break;
    case K::ktCUSTOM: {
        QString error;
        const QString file = LayoutFile(dataDir_);
        // A failure is only logged at level 2: the standard letter keys stay and are relabelled
        // like a loaded layout.
        if (!ASTKbd->LoadKeybdLayout(file, &error))
            LogMsg(QStringLiteral("Keyboard layout not loaded (") + error + QStringLiteral("): standard keys used"), 2);
        // Keys 10 and 20 both become backspace (value 8), showing "<---" or, shifted, "Backspc".
        for (int i : {10, 20}) {
            platform::TTouchKeyboard::Key k = ASTKbd->KeyAt(i);
            k.caption = QStringLiteral("<---");
            k.shiftCaption = QStringLiteral("Backspc");
            k.value = 8;
            k.special = K::Special::Backspace;
            k.color = grey;
            ASTKbd->SetKey(i, k);
        }
        ASTKbd->SetKeyCaption(21, QStringLiteral("Next"), 0, K::Special::None, colours_.nextPrev);
        ASTKbd->SetKeyCaption(30, QStringLiteral("Prev."), 0, K::Special::None, colours_.nextPrev);
        ASTKbd->SetKeyCaption(31, QStringLiteral("Sign IN"), 0, K::Special::Application, grey);
        ASTKbd->SetKeyCaption(33, QStringLiteral("CLEAR Entry"), 0, K::Special::None, grey);
        break;
    }
    case K::ktCELLPHONE:
        ASTKbd->SetKeyCaption(9, QStringLiteral("Sign IN"), 0, K::Special::None, grey);
        break;
    default:
        ASTKbd->SetKeyCaption(58, QStringLiteral("Prev"), 0, K::Special::None, colours_.nextPrev);
        ASTKbd->SetKeyCaption(59, QStringLiteral("Next"), 0, K::Special::None, colours_.nextPrev);
        ASTKbd->SetKeyCaption(60, QStringLiteral("Sign IN"), 0, K::Special::None, grey);
        break;
    }
    sizeKeys();
    ASTKbd->show();
}

// The picture label always covers the whole area under the keys. Number and cellphone pads are a
// square as tall as the area at its left: an area of 560 by 300 gives a 300 by 300 pad; other
// kinds take the whole area.
void TSignKeyboard::sizeKeys()
{
    const QRect area = rect();
    ImageSignOnL->setGeometry(area);
    const int t = ASTKbd->KeyboardType();
    if (t == platform::TTouchKeyboard::ktNUMERIC || t == platform::TTouchKeyboard::ktCELLPHONE)
        ASTKbd->setGeometry(area.left(), area.top(), area.height(), area.height());
    else
        ASTKbd->setGeometry(area);
}

void TSignKeyboard::KeyClick(int index)
{
    using K = platform::TTouchKeyboard;
    const int t = ASTKbd->KeyboardType();
    // The sign key is checked before the move and clear keys.
    if (index == SignKeyIndex()) {
        Q_EMIT signKeyTapped();
        return;
    }
    // The move keys by kind: numeric 0 and 1, custom 30 and 21, the other kinds 58 and 59; the
    // cellphone pad has none, and Clear exists only on numeric (12) and custom (33).
    const bool up = (t == K::ktNUMERIC && index == 0) || (t == K::ktCUSTOM && index == 30)
                    || (t != K::ktNUMERIC && t != K::ktCUSTOM && t != K::ktCELLPHONE && index == 58);
    const bool down = (t == K::ktNUMERIC && index == 1) || (t == K::ktCUSTOM && index == 21)
                      || (t != K::ktNUMERIC && t != K::ktCUSTOM && t != K::ktCELLPHONE && index == 59);
    const bool clear = (t == K::ktNUMERIC && index == 12) || (t == K::ktCUSTOM && index == 33);
    // moveTapped(true) is Next (down), false is Prev; Clear does nothing when the keys have no
    // target edit.
    if (up || down)
        Q_EMIT moveTapped(down);
    else if (clear && ASTKbd->Target())
        ASTKbd->Target()->clear();
}

void TSignKeyboard::ShowPicture(const QPixmap& picture)
{
    // The picture is stretched to fill the label, whatever the label's size.
    ImageSignOnL->setPixmap(picture);
    ImageSignOnL->setScaledContents(true);
}

} // namespace plover
