#pragma once
#include <QSize>
#include "platform/ui/form.h"

#include "shared/timeutils.h"
#include "signon/core/dayresults.h"

class TDBSession;

#include <functional>

class QBoxLayout;
class QLabel;
namespace plover {
class TPloverSettings;
}
class QPixmap;
class QMenu;
class QAction;
class QComboBox;
class QRadioButton;
class QTableWidget;
namespace platform {
class TButton;
class Connection;
}

namespace plover {

class TDM3;

// Plover's front window: both stations' on-line states, the race state and race time, the race
// it signs on for. Its Tag holds the start-up result (1 or more: on line).
class TSoMain : public platform::TForm {
    Q_OBJECT
public:
    // `link`: the message link; `resultsDb`: the race data connection the day results are read
    // from, by `session`'s rule (it must outlive the window); `settings`: the station's settings
    // the developer menu changes.
    TSoMain(TDM3& link, TDBSession& session, platform::Connection& resultsDb, TPloverSettings& settings,
            QWidget* parent = nullptr);
    // The size the window opens with where the screen has room for it.
    static constexpr QSize kScreenSize{1024, 768};

    // The program's exit code: 15000 when race control closed the station (message 9), else 0.
    int ExitCode = 0;
    bool fCanShutDown = false;
    TDM3& Link;   // the message link
    void SetRaceText(const QString& text);

    // Both stations' states: this one by Tag, race control by the link's PRO_State.
    void SetFrontPageStatus();
    // An answer was written: this station is "Online".
    void ShowAnswered();
    // The race-state label for a message id (an empty text hides it).
    void ShowRaceState(int state, const QString& text);
    void ShowRaceTime(int secs);
    void SetRaceTimeVisible(bool visible);
    void ShowLinkError(const QString& text);
    // The link works again: a link failure shown is taken away (a day-results failure stays).
    void ShowLinkWorking();
    // Race control ordered the shut-down (message 9): closes without a question, exit code 15000.
    void ShutDownByRaceControl();
    // The system asked the program to stop (`why`: the signal's name): the same close as race
    // control's (9 and 0 sent, the logs copied, no question), with exit code 0 and no RunOnExit.
    void ShutDownBySystem(const QString& why);
    bool StoppedBySystem() const { return stoppedBySystem_; }
    // The first activation starts the link: announcement, replay, polling.
    void StartLink();
    // The user's close asks first (race control's does not); the close sends 9 and 0.
    bool FormCloseQuery() override;
    // Asked before anything of the close is done: the station's other windows close (`byRaceControl`:
    // without their questions); false when one stays open (the helm said Cancel to its question),
    // and the station then goes on as it was.
    std::function<bool(bool byRaceControl)> CloseOtherWindows;
    void FormClose() override;
    void FormFirstActivate() override { StartLink(); }
    // The pause between saying goodbye (9) and going off line (0) at close, so race control sees
    // both in turn (tests give their own).
    TPause ClosePause;

    // ---- the day results panel ----
    TDBSession& Session;                         // the station's database session
    platform::Connection& ResultsDb;             // the race data connection
    bool ShowDayResultsOn = false;               // the settings ShowDayResults / ShowDayResultsOptions
    bool ShowDayResultsOptionsOn = false;
    QString CurrentEvent;                        // the event of the race race control named last
    TDayResults Results;                         // what the grid shows
    int fRaceSortColumn = -1;                    // index into Results.races; -1: the right-most with results
    // Shows the day's results (hidden while the setting is off). `fromLink`: the event of the
    // current race is selected.
    void ShowDayResults(bool fromLink);
    // The panel shown (its bottom bar by ShowDayResultsOptions) with the window's room, or hidden.
    void ShowResultPanel();
    void HideResultPanel();
    void AddEventToResultsCombo(const QString& event);
    // Reads the selected event's results for `date` into the grid, shown from their first row; false
    // on a database error (shown in the red band until a read of them works). Every read goes by
    // the session's rule: a connection lost meanwhile is opened again first.
    bool GenerateDayResults(const QDate& date);
    void btnRefreshClick();
    void SortResults();
    // A tap on a results column header: a race column with results becomes the sort column; the
    // fixed columns and races without results do not sort.
    void ACGResultsClickSort(int column);
    // Paging by the rows shown: Next moves the top row down by the rows in view (at the end the
    // last rows fill the view), Prev. moves it up by as many (not above the first).
    void btnNextPageClick();
    void btnPrevPageClick();
    int ResultsVisibleRows() const;   // rows wholly in view
    int ResultsTopRow() const;        // the first row in view
    static constexpr int kResultsTextPixels = 16;

    // ---- the developer menu ----
    // Opened by touching the banner twice and then the small picture beside it (Image1, the club's
    // burgee), and only after the access code (the setting DeveloperAccessCode; none set: the menu
    // stays closed) was typed.
    int BannerClicks = 0;
    // The station's settings the developer menu changes (and writes when made permanent).
    TPloverSettings& Settings;
    // Asks "Make this change permanent?" and on Yes writes the option to [Installation]; a failed
    // write is shown. False when not written.
    bool MakePermanent(const QString& key, bool value);
    // The event sign-on options set from the menu: presets from the database, or always event /
    // always each race; the check marks follow.
    void SetEventSignOnOptions(bool fromDb, bool allRaces);
    void SetPopUpMenuOptions();
    void BannerClick() { ++BannerClicks; }
    // The picture touched: the menu opens when the banner was touched twice and the code is right.
    // True when it opened (`exec` false: built and checked but not shown, for tests).
    bool Image1Click(bool exec = true);

    // ---- the training register ----
    bool HideSessionTrainingButton = true;              // hidden while race control is on line
    // Race control is on line: the training button goes.
    void HideTrainingButton();

    // ---- the front picture ----
    // images/Front<n>.jpg of the program folder when present, else a picture drawn here (one of
    // three scenes). With RotatePictures the Next Picture button steps through 1..NumPics.
    bool RotatePictures = false;
    int NumPics = 1;
    int fBgndImageNum = 1;
    void SetPictureOptions(bool rotate, int numPics);
    void sbChangeImageClick();
    // The picture shown for number n at the given size.
    static QPixmap FrontPicture(int n, const QSize& size);
    // The small picture beside the banner.
    static QPixmap BurgeePicture(const QSize& size);

Q_SIGNALS:
    void signOnRequested();
    void crewNameOptionChanged();   // ShowCrew changed: the race list redraws its entries
    void registrationRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* e) override;

private:
    // The panels of the window, top to bottom.
    void buildStatesPanel(QBoxLayout& layout);
    void buildTitlePanel(QBoxLayout& layout);
    void buildDeveloperMenu();
    void buildButtonsPanel(QBoxLayout& layout);
    void fillResultsGrid();
    void buildResultsPanel();

    // Each control's object name is its field's name.
    QLabel* LblTitle = nullptr;
    QLabel* LblRace = nullptr;
    QLabel* LblStatus = nullptr;
    QLabel* LblPROStatus = nullptr;
    QLabel* LblRaceState = nullptr;
    QLabel* LblFrontRaceTime = nullptr;
    QLabel* HTMLStaticText1 = nullptr;   // the welcome banner
    QLabel* Image1 = nullptr;            // the picture beside it
    QLabel* LblLinkError = nullptr;
    platform::TButton* BtnExit = nullptr;
    platform::TButton* HomeBtn_Help = nullptr;   // "HELP": how to sign on, and where help is
    // the day results panel
    QWidget* PnlResults = nullptr;
    QWidget* PnlResultsBottom = nullptr;
    QTableWidget* ACGResults = nullptr;
    QComboBox* cbEvents = nullptr;
    platform::TButton* btnRefresh = nullptr;
    platform::TButton* btnPrevPage = nullptr;
    platform::TButton* btnNextPage = nullptr;
    QRadioButton* rbPosition = nullptr;
    QRadioButton* rbFlight = nullptr;
    QRadioButton* rbFlightClass = nullptr;
    // the developer menu
    QMenu* PopupMenu1 = nullptr;
    QAction* popupShowResults = nullptr;
    QAction* PopUpShowRaceTime = nullptr;
    QAction* PopUpSetAsMaster = nullptr;
    QAction* popupShowResultsOptions = nullptr;
    QAction* PopUpUseDatabasePresets = nullptr;
    QAction* PopUpAlwaysEventSignOn = nullptr;
    QAction* PopUpUseRaceSignOn = nullptr;
    QAction* PopUpShowPrintSaveRaceListButtons = nullptr;
    QAction* PopUpCheckClassCanRace = nullptr;
    QAction* PopUpShowCrewName = nullptr;   // "Show Crew Name under Race List" (ShowCrew)
    platform::TButton* ASTBtnRegistration = nullptr;   // "Training Registration"
    platform::TButton* sbChangeImage = nullptr;
    void giveResultsTheRoom(bool shown);
    bool closed_ = false;
    bool stoppedBySystem_ = false;
    bool linkFailureShown_ = false;      // the banner shows a failure of the link
    bool resultsFailureShown_ = false;   // the banner shows a failed read of the day results
    // The banner with `text`; `ofLink`: a failure of the link, else of the day results.
    void showFailure(const QString& text, bool ofLink);
};


} // namespace plover
