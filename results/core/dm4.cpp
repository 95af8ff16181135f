/*
 * Gives the results side its own database connection, DB4, built from the session's DB1
 * parameters. On it the class loads an event's categories and each helm's category values, changes
 * those values, reads a race's status, scores a race and re-opens a finished one. LoadCats is the
 * entry point: it reads the event's categories only when the event has changed, then appends new
 * score-sheet entries and loads the helms' values for the race. UpdateTheCatForSailor writes a
 * change to every entry of the helm and then reloads the values for the race it remembers. Queries
 * go through the session's WithRetries, and failures are logged and sent out as problemFound.
 */
#include "results/core/dm4.h"

#include "kestrelcore/dbconnections.h"
#include "kestrelcore/racestate.h"
#include "shared/log.h"

#include <algorithm>

using platform::Connection;
using platform::DbError;

TDM4::TDM4(TDBConnections& session, QObject* parent) : QObject(parent), session_(session)
{
    // DB4 is registered with the session's window waits. The destructor withdraws it through the
    // static DontWaitOnWindow, which needs no session.
    session_.KeepWindowLive(DB4);
    ClearCats();
}

TDM4::~TDM4()
{
    TDBSession::DontWaitOnWindow(DB4);   // the session may already be gone
    DB4.close();
}

// ---------------------------------------------------------------------------------------------
// Connection
// ---------------------------------------------------------------------------------------------

bool TDM4::EnsureDB4() { return DB4.isConnected() || ConnectDB4(); }

bool TDM4::ConnectDB4()
{
    DB4.close();
    // DB4 takes DB1's parameters, so it uses the same connection settings as the session's main
    // connection.
    DB4.setParams(session_.DB1.params());
    bool told = false;
    // Makes up to four attempts to open the connection. After a successful open it waits in 300 ms
    // pauses while DB4 is busy, and returns true if DB4 is still connected.
    for (int attempt = 0; attempt < 4; ++attempt) {
        if (!DB4.isConnected() && !DB4.tryOpen()) {
            const QString text = QStringLiteral("Could not connect DB4");
            LogMsg(text, 0);
            // Once per connect, not once per attempt: the officer needs to know, not to click four times.
            if (!told)
                Q_EMIT problemFound(text);
            told = true;
            continue;
        }
        while (DB4.isBusy())
            session_.Pause(300);
        if (DB4.isConnected())
            return true;
    }
    return false;
}

QString TDM4::RunCatQuery(const QString& sql, const QVariantList& params)
{
    // The result is "OK" or the error text. A failure with no error code, which happens when the
    // connection could not be made, reads "no connection".
    QString result = QStringLiteral("OK");
    DbError err;
    if (!EnsureDB4() || !session_.WithRetries([&](Connection& c) { c.execute(sql, params); }, &DB4, &err))
        result = QStringLiteral(" EXCEPTION ERROR is: ") + (err.code() ? err.message() : QStringLiteral("no connection"));
    if (result != QLatin1String("OK")) {
        const QString text = QStringLiteral("*** ERROR: ") + result + QStringLiteral(". PROBLEM running query:") + sql;
        LogMsg(text, 0);
        Q_EMIT problemFound(text);
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// Categories of the event and the helms' values
// ---------------------------------------------------------------------------------------------

void TDM4::ClearCats()
{
    // Empties every category slot and marks nothing as loaded; the event name and ClientDS_Cats
    // are left for LoadEventCats to handle.
    fNumCats = 0;
    fCatsLoaded = false;
    for (catRecord& c : catRecords) {
        c.ecnName.clear();
        c.eciValues.clear();
        c.ecnOrder = 0;
        c.catColumn = 0;
        c.catShow = false;
    }
}

void TDM4::LoadCats(const TRaceRecord& race)
{
    LogMsg(QStringLiteral("LoadCats"), 3);
    // While the race data's own connection is down the results window already says so; the
    // categories wait for it rather than stall every reload on connection attempts.
    if (!session_.DB1.isConnected())
        return;
    // Categories are read again only when the race belongs to an event other than the one loaded.
    // fCatsEventName stays empty for an event with no category rows, so such an event is read
    // again on every call.
    if (fCatsEventName != race.sEventName)
        LoadEventCats(race.sEventName);
    if (fEventHasCats) {
        AddNewSailorsToEntryTable();
        LoadSailorCats(race.sEventName, race.dDateTime.date(), race.iRaceNumber);
    }
}

void TDM4::LoadEventCats(const QString& event)
{
    LogMsg(QStringLiteral("LoadEventCats"), 3);
    fEventHasCats = false;
    ClearCats();
    // Everything from the last event is dropped first, so a failed read leaves no categories and
    // fEventHasCats false.
    ClientDS_Cats.clear();
    fCatsEventName.clear();
    // Ordered by category and item as well: categories of the same order (or several items of one
    // category) must come back in one fixed order, so that each category's values stay together.
    const QString sql = QStringLiteral(
        "SELECT ecnEvent, evtName, ecnName, ecnOrder, ecnID, eciValue, eciID FROM tblevents"
        " LEFT OUTER JOIN tblcategories ON ecnEvent = evtID JOIN tblcategoryitems ON eciCategory = ecnID"
        " WHERE evtName = ? ORDER BY ecnOrder, ecnID, eciID");
    platform::DbRows rows;
    bool ok = false;
    // Two rounds: the first uses the connection as it is, and the second reconnects DB4 from
    // scratch before trying again.
    for (int round = 0; round < 2 && !ok; ++round) {
        if (!(round == 0 ? EnsureDB4() : ConnectDB4()))
            continue;
        ok = session_.WithRetries([&](Connection& c) { rows = c.select(sql, {event}); }, &DB4);
    }
    if (!ok)
        return;
    for (std::size_t i = 0; i < rows.size(); ++i)
        ClientDS_Cats.push_back({rows.value(i, "ecnName").toString(), rows.value(i, "ecnID").toInt(),
                                 rows.value(i, "eciValue").toString(), rows.value(i, "eciID").toInt()});
    // The stored name is the one the database returned, not the caller's, and it stays empty when
    // no category rows came back.
    fCatsEventName = rows.empty() ? QString() : rows.value(0, "evtName").toString();
    fEventHasCats = !rows.empty();
    if (rows.empty())
        return;
    // The categories in order: a new name starts a new one; at most four.
    int n = 0;
    QString previous;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int order = rows.value(i, "ecnOrder").toInt();
        // Rows of a category whose order is 0 or less stay in ClientDS_Cats but get no slot.
        if (order <= 0)
            continue;
        const QString name = rows.value(i, "ecnName").toString();
        // A new category starts wherever the name differs from the previous row's. For example,
        // rows Grade/1, Grade/2, Fleet/Red give two slots: Grade with the values "", 1, 2 and
        // Fleet with "", Red.
        if (n == 0 || name != previous) {
            // Finding one more category after every slot is filled clears all the slots, so the
            // event shows no categories rather than only some of them.
            if (n == int(catRecords.size())) {
                const QString text = QStringLiteral("*** ERROR: event ") + event +
                                     QStringLiteral(" has more than 4 categories - none are shown");
                LogMsg(text, 0);
                Q_EMIT problemFound(text);
                ClearCats();
                return;
            }
            ++n;
            catRecord& c = catRecords[std::size_t(n - 1)];
            c.ecnName = name;
            c.ecnOrder = order;
            c.ecnID = rows.value(i, "ecnID").toInt();
            // Each value list starts with an empty entry ahead of the category's items.
            c.eciValues = QStringList{QString()};
            c.catColumn = n;
            c.catShow = true;
            previous = name;
        }
        catRecords[std::size_t(n - 1)].eciValues << rows.value(i, "eciValue").toString();
    }
    fNumCats = n;
    NumberCatColumns();
    fCatsLoaded = true;
    LogMsg(QStringLiteral("CatsLoaded, CatInfo Loaded, cat options stored"), 4);
}

void TDM4::NumberCatColumns()
{
    // Replaces the catColumn values set while loading. Columns are numbered from 1, with the slots
    // that have no order or are not shown first, then the shown slots in slot order. For example,
    // with four slots of which the first two are shown, slots 3 and 4 get columns 1 and 2, and
    // slots 1 and 2 get columns 3 and 4.
    int c = 1;
    for (catRecord& r : catRecords)
        if (r.ecnOrder == 0 || !r.catShow)
            r.catColumn = c++;
    for (catRecord& r : catRecords)
        if (r.ecnOrder > 0 && r.catShow)
            r.catColumn = c++;
}

void TDM4::AddNewSailorsToEntryTable()
{
    if (!fEventHasCats)
        return;
    LogMsg(QStringLiteral("Adding new sailors to tblentries "), 3);
    // The result is not checked, so a failure is only logged and signalled, and loading goes on.
    RunCatQuery(QStringLiteral("CALL AppendNewScoreSheetEntries()"));
}

void TDM4::LoadSailorCats(const QString& event, const QDate& date, int raceNumber)
{
    if (!fEventHasCats || !fCatsLoaded)
        return;
    LogMsg(QStringLiteral("LoadSailorCats"), 3);
    // The race is remembered before the read, so that UpdateTheCatForSailor reloads the same race
    // even if this read fails.
    sailorsEvent_ = event;
    sailorsDate_ = date;
    sailorsRace_ = raceNumber;
    // Returns one row per helm and category value. A helm without an entry in the event gets a
    // null entID, which is read as 0. A helm without values gets a single row with empty category
    // fields.
    const QString sql = QStringLiteral(
        "SELECT s.rcsHelmName, s.rcsClass, n.entID, c.ecnName, c.ecnOrder, y.ecyItem, i.eciValue"
        " FROM tblracescoresheet s"
        " LEFT JOIN tblentries n ON n.entHelmName = s.rcsHelmName"
        "  AND n.entEvent = (SELECT evtID FROM tblevents WHERE evtName = ?)"
        " LEFT JOIN tblentrycategories y ON y.ecyEntry = n.entID"
        " LEFT JOIN tblcategoryitems i ON i.eciID = y.ecyItem"
        " LEFT JOIN tblcategories c ON c.ecnID = i.eciCategory"
        " WHERE s.rcsDate = ? AND s.rcsEventName = ? AND s.rcsRaceNumber = ?"
        " ORDER BY s.rcsClass, s.rcsHelmName, n.entID, c.ecnOrder");
    platform::DbRows rows;
    // The old rows are dropped before the read, so a failed read leaves no helm values.
    ClientDS_SailorCats.clear();
    if (!EnsureDB4()
        || !session_.WithRetries(
            [&](Connection& c) { rows = c.select(sql, {event, date.toString(QStringLiteral("yyyy-MM-dd")), event, raceNumber}); },
            &DB4))
        return;
    for (std::size_t i = 0; i < rows.size(); ++i)
        ClientDS_SailorCats.push_back({rows.value(i, "rcsHelmName").toString(), rows.value(i, "rcsClass").toString(),
                                       rows.value(i, "entID").toInt(), rows.value(i, "ecnName").toString(),
                                       rows.value(i, "ecnOrder").toInt(), rows.value(i, "ecyItem").toInt(),
                                       rows.value(i, "eciValue").toString()});
    if (HasEmptySailorIDs())
        LogMsg(QStringLiteral("LoadSailorCats->HasEmptySailorIDs: some Sailors do not have an entry ID"), 3);
    else
        LogMsg(QStringLiteral("LoadSailorCats->HasEmptySailorIDs: OK! - all have entry IDs"), 0);
}

bool TDM4::HasEmptySailorIDs()
{
    LogMsg(QStringLiteral("HasEmptySailorIDs enter"), 3);
    if (!fCatsLoaded) {
        LogMsg(QStringLiteral("WARNING: HasEmptySailorIDs() - no Cats are loaded -> Exit"), 2);
        return false;
    }
    // An entID of 0 or less marks a helm that has no entry row in the event.
    const bool empty = std::any_of(ClientDS_SailorCats.begin(), ClientDS_SailorCats.end(),
                                   [](const TSailorCat& s) { return s.entID <= 0; });
    LogMsg(empty ? QStringLiteral("There ARE some empty Sailor IDs") : QStringLiteral("OK - ALL sailors have entry ID's"), 3);
    return empty;
}

void TDM4::UpdateTheCatForSailor(const QString& helm, const QString& cls, const QString& category, const QString& newValue)
{
    // Helm and class are matched without regard to case; the category name must match exactly.
    auto same = [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; };
    const auto helmRow = std::find_if(ClientDS_SailorCats.begin(), ClientDS_SailorCats.end(),
                                      [&](const TSailorCat& s) { return same(s.rcsClass, cls) && same(s.rcsHelmName, helm); });
    // A helm with no entry in the event cannot be given a value.
    if (helmRow == ClientDS_SailorCats.end() || helmRow->entID <= 0) {
        LogMsg(QStringLiteral("ERROR in UpdateTheCatForSailor(): cannot find [") + helm + QLatin1Char(',') + cls +
                   QLatin1Char(']'),
               1);
        return;
    }
    // Every entry of the helm in the event (one per series) and the value it has now.
    QList<int> entries;
    for (const TSailorCat& s : ClientDS_SailorCats)
        if (same(s.rcsClass, cls) && same(s.rcsHelmName, helm) && s.entID > 0 && !entries.contains(s.entID))
            entries << s.entID;
    QString oldValue;
    int oldItem = 0;
    for (const TSailorCat& s : ClientDS_SailorCats)
        if (same(s.rcsClass, cls) && same(s.rcsHelmName, helm) && s.ecnName == category) {
            oldValue = s.eciValue;
            oldItem = s.ecyItem;
            break;
        }
    // An unchanged value is not written. For example, clearing a value that is already empty does
    // nothing, because oldValue stays empty when the helm has no value in the category.
    if (newValue == oldValue)
        return;
    int newItem = 0;
    // A new value must be one of the category's items in ClientDS_Cats. If several items match,
    // the ID of the last one is used.
    if (!newValue.isEmpty()) {
        for (const TCatValue& v : ClientDS_Cats)
            if (v.ecnName == category && v.eciValue == newValue)
                newItem = v.eciID;
        if (newItem == 0) {
            LogMsg(QStringLiteral("   INFO: Category value \"") + newValue + QStringLiteral("\" is not a value of ") + category +
                       QStringLiteral(" - not stored"),
                   1);
            return;
        }
    }
    QString action;
    // Every entry of the helm gets the same change. It is an INSERT when there was no old value,
    // an UPDATE of the old item when there was one, and a DELETE when the new value is empty. For
    // example, an old "" and a new "1" insert item 1 for each entry.
    for (int entry : entries) {
        if (!newValue.isEmpty() && oldValue.isEmpty()) {
            action = QStringLiteral("INSERT");
            RunCatQuery(QStringLiteral("INSERT IGNORE INTO tblentrycategories (ecyEntry, ecyItem) VALUES (?, ?)"),
                        {entry, newItem});
        } else if (!newValue.isEmpty()) {
            action = QStringLiteral("UPDATE");
            RunCatQuery(QStringLiteral("UPDATE tblentrycategories SET ecyItem = ? WHERE ecyEntry = ? AND ecyItem = ?"),
                        {newItem, entry, oldItem});
        } else {
            action = QStringLiteral("DELETE");
            RunCatQuery(QStringLiteral("DELETE FROM tblentrycategories WHERE ecyEntry = ? AND ecyItem = ?"), {entry, oldItem});
        }
    }
    LogMsg(QStringLiteral("   INFO: Category changed  for Helm ") + helm + QStringLiteral(": ") + action + QLatin1Char(' ') +
               oldValue + QStringLiteral(" to ") + newValue,
           4);
    // The values as they are now.
    LoadSailorCats(sailorsEvent_, sailorsDate_, sailorsRace_);
}

// ---------------------------------------------------------------------------------------------
// Race status, scoring, re-opening
// ---------------------------------------------------------------------------------------------

bool TDM4::RaceTblStatus(const TRaceRecord& race, QString& status, QString& why)
{
    // status is empty when the race's row is not found. The method returns false only when the
    // connection or the read failed, and then the session's failure text is in why.
    status.clear();
    if (!EnsureDB4()) {
        why = session_.FailureText();
        return false;
    }
    const bool read = session_.WithRetries(
        [&](Connection& c) {
            const platform::DbRows rows =
                c.select(QStringLiteral("SELECT racStatus FROM tblraces WHERE racID = ?"), {race.iRacID});
            status = rows.empty() ? QString() : rows.rows[0][0].toString();
        },
        &DB4);
    if (!read)
        why = session_.FailureText();
    return read;
}

bool TDM4::scoreTheRace(TRaceState& state)
{
    if (!EnsureDB4())
        return false;
    // Returns false without touching the race state when DB4 cannot be connected.
    state.PreparePROForRaceScoring();
    return state.DoScoreRaces();
}

bool TDM4::ResetRaceToFinished(const TRaceRecord& race)
{
    if (!EnsureDB4()) {
        const QString text = QStringLiteral("*** SORRY, cannot connect to Database - (nothing changed) ***");
        Q_EMIT problemFound(text);
        LogMsg(text, 0);
        return false;
    }
    static const QString columns = QStringLiteral(
        "rcsSeries, rcsStartPosition, rcsClass, rcsSailNumber, rcsHelmName, rcsSingleHanded, rcsSignedOn, rcsStarted,"
        " rcsRetired, rcsLap1, rcsLap2, rcsLap3, rcsLap4, rcsLap5, rcsLap6, rcsFinishTime, rcsPosition, rcsElapsed,"
        " rcsCrewName, rcsClub, rcsLaps, rcsSignOnTime");
    // The race date is sent as yyyy-MM-dd text, as in LoadSailorCats.
    const QString sqlDate = race.dDateTime.date().toString(QStringLiteral("yyyy-MM-dd"));
    // The whole change in one step: a failure anywhere (a clash with rows still in the score
    // sheet, a lost connection) rolls all of it back.
    DbError err;
    const bool ok = session_.WithRetries(
        [&](Connection& c) {
            c.execute(QStringLiteral("START TRANSACTION"));
            // The race's archived score-sheet rows are copied back into the score sheet, its
            // results are deleted, and the race and its flight starts are marked finished.
            try {
                c.execute(QStringLiteral("INSERT INTO tblracescoresheet (rcsEventName, rcsDate, rcsRaceNumber, ") + columns +
                              QStringLiteral(") SELECT rsaEventName, rsaDate, rsaRaceNumber, ") + columns +
                              QStringLiteral(" FROM tblracescoresheetarchive WHERE rsaEventName = ? AND rsaDate = ?"
                                             " AND rsaRaceNumber = ?"),
                          {race.sEventName, sqlDate, race.iRaceNumber});
                c.execute(QStringLiteral("DELETE FROM tblresults WHERE resRace = ?"), {race.iRacID});
                c.execute(QStringLiteral("UPDATE tblraces SET racStatus = 'finished' WHERE racID = ?"), {race.iRacID});
                c.execute(QStringLiteral("UPDATE tblflightstarts SET fstStatus = 'finished' WHERE fstRace = ?"),
                          {race.iRacID});
                c.execute(QStringLiteral("COMMIT"));
            } catch (const DbError&) {
                // A rollback is tried only on a live connection, and its own error is swallowed,
                // so the original error is the one rethrown to WithRetries.
                if (c.isConnected()) {
                    try {
                        c.execute(QStringLiteral("ROLLBACK"));
                    } catch (const DbError&) {
                    }
                }
                throw;
            }
        },
        &DB4, &err);
    // err holds the last failure's message for the text that is logged and signalled.
    if (!ok) {
        const QString text = QStringLiteral("*** ERROR: the race could not be re-opened (nothing changed): ") + err.message();
        LogMsg(text, 0);
        Q_EMIT problemFound(text);
    }
    return ok;
}
