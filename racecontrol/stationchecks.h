#pragma once
#include <QList>
#include <QObject>
#include <QPixmap>

class QBoxLayout;
class QCheckBox;
class QLabel;
class QWidget;
struct TSignOnStatusLook;
namespace platform {
class TSmoothButton;
}

// The main window's column of checks: the sign-on station's state (its button and the picture
// of the state, one of twelve), the control box's button, and the message polling's switch and
// light (shown from the admin menu). It keeps the pictures and which one is shown; its taps go
// out as signals.
class TStationChecks : public QObject {
    Q_OBJECT
public:
    // The controls are made on `parent`, in the column Layout() the window places.
    explicit TStationChecks(QWidget& parent);

    QBoxLayout* Layout() const { return column_; }

    // ---- the sign-on station ----
    // Its state as the button's caption and colour, and its picture when the look has one.
    void ShowSignOnLook(const TSignOnStatusLook& look);
    // A sign-on state picture (0..11); any other index clears it.
    void ShowPicture(int index);
    // The picture shown (-2: none yet).
    int PictureShown() const { return pictureShown_; }
    // The check asked: the button says that the reply is awaited.
    void ShowWaitingForReply();
    // The station is off line or shut down: the button in its own colour, tappable.
    void ShowSignOnAway();
    void EnableSignOnCheck();

    // ---- the control box ----
    // The box's state as the button's colour and badge.
    void ShowBoxState(bool ok);
    // The outcome of a check asked on the button: the good result in green, a problem in red.
    void ShowBoxCheckResult(bool ok);
    // At activation: a start-up without a good box check (or without hardware) in red.
    void ShowBoxProblem(bool problem);
    bool IsBoxCheckButton(const QObject* sender) const;

    // ---- the message polling ----
    void ShowPollingStatus(bool pollingOn);
    void ShowPollingLight(bool shown);
    bool NoPollingChecked() const;

Q_SIGNALS:
    void signOnCheckTapped();
    void boxCheckTapped(QObject* sender);
    void noPollingToggled(bool on);

private:
    void buildPictures();
    QBoxLayout* column_ = nullptr;
    platform::TSmoothButton* BtnHome_SOStatus = nullptr;
    QLabel* SoMimicPict = nullptr;
    platform::TSmoothButton* BtnHome_TestComms = nullptr;
    QCheckBox* cbNOPolling = nullptr;
    platform::TSmoothButton* ASTBtnPollStatus = nullptr;
    QList<QPixmap> pictures_;   // Mimic_List, indexes 0..11
    int pictureShown_ = -2;
};
