#include "kestrelcore/dm1.h"
#include "kestrelcore/dm3.h"
#include "kestrelcore/programmegrid.h"

#include "platform/os/environment.h"
#include "shared/appdir.h"
#include "shared/log.h"
#include "shared/timeutils.h"

#include <QDir>
#include <QFile>

TDM1::TDM1(RaceOfficerPort& officer, platform::TimerTimeSource* raceTimerSource, QObject* parent)
    : QObject(parent), RaceClock(RaceModel, raceTimerSource),
      Sounds(RaceModel, Settings, [this](const QString& name, bool on) { RaceState.Box().SendLBXLampCmd(name, on); }),
      AdminTables(RaceModel, this),
      RaceRecords(DBConnections), Programme(DBConnections, RaceRecords), ScoreSheet(DBConnections),
      RaceState(RaceModel, RaceClock, Sounds, AdminTables, RaceRecords, Programme, ScoreSheet, DBConnections, Settings,
                officer),
      Engine(RaceModel, AdminTables, RaceClock, RaceState.Box(), Sounds, RaceState.Link(), RaceState, officer)
{
    // The race clock ticks the engine; the engine's model follows the clock and the race state.
    RaceClock.SetTickTargets(&Engine, nullptr);
    connect(&RaceClock, &TRaceClock::flightElapsedChanged, &Engine, &TRaceEngine::SetFlightLbl);
    connect(&RaceClock, &TRaceClock::timeOfDayTick, &Engine, [this] {
        Engine.UpdateLedLblToDTime();
        RaceModel.Changed();
    });
    connect(&RaceClock, &TRaceClock::shortenLampsDue, &RaceState,
            [this] { RaceState.DoShortenCourseLamps(RaceModel.StartSecs); });
    connect(&RaceState, &TRaceState::finishCtrlsShown, &Engine, &TRaceEngine::ShowFinishCtrls);
    connect(&RaceState, &TRaceState::clearDownRequested, &Engine, &TRaceEngine::ClearDownRaceCtrl);
    connect(&RaceState, &TRaceState::noiseBtnsDisabled, &Engine, &TRaceEngine::SetNoiseBtns);
}

TDM1::~TDM1()
{
    RaceClock.RaceTimer.SetEnabled(false);
    RaceClock.SetTickTargets(nullptr, nullptr);
    RaceState.SetPorts(nullptr, nullptr);
}

// ---- creation and destruction ------------------------------------------------------------------

void TDM1::DataModuleCreate()
{
    DBConnections.DB1.close();
    Settings.SetNoiseLengths(2);
    Settings.SoMsgPollInterval = 1000;

    RaceClock.InitFlightElapsedRecs();
    RaceRecords.CreateDefaultRaceRecord(1);

    slActiveConnSettings.clear();
    Sounds.NoiseQueue.clear();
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
    Sounds.EndNoisesQueueTimer.SetEnabled(false);
    Sounds.NoiseTimer.SetEnabled(false);
    RaceClock.RaceTimer.SetEnabled(false);
    RaceClock.TofDayTimer.SetEnabled(false);
}

void TDM1::DataModuleDestroy()
{
    StopTimers();
    slActiveConnSettings.clear();
    Sounds.NoiseQueue.clear();
    Programme.slRaceClasses.clear();
    Settings.JuniorClasses.clear();
    SetServerSharePathSource({});
    CloseLog();
}

void TDM1::PlugBox(TDM3* dm3)
{
    dm3_ = dm3;
    RaceState.SetPorts(dm3_, dm2_);
}

void TDM1::PlugLink(TDM2* dm2)
{
    dm2_ = dm2;
    RaceState.SetPorts(dm3_, dm2_);
}

// ---- the race day's operations -------------------------------------------------------------

void TDM1::PostToSignOn(int msgNum, const QString& text) { RaceState.Link().SetTxMsgRec(msgNum, text); }

int TDM1::SignOnCount(const QString& eventName, int raceNumber)
{
    return Programme.CheckSignOnCountForRace(eventName, raceNumber);
}

void TDM1::SendRaceDetails(int row) { RaceState.SendRaceDetails(row); }
bool TDM1::ResetInterruptedStart(int row) { return RaceState.ResetInterruptedStart(row); }
void TDM1::FetchFlightStartTimes() { RaceState.FetchDB_FlightStartTime(1); }
void TDM1::EndStartSequence() { RaceState.DoRaceStartSeqEnded(); }
void TDM1::PostponeRace() { RaceState.PostponeRace(); }
void TDM1::CancelPostponement() { RaceState.Cancel_PostponeRace(); }
void TDM1::AbandonRace() { RaceState.AbandonRace(); }
void TDM1::ScoreAllRaces() { RaceState.DoScoreRaces(); }

void TDM1::FetchRacesFor(const QDate& date)
{
    AdminTables.RaceScheduleDate = date;
    AdminTables.FetchRaces();
}

void TDM1::StopRaceAndSequence()
{
    Sounds.EndNoisesQueueTimer.SetEnabled(false);
    RaceClock.StopRaceTimer();
    RaceModel.isStarted = false;
}

void TDM1::TakeRace(int row)
{
    RaceRecords.ThisRaceNum = row;
    RaceRecords.ThisRace = RaceRecords.RaceRecs[std::size_t(row)];
}

void TDM1::StoreRaceStatus(int row, int status)
{
    TRaceRecord& rec = RaceRecords.RaceRecs[std::size_t(row)];
    rec.SetRaceStatus(status);
    RaceRecords.ThisRace = rec;
    RaceRecords.updateTblRaces_RacNote(rec);
}

std::optional<TDM1::TRaceRecovery> TDM1::RaceToRecover()
{
    const TRaceRecord& race = RaceRecords.ThisRace;
    // Each flight's start is stored when it is made, so a race whose sequence was still running
    // (status Started) is recovered as soon as one flight has started.
    const int status = race.GetRaceStatus();
    if ((status != rsStarted && status != rsInProgress && status != rsScoring) || !race.IsAuto())
        return std::nullopt;
    if (SignOnCount(race.sEventName, race.iRaceNumber) <= 0)
        return std::nullopt;
    FetchFlightStartTimes();
    TRaceRecovery found;
    for (int f = 1; f <= MaxFlightBtns; ++f) {
        const QTime t = race.aFlight_StartToD[std::size_t(f)];
        if (race.FlightStartKnown(f)) {
            if (!found.FirstStart.isValid() || t < found.FirstStart) {
                found.FirstStart = t;
                found.FirstFlight = f;
            }
        } else if (!race.aFlights[std::size_t(f)].isEmpty()) {
            found.NotStarted << QString::number(f);
        }
    }
    return found;
}

int TDM1::ResumeRace(const TRaceRecovery& recovery)
{
    TRaceRecord& race = RaceRecords.ThisRace;
    const int status = race.GetRaceStatus();
    EndStartSequence();
    race.sStartTime = recovery.FirstStart.toString(QStringLiteral("hh:mm:ss"));
    const int nowSecs = TimeToSecs(TimeOfDay());
    // Seconds since a stored start. A start up to half a day ahead of the clock is still to come
    // (a training race run with Go FAST stored starts ahead of the time of day): its count stays
    // negative and reaches 0 at that start. Further ahead, the race went past midnight.
    auto since = [nowSecs](const QTime& t) {
        int s = nowSecs - TimeToSecs(t);
        if (s < -12 * 3600)
            s += 24 * 3600;
        return s;
    };
    TRaceModel& m = RaceModel;
    const int raceSecs = since(recovery.FirstStart);
    m.RaceTime = std::abs(raceSecs) / 86400.0;
    m.LedLblRaceTime.CountingUp = raceSecs >= 0;
    for (int f = 1; f <= MaxFlightBtns; ++f) {
        const QTime t = race.aFlight_StartToD[std::size_t(f)];
        if (race.FlightStartKnown(f)) {
            SetFlightElapsed(f, since(t));
            if (f == recovery.FirstFlight) {
                m.LedLblRaceTime.TimeSecs = std::abs(raceSecs);
                m.LedLblRaceTime.Value = raceSecs;
            }
        }
    }
    if (status == rsStarted) {
        // The sequence is not resumed: the race goes on from the starts that were made.
        race.SetActualStarts(true);
        race.SetRaceStatus(rsInProgress);
    }
    if (status != race.GetRaceStatus())
        RaceRecords.updateTblRaces_RacNote(race);   // stored as it goes on, not left as Started
    m.isStarted = true;
    m.NoTimings = false;
    m.CurActnMins = NoFurtherSignal;
    SetWantFinishSounds(true);
    m.FlightHasStarted = true;
    StartRaceTimer();
    const int r = RaceRecords.ThisRaceNum;
    if (r >= 1 && r <= TRaceRecords::MaxRaceRecs)
        RaceRecords.RaceRecs[std::size_t(r)] = race;
    m.Changed();
    return raceSecs;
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
bool TDM1::KlaxonIsOn() { return Sounds.KlaxonIsOn; }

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
    return row >= 1 && row <= TRaceRecords::MaxRaceRecs ? RaceRecords.RaceRecs[std::size_t(row)].iPreRollMins : 9;
}

int TDM1::FetchRacesForDate(const QDate& date, TRaceListTable& list)
{
    // The programme is read afresh: a dataset left open could show a finished race as not started.
    Programme.SetDataSetDateParam(date);
    const int n = Programme.OpenDataSetsForDate(date);
    // A load that stops partway leaves the later rows holding an earlier date's races: then none of
    // the date's races are listed.
    const bool loaded = n > 0 && Programme.loadRaceRecsArray(date);
    if (n > 0 && !loaded)
        LogMsg(QStringLiteral("*** The races of ") + SQLDate(date) + QStringLiteral(" could not be loaded: none are shown"), 0);
    TProgrammeGrid::FillRaceList(list, RaceRecords, loaded ? n : 0, date.toString(QStringLiteral("dd/MM/yy")));
    return loaded ? n : std::min(n, 0);
}
