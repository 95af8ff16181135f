#pragma once
#include <QDate>
#include <QObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <stdexcept>
#include <utility>
#include <vector>

class TRaceModel;

// A start-sequence file that cannot be used (the text is what the race officer is shown).
class ESequenceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Columns of a start-sequence file and of ASGFlightTimes.
enum TSeqColumn { scFlight = 0, scWarnOn = 1, scPrepOn = 2, scPrepOff = 3, scWarnOff = 4, scStart = 5 };
constexpr int SeqColumnCount = 6;
// The latest minute a sequence may name (999 is the engine's "no further signal"), and the size
// above which a file is refused unread (a real sequence is well under a kilobyte).
constexpr int MaxSequenceMinute = 998;
constexpr qint64 MaxSequenceFileBytes = 256 * 1024;

// One slot line: the slot number and the minute of each action (columns 1..5), counted from the
// first signal of the sequence. An empty cell or "-" is minute 0; Blank tells which cells were empty.
struct TSeqSlot {
    int Flight = 0;
    std::array<int, SeqColumnCount> Mins{};    // [scWarnOn..scStart]; [0] unused
    std::array<bool, SeqColumnCount> Blank{};
};

// ASGFlightTimes: a loaded start-sequence file. Row 0 is the header line (the action names),
// row r is slot r. Minutes are whole numbers.
class TFlightTimesTable {
public:
    // The header the file must have, column by column.
    static const QStringList& RequiredHeader();

    // Reads a file's text; ESequenceError when it cannot be used ("Cell does not contain integer
    // value", a wrong header, slots out of order, no slot line).
    static TFlightTimesTable Parse(const QString& text);

    QStringList Header;
    std::vector<TSeqSlot> Slots;   // Slots[r - 1] is slot r

    bool IsEmpty() const { return Slots.empty(); }
    int SlotCount() const { return static_cast<int>(Slots.size()); }
    // Slot s (1-based), nullptr when the table has no such slot.
    const TSeqSlot* Slot(int s) const;
    // The grid's rows: header plus one per slot.
    int RowCount() const { return SlotCount() + 1; }
    // The text a grid shows in a cell (empty for an empty file cell).
    QString Cells(int col, int row) const;
};

// A minute cell: empty (after trimming) or "-" is 0, else an integer (surrounding blanks and
// leading zeros allowed); anything else raises ESequenceError "Cell does not contain integer value".
int ParseMinuteCell(const QString& cell, bool* blank = nullptr);

// One row of the flight-state table. 0 in BtnNum, Slot or Status stands for an empty cell.
struct TFlightInfoRow {
    int BtnNum = 0;      // flight button 1..6
    int Slot = 0;        // sequence slot = row of ASGFlightTimes
    int Status = 0;      // 3 racing; 2 a placeholder the next packing removes
    std::array<QString, 4> Actn;   // actions due in the current minute, in file column order
    bool IsEmpty() const { return BtnNum == 0 && Slot == 0 && Status == 0 && Actn[0].isEmpty(); }
};

// ASGFlightInfo: the flight-state table. Row 0 is the header; data rows are 1-based.
class TFlightInfoTable {
public:
    static constexpr int StatusPlaceholder = 2;
    static constexpr int StatusRacing = 3;
    static constexpr int PackedRowCount = 10;   // rows after every packing, header included
    static const QStringList& Header();         // "BtnNum", "Flight ", "Status", "Actn1".."Actn3", ""

    TFlightInfoTable() { SetRowCount(PackedRowCount); }

    std::vector<TFlightInfoRow> Rows;            // Rows[r - 1] is row r
    int RowCount() const { return static_cast<int>(Rows.size()) + 1; }
    void SetRowCount(int n);                     // header included; new rows are empty
    TFlightInfoRow& Row(int r) { return Rows.at(r - 1); }
    const TFlightInfoRow& Row(int r) const { return Rows.at(r - 1); }
    void InsertRow(int r, const TFlightInfoRow& row);
    void DeleteRow(int r);
    // Empties every data cell (the race-control window's clear-down).
    void ClearDataCells();
    QString Cells(int col, int row) const;
};

// ACGRaceList: the inspection copy of the main window's programme grid (row 0 the header).
struct TRaceListTable {
    static const QStringList& Header();   // "Date", "Race", "Event Name", ... "Control"
    std::vector<QStringList> Rows;        // data rows, Rows[r - 1] is row r
    int ColumnByName(const QString& name) const { return Header().indexOf(name); }
    QString Cells(int col, int row) const;
};

// The start-sequence table and the flight-state table that the start-sequence engine asks
// (the design's admin-data form holds them; TAdminDataForm shows them for inspection).
class TAdminData : public QObject {
    Q_OBJECT
public:
    // What the tables ask of the race programme (DM1 in the program, fakes in tests).
    class Services {
    public:
        virtual ~Services() = default;
        // TDM1.OpenRaceClientDataSets: false when the programme datasets cannot be opened.
        virtual bool OpenRaceClientDataSets() = 0;
        // The race-detail dataset of the programme from its first row: (evtName, stsName).
        virtual QList<std::pair<QString, QString>> RaceDetailSequences() = 0;
        virtual bool IsManualMode() = 0;
        // Pre-roll minutes of the race record of a programme row (RaceRecs).
        virtual int PreRollMins(int programmeRow) = 0;
        // FetchRaces: opens the programme for a date, loads the race records and fills the list;
        // the number of races of the day.
        virtual int FetchRacesForDate(const QDate& date, TRaceListTable& raceList) = 0;
    };

    // The model holds BeginLEDTime and CountDownSecs, which a loaded sequence sets and the flight
    // countdown reads. `services` answers the programme's questions (nullptr: no programme, the
    // tables say so where they need one). `dataFolder` is where the sequence files are (empty:
    // AppDir()/data).
    explicit TAdminData(TRaceModel& model, Services* services = nullptr, QString dataFolder = {},
                        QObject* parent = nullptr);
    TAdminData(const TAdminData&) = delete;
    TAdminData& operator=(const TAdminData&) = delete;

    void SetServices(Services* services) { services_ = services; }

    TFlightTimesTable ASGFlightTimes;
    TFlightInfoTable ASGFlightInfo;
    TRaceListTable ACGRaceList;
    // Every distinct minute of columns 1..5 of the slot rows (an empty cell counts as minute 0),
    // in file order: tells the engine whether a minute has any action at all.
    QList<int> arrActnMins;
    QDate RaceScheduleDate;   // RaceSchedule_DateTimePicker

    // True while the sequence in force was loaded by the latest load, which succeeded. START
    // refuses to run while it is false.
    bool SequenceIsValid() const { return valid_; }
    // Why the latest load failed (what the officer was told); empty while the sequence is valid
    // or none was loaded yet.
    QString SequenceProblem() const { return valid_ ? QString() : loadProblem_; }
    QString SequenceName() const { return name_; }

    // A sequence name is letters and digits only (it becomes part of a file path).
    static bool IsValidSequenceName(const QString& name);
    QString SequenceFileName(const QString& name) const;

    // The sequence of an event (or "321Go" itself) loaded; true when it loaded.
    bool LoadFlightTimescsv(const QString& sEventName);
    // Loads data/flight_times_<name>.csv into a new table and puts it in force only when the
    // whole file is good; on failure the table in force stays and SequenceIsValid is false.
    bool LoadStartSequence(const QString& sStartSeq);
    // Admin button "GetFlightTimes": the sequence of the first race that is not "NOT STARTED".
    bool GetFlightTimes();
    // The sequence for a manual race's pre-roll minutes: 3 "321Go", 5 or 10 "541Go", 6 "642Go",
    // 8 "842Go", anything else "963Go".
    static QString SequenceForPreRoll(int preRollMins);

    void LoadActnMinsArray(QList<int>& list) const;
    bool LoadActnsToInfoGrid(int m);
    int CalcNextActnMins(int c) const;
    int getFlightJustStarted(int LoopCount) const;
    int getInfoRowForFlight(int s) const;
    int ButtonToFlightNumber(int b) const;
    int getStartMinuteForFlight(int s) const;
    int getSecsToStartForFlightButton(int b) const;
    int NextFlightNum() const;
    int FollowedByNum() const;

    void AddFlightToInfoGrid(int b);
    void RemoveFlightFromInfoGrid(int b);
    void ExpandInfoGridFlights();
    void packInfoGridFlights();

    // FetchRaces / ActnFindRacesExecute: fill ACGRaceList for RaceScheduleDate (today when that
    // lies 60 days or more back).
    void FetchRaces();
    void ActnFindRacesExecute() { FetchRaces(); }

    // The tables changed: their views redraw.
    void NotifyChanged() { Q_EMIT changed(); }

Q_SIGNALS:
    void changed();
    // A sequence that cannot be used, or a flight the tables cannot find, with the text the race
    // officer reads (also logged).
    void problemFound(const QString& text) const;

private:
    int firstActionIs(const QString& action) const;
    void reportProblem(const QString& text) const;
    // A load that failed: the sequence is not valid, and the officer is told why (once while the
    // same load keeps failing the same way).
    void reportLoadProblem(const QString& text);

    TRaceModel& model_;
    Services* services_;
    QString dataFolder_;
    bool valid_ = false;
    QString loadProblem_;   // what the latest failed load told; empty after a load that worked
    QString name_;
};
