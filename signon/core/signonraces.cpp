#include "signon/core/signonraces.h"

#include "shared/log.h"

namespace plover {

namespace {
void tell(QStringList& texts, const TWriteOutcome& out)
{
    if (!out.text.isEmpty())
        texts << out.text;
}
// A write asked while sign-on is not open: logged and told, nothing written.
void refuseClosed(QStringList& texts, const QString& what)
{
    LogMsg(QStringLiteral("*** Refused (sign-on not open): ") + what, 1);
    texts << kSignOnNotOpen;
}
} // namespace

TSignOnRaces::TSignOnRaces(TRaceList& raceList, TRaceRecords& races) : rl_(raceList), races_(races) {}

TRaceRecord& TSignOnRaces::race() const { return races_.ThisRace; }

bool TSignOnRaces::PrepareForHelm(const QString& helm, QString& told)
{
    told.clear();
    if (!rl_.EventMode())
        return true;
    if (races_.SetEventRacesSignedIn(race(), helm) < 0) {
        told = rl_.NoAnswer() ? kDatabaseDidNotAnswer : kSignedOnRacesNotRead;
        LogMsg(QStringLiteral("*** The race picker is not shown for ") + helm + QStringLiteral(": ") + told, 1);
        return false;
    }
    races_.syncRaceNdxToSingleRace();
    return true;
}

TSignOnOutcome TSignOnRaces::SignOn(TEntry e, const TRaceChoice& choice)
{
    TRaceRecord& r = race();
    TSignOnOutcome out;
    if (!open_) {
        refuseClosed(out.texts, QStringLiteral("sign on ") + e.Helm);
        return out;
    }
    cesInfo info;
    const TEligibleRead read = rl_.getEligibleInfoForEventAndClass(r.sEventName, e.Class, info);
    if (read == TEligibleRead::NoAnswer) {
        out.result = TWriteResult::NoAnswer;   // told; nothing is known of the class, nothing written
        return out;
    }
    if (read == TEligibleRead::Failed)
        return out;   // the helm was told the classes cannot be read
    if (info.empty()) {
        out.texts << QStringLiteral("Error in AddBoatToRaceList: info not found for Event=") + r.sEventName
                         + QStringLiteral(" and class=") + e.Class + QStringLiteral(" maybe not eligible to race?");
        return out;
    }
    // The boat row's series stands when the class sails it in this event; a series of another
    // event (or none) gives way to the class's first eligible one, so the entry always carries a
    // series and flight of the race it is written for.
    const cesRow* chosen = &info.front();
    if (!e.Series.isEmpty())
        for (const cesRow& row : info)
            if (row.value(cesSeries).compare(e.Series, Qt::CaseInsensitive) == 0)
                chosen = &row;
    e.Series = chosen->value(cesSeries);
    out.flight = chosen->value(cesStartPosition);
    out.eligible = true;
    out.series = e.Series;

    const bool eventMode = rl_.EventMode();
    if (eventMode)
        races_.syncRaceNdxToSingleRace();
    const int current = r.raceNdx;
    // one look at the class's eligibility (and one question or warning) for all the races written
    const TRaceList::EligibleHold hold(rl_, r.sEventName, e.Class, info);
    if (!rl_.RaceSheetTbl_SetQueryToThisRace() && rl_.NoAnswer()) {
        out.result = TWriteResult::NoAnswer;   // told when the list was read; nothing written
        return out;
    }
    const TWriteOutcome added = rl_.RaceSheetTbl_Add(e);
    out.result = added.result;
    tell(out.texts, added);
    if (!out.signedOn()) {
        // the helm is told why; nothing more is written for the other races
        LogMsg(QStringLiteral("Boat NOT added to tblRaceScoreSheet:") + e.Class + QStringLiteral(", ") + e.SailNum
                   + QStringLiteral(", ") + e.Helm + QStringLiteral(" - ") + added.error,
               0);
        if (out.result != TWriteResult::NoAnswer)   // a server that is not back is not asked again
            readList(out);
        return out;
    }
    if (current >= 1 && current <= MaxEventRaces)
        r.RaceSignedIn[size_t(current)] = true;
    if (added.written())   // an entry another station wrote meanwhile was not added here
        LogMsg(QStringLiteral("Boat Added to tblRaceScoreSheet:") + e.Class + QStringLiteral(", ") + e.SailNum
               + QStringLiteral(", ") + e.Helm + QStringLiteral(", in series:") + e.Series,
           2);
    if (!eventMode) {
        readList(out);
        return out;
    }
    QStringList failed;
    for (int i = 1; i <= qMin(r.EventNumRaces, MaxEventRaces); ++i) {
        if (i == current)
            continue;
        r.raceNdx = i;
        if (!rl_.RaceSheetTbl_SetQueryToThisRace() && rl_.NoAnswer()) {
            failed << QString::number(r.RaceNumbers[size_t(i)]);
            break;   // told; the server is not asked again for the races left
        }
        if (choice[size_t(i)] && r.RaceNumbers[size_t(i)] > 0) {
            const TWriteOutcome w = rl_.RaceSheetTbl_Add(e);
            tell(out.texts, w);
            if (w.written() || w.result == TWriteResult::Exists)
                r.RaceSignedIn[size_t(i)] = true;
            else
                failed << QString::number(r.RaceNumbers[size_t(i)]);
            if (w.result == TWriteResult::NoAnswer)
                break;
        } else {
            const TWriteOutcome d = rl_.RaceSheetTbl_Delete(e.Class, e.SailNum, e.Helm);
            tell(out.texts, d);
            if (d.result == TWriteResult::NoAnswer)
                break;
            r.RaceSignedIn[size_t(i)] = false;
        }
    }
    r.raceNdx = current;
    if (!failed.isEmpty())
        LogMsg(QStringLiteral("*** Sign-on NOT written for race(s) ") + failed.join(QStringLiteral(", ")), 0);
    readList(out);
    return out;
}

void TSignOnRaces::readList(TSignOnOutcome& out)
{
    rl_.RaceSheetTbl_SetQueryToThisRace();   // a read that fails is told there
    out.list = rl_.Rows();
    out.listRead = true;
}

TEntryOutcome TSignOnRaces::SignOff(const TEntry& e, const TRaceChoice& kept)
{
    TRaceRecord& r = race();
    TEntryOutcome out;
    if (!open_) {
        refuseClosed(out.texts, QStringLiteral("sign off ") + e.Helm);
        return out;
    }
    if (!rl_.EventMode()) {
        if (rl_.RaceSheetTbl_SetQueryToThisRace() || !rl_.NoAnswer()) {
            const TWriteOutcome d = rl_.RaceSheetTbl_Delete(e.Class, e.SailNum, e.Helm);
            out.changed = d.written();
            tell(out.texts, d);
        }
        out.noAnswer = rl_.NoAnswer();
        return out;
    }
    races_.syncRaceNdxToSingleRace();
    const int current = r.raceNdx;
    for (int i = 1; i <= qMin(r.EventNumRaces, MaxEventRaces); ++i) {
        if (kept[size_t(i)] || !r.RaceSignedIn[size_t(i)])
            continue;
        r.raceNdx = i;
        if (!rl_.RaceSheetTbl_SetQueryToThisRace() && rl_.NoAnswer())
            break;   // told; the server is not asked again for the races left
        const TWriteOutcome d = rl_.RaceSheetTbl_Delete(e.Class, e.SailNum, e.Helm);
        tell(out.texts, d);
        if (d.written()) {
            r.RaceSignedIn[size_t(i)] = false;
            out.changed = out.changed || i == current;
        }
        if (d.result == TWriteResult::NoAnswer)
            break;
    }
    r.raceNdx = current;
    out.noAnswer = rl_.NoAnswer();
    return out;
}

TEntryOutcome TSignOnRaces::SetSingleHanded(const TEntry& e, bool singleHanded)
{
    TRaceRecord& r = race();
    TEntryOutcome out;
    if (!open_) {
        refuseClosed(out.texts, QStringLiteral("single-handed mark of ") + e.Helm);
        return out;
    }
    const bool eventMode = rl_.EventMode();
    if (eventMode)
        races_.syncRaceNdxToSingleRace();
    const int current = r.raceNdx;
    if (!rl_.RaceSheetTbl_SetQueryToThisRace() && rl_.NoAnswer()) {
        out.noAnswer = true;   // told; nothing changed
        return out;
    }
    const TWriteOutcome here =
        rl_.RaceSheetTbl_SetSingleHanded(e.Class, e.SailNum, e.Helm, singleHanded, singleHanded, false);
    tell(out.texts, here);
    out.changed = here.written() && singleHanded;
    out.noAnswer = here.result == TWriteResult::NoAnswer;
    if (!eventMode || r.EventNumRaces <= 1 || out.noAnswer)
        return out;
    for (int i = 1; i <= qMin(r.EventNumRaces, MaxEventRaces); ++i) {
        if (i == current)
            continue;
        r.raceNdx = i;
        if (!rl_.RaceSheetTbl_SetQueryToThisRace() && rl_.NoAnswer())
            break;   // told; the server is not asked again for the races left
        const QString head = QStringLiteral("NOTE: UpdateSingleHanded() for ") + e.Class + QLatin1Char(' ') + e.SailNum
                             + QStringLiteral(" Helm:") + e.Helm + QLatin1Char(' ');
        // the crew of the other races stays as it is
        const TWriteOutcome there = rl_.RaceSheetTbl_SetSingleHanded(e.Class, e.SailNum, e.Helm, singleHanded, false, true);
        tell(out.texts, there);
        if (there.result == TWriteResult::NoAnswer)
            break;
        if (there.written())
            LogMsg(head + (singleHanded ? QStringLiteral(" to TRUE(1)") : QStringLiteral(" to FALSE(0)")), 3);
        else
            LogMsg(head + QStringLiteral(": could not find a matching record to edit Race # ") + QString::number(i)
                       + QStringLiteral(" likely they not signed in for this race!"),
                   3);
    }
    r.raceNdx = current;
    out.noAnswer = rl_.NoAnswer();
    if (!out.noAnswer)
        rl_.RaceSheetTbl_SetQueryToThisRace();
    return out;
}

TEntryOutcome TSignOnRaces::ReplaceEntry(const QString& oldClass, const QString& oldHelm, TEntry e)
{
    TRaceRecord& r = race();
    if (!open_) {
        TEntryOutcome out;
        refuseClosed(out.texts, QStringLiteral("change of ") + oldHelm);
        return out;
    }
    std::vector<TRaceKey> raceKeys;
    if (rl_.EventMode()) {
        for (int i = 1; i <= qMin(r.EventNumRaces, MaxEventRaces); ++i)
            if (r.RaceSignedIn[size_t(i)] || (r.RaceNumbers[size_t(i)] == r.iRaceNumber && r.RaceDates[size_t(i)] == r.dDateTime))
                raceKeys.push_back({r.RaceNumbers[size_t(i)], r.RaceDates[size_t(i)]});
    } else {
        raceKeys.push_back({r.iRaceNumber, r.dDateTime});
    }
    // the flight comes from the class's eligibility rows
    cesInfo info;
    const TEligibleRead read = rl_.getEligibleInfoForEventAndClass(r.sEventName, e.Class, info);
    if (read == TEligibleRead::NoAnswer)
        return {false, true, {}};   // told; the old entry stays as it is
    if (read == TEligibleRead::Found && !info.empty() && e.Series.isEmpty())
        e.Series = info.front().value(cesSeries);
    const TWriteOutcome w = rl_.RaceSheetTbl_ReplaceEntry(oldClass, oldHelm, e, raceKeys);
    TEntryOutcome out;
    out.changed = w.written();
    out.noAnswer = w.result == TWriteResult::NoAnswer;
    tell(out.texts, w);
    if (out.changed)
        LogMsg(QStringLiteral(" Boat details added to RaceList"), 3);
    return out;
}

} // namespace plover
