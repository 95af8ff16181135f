#pragma once
// The main window's admin menu: a popup menu behind a password (right-button release on the
// window's background) whose items change installation settings, written to the configuration
// file at once, show or hide administration controls, and start a few maintenance operations.
#include <QObject>
#include <QPoint>
#include <QString>
#include <functional>

class QAction;
class QMenu;
class QWidget;
class TKestrelSettings;

class TAdminMenu : public QObject {
    Q_OBJECT
public:
    // A number asked for through the value dialog.
    struct TValueRequest {
        int Min = 0, Max = 0, Default = 0, Current = 0;
        QString Prompt;
        int Result = 0;   // the entry after OK
    };

    // What the items ask of the main window.
    class Questions {
    public:
        virtual ~Questions() = default;
        virtual int SignOnState() = 0;
        virtual bool AdminButtonsVisible() = 0;
        // The value dialog: false unless closed with OK (then Result holds the entry; an entry
        // that is not a number raises EConvertError).
        virtual bool AskValue(TValueRequest& req) = 0;
    };

    TAdminMenu(TKestrelSettings& settings, Questions& questions, QWidget* owner);
    ~TAdminMenu() override;

    // Asks for the password ("PopUp Menu", masked); true when the upper-cased entry equals the
    // configured password. An empty setting never opens the menu.
    bool PasswordAccepted();
    // The right-button release: the menu opens at `pos` after the password.
    bool FormMouseUp(const QPoint& pos);
    // Ticks the items from the current values (before the menu opens).
    void Home_PopupMenu1Popup();
    // Ticks the hardware item from the flag (first activation of the main window).
    void SyncHardwareItem();

    // One handler per item.
    void DisableHardwareExecute();
    void ResetAllRacesExecute();
    void RunScoringCalcsExecute();
    void TestLampsExecute();
    void ShowPrintSaveExecute();
    void SetNoiseLengthExecute();
    void ShowAdminButtonsExecute();
    void ShowPollStatusExecute();
    void SetPollSpeedExecute();
    void SetLogLevelExecute();
    void SetNetworkDelayExecute();
    void DeleteNullOnAbandonExecute();
    void DeleteNullB4ScoringExecute();
    void CopyLogsExecute();
    void ShowScorePublishExecute();

    // Shows the menu at a point (tests replace it: no event loop runs the menu).
    std::function<void(const QPoint&)> ExecMenu;

Q_SIGNALS:
    // What the items ask others to do (not connected: the item does only its settings part).
    void setupRequested();                     // Setup in its dialog form
    void scoreAllRacesRequested();             // DoScoreRaces
    void lampTestRequested();                  // the lamp-test window, not modal
    void adminButtonsShown(bool on);
    void pollingStatusShown(bool on);
    void pollIntervalChanged(int ms);
    void printSaveButtonsShown(bool on);       // the results window's buttons
    void scoreAndPublishButtonShown(bool on);

private:
    // The menu (a child of the owner) and its items, found by their object names.
    QMenu* Home_PopupMenu1 = nullptr;
    QAction* ActnDisableHardware = nullptr;
    QAction* ActnResetAllRaces = nullptr;
    QAction* ActnRunScoringCalcs = nullptr;
    QAction* ActnTestLamps = nullptr;
    QAction* ActnShowPrintSave = nullptr;
    QAction* ActnSetNoiseLength = nullptr;
    QAction* ActnShowAdminButtons = nullptr;
    QAction* ActnShowPollStatus = nullptr;
    QAction* ActnSetPollSpeed = nullptr;
    QAction* ActnSetLogLevel = nullptr;
    QAction* ActnSetNetworkDelay = nullptr;
    QAction* ActnDeleteNullOnAbandon = nullptr;
    QAction* ActnDeleteNullB4Scoring = nullptr;
    QAction* ActnCopyLogs = nullptr;
    QAction* ActnShowScorePublish = nullptr;

    QAction* add(const char* name, const QString& caption, bool checkable, void (TAdminMenu::*handler)());
    void write(const char* key, const QString& value);
    bool askValue(TValueRequest& req);

    TKestrelSettings& settings_;
    Questions& questions_;
    bool pollStatusShown_ = false;
};
