/*
 * Builds and reads the texts that pass between Kestrel and Plover through the two message tables.
 * Kestrel's side turns an id into a row's MsgInfo and BigStuff, and Plover's side answers those
 * ids and tracks its state name. The reading helpers turn E, F and a window of replayed rows back
 * into values. Every function is stateless. They share the descriptor encoding, in which a '#'
 * inside a name travels as DescriptorHash, and the id decades, whose last digit k carries a row, a
 * flight or a status digit.
 */
#include "shared/msglink.h"

namespace msglink {

namespace {
// Both bounds are inclusive: in(v, 11, 19) holds for 11 and for 19.
bool in(int v, int lo, int hi) { return v >= lo && v <= hi; }
QString num(int v) { return QString::number(v); }
const QString kNotShortForm = QStringLiteral(" (only 0..10 for shortform call) ");
} // namespace

QString DescriptorField(const QString& name)
{
    QString s = name;
    // QString::replace works in place, so the copy leaves the caller's name as it is; "a#b" comes
    // back with U+FF03 in place of the '#', so only the separators of E are '#'.
    return s.replace(QLatin1Char('#'), DescriptorHash);
}

QString DescriptorName(const QString& field)
{
    QString s = field;
    return s.replace(DescriptorHash, QLatin1Char('#'));
}

QString EventHashStr(const QString& raceName, const QString& eventName, const QString& startTime)
{
    // The start time keeps only its first five characters: "Race 3", "Spring", "14:30:00" gives
    // "Race 3#Spring#14:30".
    return DescriptorField(raceName) + "#" + DescriptorField(eventName) + "#" + DescriptorField(startTime.left(5));
}

QString FlightHashStr(const QStringList& flights)
{
    // Every item ends in '#', the last one too, and numbering starts at 1: {"a","b"} gives
    // "[Flight1=a#Flight2=b#]", and an empty list gives "[]".
    QString s = "[";
    for (int i = 0; i < flights.size(); ++i)
        s += "Flight" + num(i + 1) + "=" + DescriptorField(flights[i]) + "#";
    return s + "]";
}

QString TProMsgRace::EB() const
{
    // A status note starting with 'A' marks an automatic start and sends E alone; any other note
    // appends the boat-start text with no space between.
    return sRacNote.startsWith('A') ? sEventHashStr : sEventHashStr + BoatStartText;
}

// ---------------------------------------------------------------- Kestrel composes

QString ProShortFormText(int iMsgNum)
{
    // Only 0..8 have fixed texts; every other id, 9 and 10 included, takes the default text naming
    // the id.
    switch (iMsgNum) {
    case 0: return "Kestrel is going Off-Line";
    case 1: return "Kestrel is On-line";
    case 2: return "Kestrel Race is de-selected";
    case 3: return "Kestrel Race is SELECTED";
    case 4: return "Kestrel Race STARTED";
    case 5: return "Kestrel Race is IN PROGRESS ";
    case 6: return "Kestrel Race State 6";
    case 7: return "Kestrel Race is Abandoned";
    case 8: return "Kestrel Race is FINISHED";
    default: return "SO msg number " + num(iMsgNum) + kNotShortForm;
    }
}

ComposeResult ComposeProMsg(int id, const QString& sMsgBigStuff, const TProMsgRace& race,
                            const QString& raceClock, TProSoRecord& rec)
{
    // MsgID is set before any test, so a NotPosted or Unknown result still leaves rec.MsgID = id
    // but the texts untouched.
    rec.MsgID = id;
    // Writes both texts and yields Post, so each posting branch is a single return.
    auto set = [&](const QString& info, const QString& big) {
        rec.MsgInfo = info;
        rec.BigStuff = big;
        return ComposeResult::Post;
    };
    // The last digit of the id: 47 gives k = 7, the flight number of 41..49 and 51..59.
    const int k = id % 10;
    if (id == 0)
        return set(ProShortFormText(0), "PRO is OFF line");
    if (in(id, 1, 8))
        return set(ProShortFormText(id), sMsgBigStuff);
    if (id == 9)
        return set("Kestrel cmd: ShutDown PLOVER.", "ExitCode 15000");
    if (id == 10)
        return set("Kestrel Requests SO Status", "Kestrel is OnLine");
    // The pursuit time is written under id 40, and the caller's text becomes MsgInfo.
    if (id == 400) {
        rec.MsgID = 40;
        return set(sMsgBigStuff, "PursuitRace Countdown time sent from PRO");
    }
    // Without this test the bases 30, 50, 60, 80 and 90 would match none of the ranges below and
    // end as Unknown. 20, 40 and 70 are left out because they have their own branches.
    if (in(id, 11, 99) && k == 0 && id != 20 && id != 40 && id != 70)
        return ComposeResult::NotPosted;   // 30, 50, 60, 80, 90: no race or flight is current
    // For example BigStuff "Next Event: Race 3 Spring 14:30", with E plus the boat mark in
    // MsgInfo.
    if (in(id, 11, 19))
        return set(race.EB(), "Next Event: " + race.T() + " " + race.sStartTime);
    if (id == 20)   // the programme date the caller chose (the race's own date when none is given)
        return set(sMsgBigStuff.isEmpty() ? race.sSQLDate : sMsgBigStuff, "PRO is using a SETUP date, not today!");
    // Sign-on open carries the flights' F in BigStuff.
    if (in(id, 21, 29))
        return set(race.EB(), race.sFlightHashStr);
    if (in(id, 31, 39))
        return set(race.sEventHashStr, "STARTED: " + race.T());
    if (id == 40) {
        // The clock's own sign: a countdown to the first start, or the time run since it (a race
        // resumed after a restart, a manual race timed from its typed starts).
        const bool countingDown = raceClock.startsWith(QLatin1Char('-'));
        // "-00:04:30" gives MsgInfo "RaceTime:-00:04:30" and "Countdown started"; "00:12:05" gives
        // RaceUnderWayText.
        return set("RaceTime:" + raceClock, countingDown ? QStringLiteral("Countdown started") : RaceUnderWayText);
    }
    if (in(id, 41, 49))
        return set(race.sEventHashStr, "Flight " + num(k) + " Started");
    if (in(id, 51, 59))
        return set(race.sEventHashStr, "Flight " + num(k) + " Recalled");
    if (in(id, 61, 69)) {
        // A race in progress is never sent a negative race time: a clock still counting down (a
        // manual race whose sign-on closes before its starts are typed) has run no race time yet.
        const bool countingDown = raceClock.startsWith(QLatin1Char('-'));
        // "-00:01:00" is sent as "RaceTime:00:00:00"; a positive clock is sent as it stands.
        return set("RaceTime:" + (countingDown ? QStringLiteral("00:00:00") : raceClock), " IN PROGRESS: " + race.T());
    }
    // The caller's text is sent unchanged; RestoreDigit reads a restore digit from the last
    // character of such a BigStuff.
    if (id == 70)
        return set(race.EB(), sMsgBigStuff);
    if (in(id, 71, 79))
        return set(race.EB(), race.T() + " " + sMsgBigStuff);
    if (in(id, 81, 89))
        return set(race.sEventHashStr, "FINISHED: " + race.T());
    if (in(id, 91, 99))
        return set(race.sEventHashStr, "ABANDONED: " + race.T());
    // Negative ids, 100..399 and anything above 400 are reached here.
    return ComposeResult::Unknown;
}

// Off for every id 11..70 inclusive: 45 and 70 turn it off, 10 and 71 leave it on.
bool ProHeartbeatOn(int msgId) { return !in(msgId, 11, 70); }

bool ProCopiesLogsAfter(int msgId, int logLevel)
{
    // 81..89 always copy the logs; above level 1, 61..99 copy them too, so 92 copies at level 2
    // but not at level 1.
    return in(msgId, 81, 89) || (logLevel > 1 && in(msgId, 61, 99));
}

// ---------------------------------------------------------------- Kestrel reads

SoAction SoActionFor(int id)
{
    // Ids are tested in this order, and 60 falls in the sign-on closed range. 100, anything above
    // 101 and negative ids end as Error.
    if (id == 0 || id == 9) return SoAction::OffLine;
    if (in(id, 1, 8)) return SoAction::ShowState;
    if (id == 10) return SoAction::StatusAnswer;
    if (in(id, 11, 19)) return SoAction::NextRaceAck;
    if (in(id, 21, 29)) return SoAction::SignOnOpenAck;
    if (in(id, 60, 69)) return SoAction::SignOnClosedAck;
    if (id == 101) return SoAction::Reset;
    if (id == 20 || in(id, 31, 59) || in(id, 70, 99)) return SoAction::Nothing;
    return SoAction::Error;
}

int StateFromStatusAnswer(const QString& msgInfo)
{
    bool ok = false;
    // Reads back the answer to 10, whose state is right-justified to three characters: "SO State
    // is:  23" gives " 23", which gives 23. A text that is not a number gives 1.
    const int v = msgInfo.trimmed().right(3).trimmed().toInt(&ok);
    return ok ? v : 1;
}

// ---------------------------------------------------------------- Plover composes

QString SoShortFormText(int msgId)
{
    switch (msgId) {
    case 0: return "SignOn is Off-Line";
    case 1: return "SignOn is On-line";
    case 2: return "Race NOT Started (deselected)";
    case 3: return "SignOn is OPEN";
    case 4: return "Race has STARTED";
    case 5: return "Race is IN PROGRESS ";
    case 6: return "SignOn now CLOSED";
    case 7: return "Race is now Postponed or Abandoned";
    case 8: return "Race is FINISHED";
    case 9: return "SignOn is SHUTTING DOWN";
    case 10: return "Sending SignOn Status";
    default: return "SO msg number " + num(msgId) + kNotShortForm;
    }
}

bool ComposeSoMsg(int id, const QString& text, const TSoAnswerContext& ctx, TProSoRecord& rec)
{
    rec.MsgID = id;
    const QString n = num(ctx.raceNumber);
    // S carries its own leading space, so it can be appended directly to a text.
    const QString S = ctx.boatStart ? " " + BoatStartText : QString();
    const QString& D = ctx.raceDisplay;
    auto set = [&](const QString& info, const QString& big) {
        rec.MsgInfo = info;
        rec.BigStuff = big;
        return true;
    };
    const int k = id % 10;
    // Exact ids are handled before the ranges below, because 20, 40 and the other bases would
    // otherwise fall into no range or into the wrong one.
    switch (id) {
    case 0: return set(SoShortFormText(0), "SignOn App. is off-line");
    case 2: return set(SoShortFormText(2), "SignOn App. has deselected the current race");
    case 9: return set(SoShortFormText(9), "SignOn App. says Goodbye!");
    case 10:
        // Padding to width 3 is what lets StateFromStatusAnswer take the last three characters.
        return set("SO State is: " + QString::number(ctx.signOnPC_State).rightJustified(3, ' '),
                   "PRO requested SignOn Status:" + ctx.signOnPC_StateName);
    case 20: return set("Current Race ACK" + S, D);
    case 40: return set("Race" + n + " (Count down time received)", D);
    case 30: case 50: case 60: case 80:
        // These bases lie outside 0..10, so MsgInfo is SoShortFormText's default text naming the
        // id.
        return set(SoShortFormText(id), D);
    case 101: return set("Reset", text);
    default: break;
    }
    // Id 2 is answered in the switch with its own BigStuff; the rest of 1..8 echo the caller's
    // text.
    if (id == 1 || in(id, 3, 8)) return set(SoShortFormText(id), text);
    if (in(id, 11, 19)) return set("Race " + n + " Set as next" + S, D);
    if (in(id, 21, 29)) return set("Race " + n + " SignOn Opened" + S, D);
    if (in(id, 31, 39)) return set("Race " + n + " STARTED", D);
    if (in(id, 41, 49)) return set("Flight " + num(k) + " Started", D);
    if (in(id, 51, 59)) return set("Flight " + num(k) + " Recalled", D);
    if (in(id, 61, 69)) return set("Race " + n + " SignOn now Closed", D);
    if (in(id, 71, 79)) return set("Race " + n + " Postponed", D);
    if (in(id, 81, 89)) return set("Race " + n + " Finished", D);
    // 90 itself is included here, since the switch does not handle it.
    if (in(id, 90, 99)) return set("Race " + n + " ABANDONED", D);
    // 70 is answered with the restored id; 100, 102 and above, negative: never written
    rec.MsgInfo = SoBadRequestText(id);
    // The row keeps MsgID = id and the error text in MsgInfo, but the false return means it is not
    // written.
    rec.BigStuff.clear();
    return false;
}

QString SoStateNameAfter(int id, const QString& current)
{
    // Ids that name no group, such as 20, 40 or 10, keep `current`: 43 gives "Flight 3 Started",
    // and 40 leaves the name unchanged.
    if (in(id, 11, 19)) return "Race Not Started";
    if (in(id, 21, 29)) return "Race Selected";
    if (in(id, 31, 39)) return "Race Started";
    if (in(id, 41, 49)) return "Flight " + num(id - 40) + " Started";
    if (in(id, 51, 59)) return "Flight " + num(id - 50) + " Recalled";
    if (in(id, 61, 69)) return "Sign-On has CLOSED";
    if (in(id, 71, 79)) return "Race Postponed";
    if (in(id, 81, 89)) return "Race Finished";
    if (in(id, 90, 99)) return "Race ABANDONED";
    return current;
}

// False for 0, 9, 100, negative ids and anything above 101.
bool SoAnswers(int id) { return in(id, 1, 8) || in(id, 10, 99) || id == 101; }

QString SoBadRequestText(int msgId) { return "SignOn App ERROR: Bad PRO request, MsgID = " + num(msgId); }

// Off after 9 and after any id 11..70 inclusive.
bool SoHeartbeatOn(int msgId) { return !(in(msgId, 11, 70) || msgId == 9); }

// ---------------------------------------------------------------- Plover reads

int RaceNumberFromEventHash(const QString& eventHash, bool* ok)
{
    // Takes at most the two characters before the first '#': "Race 3#..." gives " 3", which gives
    // 3; "7#..." gives one character, which gives 7. With no '#', or a '#' at position 0, ok is
    // false and the result is 1.
    const int p = eventHash.indexOf('#');
    bool good = false;
    int v = 0;
    if (p > 0)
        v = eventHash.mid(qMax(0, p - 2), p < 2 ? p : 2).trimmed().toInt(&good);
    if (ok) *ok = good;
    return good ? v : 1;
}

bool SplitEventHashStr(const QString& eventHash, TEventHashParts& parts)
{
    // Reset first, so a failed split leaves every field empty.
    parts = {};
    QString rest = eventHash;
    const int p = rest.indexOf('#');
    if (p >= 0) {
        parts.raceName = rest.left(p);
        rest.remove(0, p + 1);
        const int q = rest.indexOf('#');
        parts.eventName = q < 0 ? rest : rest.left(q);
        // With a single '#' the start time stays empty and the split fails; anything after the
        // second '#', further '#' included, goes into the start time. "Race 3#Spring#14:30" gives
        // "Race 3", "Spring", "14:30".
        rest = q < 0 ? QString() : rest.mid(q + 1);
        parts.startTime = rest;
        // Only the two names are decoded; the start time is kept as read.
        parts.raceName = DescriptorName(parts.raceName);
        parts.eventName = DescriptorName(parts.eventName);
    }
    return !parts.raceName.isEmpty() && !parts.eventName.isEmpty() && !parts.startTime.isEmpty();
}

bool HasBoatStart(const QString& msgInfo) { return msgInfo.contains("(boat"); }

QString StripBoatStart(const QString& msgInfo)
{
    // Cuts at the first mark: "Race 3#Spring#14:30(boat start)" gives "Race 3#Spring#14:30".
    const int p = msgInfo.indexOf(BoatStartText);
    return p < 0 ? msgInfo : msgInfo.left(p);
}

bool SplitFlightHashStr(const QString& text, QStringList& list)
{
    list.clear();
    if (text.isEmpty() || !text.startsWith('['))
        return false;
    QString rest = text.mid(1);
    int p;
    // Items keep their "FlightN=" prefix. "[Flight1=a#Flight2=b#]" gives two items, and the rest
    // "]" adds none, because its ']' is at index 0.
    while ((p = rest.indexOf('#')) >= 0) {
        list << DescriptorName(rest.left(p));
        rest.remove(0, p + 1);
    }
    // A text ending in '#' with no ']' adds one empty item; a last item without '#', such as "x]",
    // is chopped and added. "[]" gives an empty list but still returns true.
    if (rest.isEmpty())
        list << QString();
    else if (rest.indexOf(']') > 0) {
        rest.chop(1);
        list << DescriptorName(rest.trimmed());
    }
    return true;
}

int RestoreDigit(const QString& bigStuff)
{
    // For example "... 2" gives 2; an empty text or a last character that is not a digit gives -1.
    if (bigStuff.isEmpty() || !bigStuff.back().isDigit())
        return -1;
    return bigStuff.back().digitValue();
}

int RestoredMsgId(int d, int programmeRow)
{
    // d 2 and row 3 give 23; d 1 and row 12 give 0.
    if ((d != 1 && d != 2) || programmeRow < 1 || programmeRow > 9)
        return 0;
    return 10 * d + programmeRow;
}

TReplayStart ReplayStartFrom(const std::vector<TProSoRecord>& newestRows)
{
    TReplayStart start;
    if (newestRows.empty())
        return start;
    const TProSoRecord& newest = newestRows.back();
    // When the newest row is off line or shut down, there is nothing to replay and every row
    // counts as handled.
    if (newest.MsgID == miOffLine || newest.MsgID == miShutDown) {
        start.proState = newest.MsgID;
        start.lastHandled = newest.ID;
        return start;
    }
    start.proState = 1;
    start.replay = true;
    // The default when the scan finds no stop: every row above the oldest is replayed.
    start.lastHandled = newestRows.front().ID;
    // The scan runs from newest to oldest, and the first stop found wins. Example: IDs 5..8 with
    // MsgIDs 1, 12, 21, 43 stop at ID 6 (12), so lastHandled is 5 and rows 6..8 are replayed.
    for (auto it = newestRows.rbegin(); it != newestRows.rend(); ++it) {
        const int id = it->MsgID;
        if (id == miOffLine || id == miShutDown || id >= 60) {
            start.lastHandled = it->ID;
            break;
        }
        if (id == miRaceDeselected || in(id, 11, 19)) {
            // Minus one, so the selection row itself is replayed; rows are later compared with
            // '>', so gaps in uiID do not matter.
            start.lastHandled = it->ID - 1;
            break;
        }
    }
    return start;
}

bool AnswerIsAboutAnotherRace(const TProSoRecord& answer, const TProMsgRace& race)
{
    // Only answers 11..99 carry D, so any other id is never taken as another race.
    if (!in(answer.MsgID, 11, 99))
        return false;
    const QString named = answer.BigStuff.trimmed();
    // an answer that names no race (an unknown request's text holds no ": ") is about none
    if (named.isEmpty() || !named.contains(QStringLiteral(": ")))
        return false;
    TEventHashParts parts;
    // When the race's own E cannot be split, there is nothing to compare, and the answer counts as
    // the same race.
    if (!SplitEventHashStr(StripBoatStart(race.sEventHashStr), parts))
        return false;
    // D ends in the start time the station was last sent, which becomes the actual one once the
    // first flight starts: the race is told by its event and race name (its number) before it.
    const QString same = parts.eventName + QStringLiteral(": ") + parts.raceName + QLatin1Char(' ');
    // For race E "Race 3#Spring#14:30" the prefix is "Spring: Race 3 ". "Spring: Race 12 14:30"
    // fails it, so it is another race.
    if (!named.startsWith(same))
        return true;
    // "Spring: Race 3 14:32" leaves "14:32", with no space, so it is the same race. "Spring: Race
    // 3 B 14:30" leaves a space, so it is another race whose name begins with this one's.
    return named.mid(same.size()).contains(QLatin1Char(' '));
}

TReplayedRace ReplayedRace(const std::vector<TProSoRecord>& newestRows, const TReplayStart& start)
{
    TReplayedRace race;
    if (!start.replay)
        return race;
    // Rows are oldest first, so a later 20 overwrites the date and the newest date wins, while E
    // is taken from the earliest replayed row holding a '#'.
    for (const TProSoRecord& row : newestRows) {
        if (row.ID <= start.lastHandled)
            continue;
        if (row.MsgID == miSetupDate)
            race.sqlDate = row.MsgInfo.trimmed().left(10);
        else if (race.eventHash.isEmpty() && row.MsgInfo.contains('#'))
            race.eventHash = StripBoatStart(row.MsgInfo);
    }
    return race;
}

} // namespace msglink
