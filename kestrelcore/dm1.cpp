/*
 * TDM1's constructor builds the race day's components over one another, and DataModuleCreate then
 * prepares the day: it closes DB1, sets defaults, clears the lists, finds the configuration file,
 * applies the install settings and loads the course picture. DataModuleDestroy stops the timers
 * and undoes that set-up. Most other methods hand work to one component for the main window, the
 * sequence tables, the race setup dialog or the message link. They share RaceRecords.RaceRecs,
 * indexed by programme row, and ThisRace, a copy of one of those records.
 */
#include "kestrelcore/dm1.h"
#include "kestrelcore/programmegrid.h"

#include "platform/os/environment.h"
#include "shared/appdir.h"
#include "shared/log.h"
#include "shared/timeutils.h"

#include <QDir>
#include <QFile>

// Members are built in header order (Settings, DBConnections, RaceModel, RaceClock, AdminTables,
// RaceRecords, Programme, ScoreSheet), so each component handed to another here already exists.
TDM1::TDM1(platform::TimerTimeSource* raceTimerSource, QObject* parent)
    : QObject(parent), RaceClock(RaceModel, raceTimerSource), AdminTables(RaceModel, this),
      RaceRecords(DBConnections), Programme(DBConnections, RaceRecords), ScoreSheet(DBConnections)
{
}

// The race timer is disabled in the body, which runs before any member's destructor.
TDM1::~TDM1() { RaceClock.RaceTimer.SetEnabled(false); }

// ---- creation and destruction ------------------------------------------------------------------

void TDM1::DataModuleCreate()
{
    DBConnections.DB1.close();
    Settings.SetNoiseLengths(2);
    Settings.SoMsgPollInterval = 1000;

    RaceClock.InitFlightElapsedRecs();
    RaceRecords.CreateDefaultRaceRecord(1);

    slActiveConnSettings.clear();
    Programme.slRaceClasses.clear();
    Settings.JuniorClasses.clear();
    RaceDate = TodayDate();
    // The log's copies go to the share named by the connection settings in force.
    SetServerSharePathSource([this] { return DBConnections.gsServerSharePath; });

    QString ErMsg;
    const bool iniFound = SetAppDirectoryVars(ErMsg);
    if (iniFound) {
        StartupMessage(1, false,
                       QStringLiteral("\n\r    Windows USERNAME is:") + platform::UserName() + QStringLiteral(", on computer:")
                           + platform::ComputerName());
        Settings.HelpFile = AppDir() + QStringLiteral("/data/KestrelMgr.chm");
        DBConnections.DB1.close();
        // A DB1 still connected right after close() counts as a start-up error: the install
        // settings and the picture are then skipped.
        if (DBConnections.DB1.isConnected()) {
            StartupMessage(3, false);
            StartUpErrors = QStringLiteral("StartUp Errors found");
        } else {
            QString settingsProblem;
            Settings.ApplyInstallSettings(&settingsProblem);
            if (!settingsProblem.isEmpty())
                Q_EMIT problemFound(settingsProblem);
            const QString picture = AppDir() + QStringLiteral("/data/no-course.jpg");
            if (QFile::exists(picture)) {
                // A missing picture reaches the race officer through problemFound; a file that
                // exists but cannot be loaded is only logged.
                if (NoCourseImage.load(picture))
                    RaceRecords.LogRaceStatusDescription();
                else
                    LogMsg(QStringLiteral("*** Cannot load picture ") + picture, 1);
            } else {
                Q_EMIT problemFound(QStringLiteral("Cannot load Course Mimic file \".\\Data\\no-course.jpg\""));
            }
        }
    } else {
        StartupMessage(8, false);
        StartUpErrors = QStringLiteral("StartUp Errors found");
    }
}

void TDM1::StopTimers()
{
    RaceClock.RaceTimer.SetEnabled(false);
    RaceClock.TofDayTimer.SetEnabled(false);
}

void TDM1::DataModuleDestroy()
{
    StopTimers();
    slActiveConnSettings.clear();
    Programme.slRaceClasses.clear();
    Settings.JuniorClasses.clear();
    SetServerSharePathSource({});
    CloseLog();
}

// ---- the race day's operations -------------------------------------------------------------

int TDM1::SignOnCount(const QString& eventName, int raceNumber)
{
    return Programme.CheckSignOnCountForRace(eventName, raceNumber);
}

void TDM1::FetchRacesFor(const QDate& date)
{
    AdminTables.RaceScheduleDate = date;
    AdminTables.FetchRaces();
}

void TDM1::TakeRace(int row)
{
    RaceRecords.ThisRaceNum = row;
    // ThisRace is a copy: later changes to RaceRecs[row] do not reach it until TakeRace or
    // StoreRaceStatus runs again.
    RaceRecords.ThisRace = RaceRecords.RaceRecs[std::size_t(row)];
}

void TDM1::StoreRaceStatus(int row, int status)
{
    TRaceRecord& rec = RaceRecords.RaceRecs[std::size_t(row)];
    rec.SetRaceStatus(status);
    // The copy is taken after the status is set, so the current race carries the new status before
    // the record is stored.
    RaceRecords.ThisRace = rec;
    RaceRecords.updateTblRaces_RacNote(rec);
}

void TDM1::CloseForShutDown()
{
    Programme.ClientDS_ProgEvents.close();
    Programme.ClientDS_RacesDetail.close();
    ScoreSheet.cds_scoresheet.close();
    DBConnections.CloseForShutDown();
}

bool TDM1::SetAppDirectoryVars(QString& ErMsg)
{
    SetAppDir(QDir::currentPath());
    Settings.SetIniFileName(AppDir() + QLatin1Char('/') + QString::fromLatin1(TKestrelSettings::kIniName));
    if (!QFile::exists(Settings.IniFileName())) {
        ErMsg = Settings.IniFileName() + QStringLiteral("\n\r")
                + QStringLiteral(" Please run this program using the Windows Start/Programs menu, ")
                + QStringLiteral(" or from the Desktop Shortcut (which has been installed for you). Thank You");
        LogMsg(ErMsg, 0);
        return false;
    }
    // The result is false only when ErMsg already held text on entry.
    return ErMsg.isEmpty();
}

QString TDM1::SetAppTitle(const QString& sConnectStr) const
{
    return QStringLiteral("Kestrel v") + GetProductVersion() + QStringLiteral(" - Connected to ") + sConnectStr
           + QStringLiteral(" on ") + DBConnections.DB1.params().hostName;
}

// ---- what the message link carries of the race ----------------------------------------------

msglink::TProMsgRace TDM1::ThisRace() { return TDM2::ProMsgRaceOf(RaceRecords.ThisRace); }
QString TDM1::RaceClockText() { return RaceModel.LedLblRaceTime.TimeText(); }
bool TDM1::KlaxonIsOn() { return RaceModel.KlaxonIsOn; }

// ---- what the sequence tables ask of the programme ----------------------------------------------

bool TDM1::OpenRaceClientDataSets() { return Programme.OpenRaceClientDataSets(); }

QList<std::pair<QString, QString>> TDM1::RaceDetailSequences()
{
    QList<std::pair<QString, QString>> list;
    platform::ClientDataSet& det = Programme.ClientDS_RacesDetail;
    if (!det.active())
        return list;
    for (det.first(); !det.eof(); det.next())
        list.append({det.asString(QStringLiteral("evtName")), det.asString(QStringLiteral("stsName"))});
    return list;
}

bool TDM1::IsManualMode() { return RaceRecords.ManualMode; }

int TDM1::PreRollMins(int row)
{
    // A row outside 1..MaxRaceRecs gets 9 minutes instead of being read.
    return row >= 1 && row <= TRaceRecords::MaxRaceRecs ? RaceRecords.RaceRecs[std::size_t(row)].iPreRollMins : 9;
}

int TDM1::ReadRacesOfDate(const QDate& date)
{
    // The programme is read afresh: a dataset left open could show a finished race as not started.
    Programme.SetDataSetDateParam(date);
    return Programme.OpenDataSetsForDate(date);
}

int TDM1::FinishedOrScoredCount(const QDate& date)
{
    platform::DbRows rows;
    if (!DBConnections.SelectWithRetries(QStringLiteral("SELECT COUNT(*) FROM tblraces WHERE racDate = ?"
                                                        " AND racStatus IN ('finished', 'scored')"),
                                         {SQLDate(date)}, rows)
        || rows.empty())
        return -1;
    // The result is -1 when the select fails or returns no row; otherwise it is the count.
    return int(rows.rows[0][0].toLongLong());
}

bool TDM1::ResetRacesOfDate(const QDate& date, bool finishedToo)
{
    // The bound is inclusive and row 0 is reset too. With NumRaces -1 (a failed load), 0 <= -1 is
    // false and no record is touched.
    for (int r = 0; r <= std::min(Programme.NumRaces, int(TRaceRecords::MaxRaceRecs)); ++r) {
        TRaceRecord& rec = RaceRecords.RaceRecs[std::size_t(r)];
        // In memory only rsFinished records are kept. The database update below keeps both
        // finished and scored rows.
        if (!finishedToo && rec.GetRaceStatus() == rsFinished)
            continue;
        rec.SetRaceStatus(rsNotStarted);
        rec.sRacNote.clear();
    }
    // With finishedToo every race of the date goes back to not started through the programme, and
    // its result is returned.
    if (finishedToo)
        return Programme.SetRacesNotStarted(date);
    qint64 n = 0;
    return DBConnections.RunTmpQry(QStringLiteral("UPDATE tblraces SET racNotes = NULL, racStatus = 'not started'"
                                                  " WHERE racDate = ? AND racStatus NOT IN ('finished', 'scored')"),
                                   {SQLDate(date)}, n);
}

int TDM1::FetchRacesForDate(const QDate& date, TRaceListTable& list)
{
    const int n = ReadRacesOfDate(date);
    // A load that stops partway leaves the later rows holding an earlier date's races: then none of
    // the date's races are listed.
    const bool loaded = n > 0 && Programme.loadRaceRecsArray(date);
    if (n > 0 && !loaded)
        LogMsg(QStringLiteral("*** The races of ") + SQLDate(date) + QStringLiteral(" could not be loaded: none are shown"), 0);
    TProgrammeGrid::FillRaceList(list, RaceRecords, loaded ? n : 0, date.toString(QStringLiteral("dd/MM/yy")));
    // Worked cases: n=5 loaded gives 5; n=5 whose load failed gives 0, the same as an empty date;
    // n=-1 (failed read) stays -1.
    return loaded ? n : std::min(n, 0);
}
