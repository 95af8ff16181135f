#pragma once
// The message link between Kestrel (writes pro_info, reads so_info) and Plover (writes so_info,
// reads pro_info): the row both programs keep in memory, the message ids, and every text either
// side writes. Both ends compose and read messages only through this file, so the two programs
// can never disagree about an id or a text.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <vector>

// One row of a message table, the same in both programs.
struct TProSoRecord {
    int ID = 0;             // uiID, given by the server
    int MsgID = 0;          // uiMsgID
    QString MsgInfo;        // uiMsgInfo
    QString BigStuff;       // uiBigStuff
    QDateTime LastUpdated;  // uiLastUpdated, given by the server
};

// Message ids (ProSoMsgID). A decade plus k carries k = 1..9 in its last digit: the race's row in
// Kestrel's programme, a flight button, or a race status digit.
enum ProSoMsgID : int {
    miOffLine = 0,
    miOnLine = 1,
    miRaceDeselected = 2,
    miShutDown = 9,
    miStatusRequest = 10,
    miNextRace = 10,            // + r
    miSetupDate = 20,
    miSignOnOpen = 20,          // + r
    miRaceStarted = 30,         // + r
    miRaceTime = 40,
    miFlightStarted = 40,       // + f
    miFlightRecalled = 50,      // + f
    miSignOnClosed = 60,        // + r
    miPostponeCancelled = 70,
    miPostponed = 70,           // + r
    miFinished = 80,            // + r
    miAbandoned = 90,           // + r
    miWaiting = 100,
    miReset = 101,
    miPursuitRaceTime = 400,    // inside Kestrel only; written to the table as 40
};

namespace msglink {

// Longest texts a row holds (uiMsgInfo, uiBigStuff).
constexpr int MsgInfoMaxLen = 750;
constexpr int BigStuffMaxLen = 3000;

// ---- the shorthand pieces of the texts ----

// E: race name + "#" + event name + "#" + start time cut to "hh:mm".
// "#" separates the fields of a message descriptor, so a "#" inside a name travels as
// DescriptorHash (U+FF03) and is turned back when the descriptor is read: both programs use these.
inline const QChar DescriptorHash = QChar(0xFF03);
QString DescriptorField(const QString& name);
QString DescriptorName(const QString& field);
QString EventHashStr(const QString& raceName, const QString& eventName, const QString& startTime);
// F: "[" + "Flight" + i + "=" + text + "#" for each flight + "]".
QString FlightHashStr(const QStringList& flights);
// B: appended directly to E for a race whose starts are given from a committee boat.
inline const QString BoatStartText = QStringLiteral("(boat start)");

// What Kestrel's messages carry of the race being run (Kestrel's ThisRace).
struct TProMsgRace {
    QString sEventHashStr;   // E
    QString sFlightHashStr;  // F
    QString sRaceName;       // "Race " + number
    QString sEventName;
    QString sStartTime;      // "hh:mm"
    QString sSQLDate;        // the programme's date "YYYY-MM-DD" (message 20)
    QString sRacNote;        // race status string; first character "A" = automatic start
    // T: race name + " " + event name
    QString T() const { return sRaceName + " " + sEventName; }
    // E + B
    QString EB() const;
};
// An answer of the sign-on station (ids 11..99 carry D in BigStuff) about another race than
// `race`: another event or race number than `race`'s E, whatever start time D ends in (the
// programme's or, once the race has started, the actual one). Race control writes nothing of it
// into its race's row. False when either names no race.
bool AnswerIsAboutAnotherRace(const TProSoRecord& answer, const TProMsgRace& race);

// ---- Kestrel's side: composing pro_info rows ----

// Kestrel's short-form texts: the fixed texts of 0..8, for any other id
// "SO msg number " + id + " (only 0..10 for shortform call) ".
QString ProShortFormText(int iMsgNum);

// Ids of a group "base + row" (rows 1..9), such as miSignOnOpen + r: InGroup is base+1..base+9,
// InGroupOrBase base..base+9.
constexpr bool InGroup(int id, int base) { return id > base && id < base + 10; }
constexpr bool InGroupOrBase(int id, int base) { return id >= base && id < base + 10; }
// Kestrel reads the sign-on station's state as the last id it acknowledged: off line or shut down
// means nobody is there to sign helms on.
constexpr bool SignOnAlive(int state) { return state != miOffLine && state != miShutDown; }
// Helms can sign on at the station: it answered sign-on open (20 + r), and its sign-on stays open
// through the start sequence (31..59) until sign-on closed (60 + r).
constexpr bool SignOnOpenAtStation(int state) { return state > miSignOnOpen && state < miSignOnClosed; }

enum class ComposeResult {
    Post,       // the row in rec is to be written
    NotPosted,  // a decade with k = 0 (30, 50, 60, 80, 90): nothing is written
    Unknown,    // an id Kestrel never composes: nothing is written (the caller logs it)
};

// The BigStuff of a race time (40) sent while the race clock runs from the first start.
inline const QString RaceUnderWayText = QStringLiteral("Race under way: time since the first start");

// Kestrel's long form: composes rec (MsgID, MsgInfo, BigStuff) for id iMsgNum. sMsgBigStuff is the
// caller's text (used by 1..8, 70, 71..79, as the date of 20 and as the whole MsgInfo of 400);
// raceClock is the race clock display's time "hh:mm:ss", with a leading "-" while it counts down to
// the first start (40 and 61..69). 40 carries the clock as it stands: "Countdown started" while it
// counts down, RaceUnderWayText once it runs from the first start. 400 (the pursuit start's own
// text) is written as 40.
ComposeResult ComposeProMsg(int iMsgNum, const QString& sMsgBigStuff, const TProMsgRace& race,
                            const QString& raceClock, TProSoRecord& rec);

// Kestrel's database keep-alive runs except while the last composed id is 11..70.
bool ProHeartbeatOn(int msgId);
// Kestrel copies its logs of today to the server share after these ids were written.
bool ProCopiesLogsAfter(int msgId, int logLevel);

// ---- Kestrel's side: reading Plover's rows ----

// What Kestrel does with an id read from so_info.
enum class SoAction {
    OffLine,           // 0, 9: show the state, ask for the status again
    ShowState,         // 1..8
    StatusAnswer,      // 10: the state is in the text
    NextRaceAck,       // 11..19
    SignOnOpenAck,     // 21..29
    SignOnClosedAck,   // 61..69: polling stops
    Reset,             // 101: state 1
    Nothing,           // 20, 31..59, 70..99 other than 61..69
    Error,             // anything else
};
SoAction SoActionFor(int msgId);
// The state carried by an answer to 10: the last three characters of the trimmed text as a number,
// 1 when they are not one (" 23" gives 23, "abc" gives 1).
int StateFromStatusAnswer(const QString& msgInfo);

// ---- Plover's side: answers in so_info ----

// What Plover's answers carry of its own state.
struct TSoAnswerContext {
    int raceNumber = 0;          // n: taken from the last E received
    QString raceDisplay;         // D
    bool boatStart = false;      // S is " (boat start)" when set
    int signOnPC_State = 1;      // for the answer to 10
    QString signOnPC_StateName;  // for the answer to 10
};

// Plover's short-form first texts of 0..10; any other id "SO msg number " + id + " (only 0..10 for shortform call) ".
QString SoShortFormText(int msgId);
// Plover's answer for id msgId (already restored for 70); text is the short form's text argument.
// Returns false for ids that are never written (100, 102 and above, negative).
bool ComposeSoMsg(int msgId, const QString& text, const TSoAnswerContext& ctx, TProSoRecord& rec);
// Plover's state name (SignOnPC_StateName) after acting on id; `current` when the id leaves it.
QString SoStateNameAfter(int msgId, const QString& current);
// Plover answers every id in 1..8, 10..99 and 101 (not 0, 9, 100).
bool SoAnswers(int msgId);
// The error text Plover logs instead of answering 102..120.
QString SoBadRequestText(int msgId);
// Plover's keep-alive runs except after receiving 9 or 11..70.
bool SoHeartbeatOn(int msgId);

// ---- Plover's side: reading Kestrel's rows ----

// n: the two characters before the first "#" of E as a number (" 3" gives 3, "12" gives 12);
// ok is false (and the result 1) when they are not a number.
int RaceNumberFromEventHash(const QString& eventHash, bool* ok = nullptr);
// E (without the boat-start mark) split into race name, event name and start time; false when
// one of them is empty.
struct TEventHashParts {
    QString raceName, eventName, startTime;
    // D: event name + ": " + race name + " " + start time
    QString RaceDisplay() const { return eventName + ": " + raceName + " " + startTime; }
};
bool SplitEventHashStr(const QString& eventHash, TEventHashParts& parts);
// Whether a MsgInfo carries the boat-start mark, and MsgInfo with it cut off.
bool HasBoatStart(const QString& msgInfo);
QString StripBoatStart(const QString& msgInfo);
// F split into its items "Flight" + k + "=" + text; false for a text that is empty or does not
// begin with "[".
bool SplitFlightHashStr(const QString& text, QStringList& list);
// The status digit to restore after a cancelled postponement (last character of BigStuff), -1 when none.
int RestoreDigit(const QString& bigStuff);
// The message a cancelled postponement returns to: 10 + row for the next-race state (d 1), 20 + row
// for sign-on open (d 2), row being the race's programme row 1..9. 0 for any other d or row: the
// race number must not take the row's place (race 12 restored as 1 would give 22 and open sign-on).
int RestoredMsgId(int d, int programmeRow);

// ---- Plover's side: taking up the link after a (re)start ----

// How many of race control's newest rows a sign-on station looks at when it starts.
constexpr int ReplayWindow = 20;
// Where a sign-on station started in the middle of a race day takes up race control's messages.
struct TReplayStart {
    int proState = 0;      // race control's state as first seen: 0 or 9 when it is off line or shut
                           // down, 1 when it is running
    int lastHandled = 0;   // uiID of the last row taken as handled: the rows above it are replayed
    bool replay = false;   // false: nothing to replay (no rows, or race control off line or shut down)
};
// The rule, from race control's newest rows (oldest first, at most ReplayWindow): back to the last
// race selection (2 or 11..19, replayed with it), or to the last message that ends a race's sign-on
// or the link (0, 9, 60 and above, replayed after it); with neither, every row is replayed but the
// oldest.
TReplayStart ReplayStartFrom(const std::vector<TProSoRecord>& newestRows);
// The race a replay from `start` re-enacts: E (without the boat-start mark) of the first replayed
// row that names one, and the programme date of a replayed 20 ("YYYY-MM-DD"; empty: today). An
// empty E when no replayed row names a race.
struct TReplayedRace {
    QString eventHash;
    QString sqlDate;
};
TReplayedRace ReplayedRace(const std::vector<TProSoRecord>& newestRows, const TReplayStart& start);

} // namespace msglink
