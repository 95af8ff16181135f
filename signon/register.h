#pragma once
// The training register window: people find their name (or register it once), then join or leave
// the session active now, noting a club boat and its class.
#include "platform/ui/form.h"

class QLineEdit;
class QListWidget;
class QLabel;
namespace platform {
class TButton;
class TTouchKeyboard;
}

namespace plover {

class TDM4;

class TRegister : public platform::TForm {
    Q_OBJECT
public:
    explicit TRegister(TDM4& dm4, QWidget* parent = nullptr);

    QLabel* LblSessionName = nullptr;
    QLineEdit* edNameSeek = nullptr;
    QListWidget* AdvRegGrid = nullptr;      // registered people (found by the typed text)
    QListWidget* AdvAttendsGrid = nullptr;  // people attending the active session
    platform::TButton* ActionKey = nullptr; // "Register", "Join Session" or "Leave Session"
    platform::TButton* ASTBtnCloseWindow = nullptr;
    platform::TButton* ASTBtnDelete = nullptr;     // removes a registered name that attended nothing
    platform::TTouchKeyboard* ASTKbd2 = nullptr;   // types the name; 30 clears, 31 and 33 are the action key
    platform::TButton* btnLoadKeybLayout = nullptr; // hidden: reloads the keyboard's layout file
    // The keyboard's layout file: data/register-keyboard.layout of the program folder.
    static QString KeybLayoutFile();
    bool LoadKeybLayout();
    void ASTKbd2KeyClick(int index);
    void ASTBtnRegDeleteClick();
    // 0 register, 1 join, 2 leave
    int Mode() const { return mode_; }

    void FormActivate() override;
    void edNameSeekChange();
    // The action key: registers the typed name, or joins / leaves with the selected person.
    void ActionKeyClick();
    // A message to the helm (tests read the last one).
    QString LastMessage;

private:
    void reload();
    void setMode(int m);
    void say(const QString& text);
    TDM4& dm4_;
    int mode_ = 0;
};

} // namespace plover
