#pragma once
// The training register window: people find their name (or register it once), then join or leave
// the session active now, noting a club boat and its class.
#include "platform/ui/form.h"

#include <QHash>

class QComboBox;
class QLineEdit;
class QListWidget;
class QLabel;
namespace platform {
class TButton;
class TStringGrid;
class TTouchKeyboard;
}

namespace plover {

class TDM4;
struct TUnsettledChange;

class TRegister : public platform::TForm {
    Q_OBJECT
public:
    explicit TRegister(TDM4& dm4, QWidget* parent = nullptr);

    // The attendance grid's columns: ID (hidden), Attending and Club Boat tick boxes, Name and the
    // club boat's class (a drop-down in each row).
    enum AttendCol { acID = 0, acAttending = 1, acName = 2, acClubBoat = 3, acClass = 4 };
    // The class drop-down of an attendance row (nullptr for the header or a row that is not there).
    QComboBox* ClassCombo(int row) const;
    // The tick boxes as a finger uses them: unticking Attending asks to leave (No ticks it again);
    // Club Boat writes at once (unticked clears the class; ticked without a class asks for one).
    void AdvAttendsGridCheckBoxClick(int col, int row, bool state);
    void AdvAttendsGridClickCell(int row, int col);
    // A class chosen in a row's drop-down: Club Boat follows it (blank unticks) and is written.
    void AdvAttendsGridComboCloseUp(int row, const QString& boatClass);
    // The keyboard's layout file: data/register-keyboard.layout of the program folder.
    static QString KeybLayoutFile();
    bool LoadKeybLayout();
    // Writes the keys as they are now to the layout file (whole or not at all); a failure is shown.
    bool SaveKeybLayoutClick();
    void ASTKbd2KeyClick(int index);
    void ASTBtnRegDeleteClick();
    // 0 register, 1 join, 2 leave
    int Mode() const { return mode_; }

    void FormActivate() override;
    void edNameSeekChange();
    // The action key: registers the typed name, or joins / leaves with the selected person.
    void ActionKeyClick();
    // A name of the register touched (`row` of its list): its person joins the session, or is
    // asked to leave it when attending; the search is emptied for the next one.
    void AdvRegGridClickCell(int row);
    // A message to the helm (tests read the last one).
    QString LastMessage;

private:
    // Each control's object name is its field's name.
    QLabel* LblSessionName = nullptr;
    QLineEdit* edNameSeek = nullptr;
    QListWidget* AdvRegGrid = nullptr;      // registered people (found by the typed text)
    platform::TStringGrid* AdvAttendsGrid = nullptr;   // people attending the active session
    platform::TButton* ActionKey = nullptr; // "Register", "Join Session" or "Leave Session"
    platform::TButton* ASTBtnCloseWindow = nullptr;
    platform::TButton* ASTBtnDelete = nullptr;     // removes a registered name that attended nothing
    platform::TTouchKeyboard* ASTKbd2 = nullptr;   // types the name; 30 clears, 31 and 33 are the action key
    platform::TButton* btnLoadKeybLayout = nullptr; // hidden: reloads the keyboard's layout file
    platform::TButton* SaveKeybLayout = nullptr;    // hidden: writes the keyboard's keys to that file

    void reload();
    void loadAttendGrid();
    void writeClubBoat(int row, bool clubBoat, const QString& boatClass);
    bool leave(int id, const QString& name);
    // Joins the session and greets the person; false (and said) when it could not be written.
    bool join(int id, const QString& name);
    void welcome(int id, const QString& name);
    // A join or leave the server did not answer: the person is told so, and told what became of
    // it once the server answers (attendanceSettled).
    void notAnsweredYet(int id, const QString& name);
    void attendanceSettled(const TUnsettledChange& change, bool done);
    QHash<int, QString> unsettledNames_;   // by person: the name told "not answered yet"
    int attendRowOf(int id) const;
    int attendRow_ = -1;   // the attendance row touched last (Leave acts on it), -1 none
    void setMode(int m);
    void say(const QString& text);
    TDM4& dm4_;
    int mode_ = 0;
};

} // namespace plover
