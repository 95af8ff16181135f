/*
 * Holds the start-sequence engine's tables: the loaded sequence (ASGFlightTimes), the flight-state
 * grid (ASGFlightInfo) and the race list (ACGRaceList). A load runs LoadFlightTimescsv or
 * GetFlightTimes, then LoadStartSequence, then TFlightTimesTable::Parse. Only a fully parsed file
 * replaces the table in force, and then the model's BeginLEDTime and CountDownSecs and arrActnMins
 * are set from it. The action and flight queries join the two tables through each info row's Slot,
 * which names a 1-based slot of the sequence. Problems go to the log and to problemFound, and
 * changed tells views to redraw.
 */
#include "kestrelcore/admindata.h"

#include <QSet>

#include "platform/text/csv.h"   // ParseCsvLine
#include "kestrelcore/racemodel.h"
#include "shared/appdir.h"
#include "shared/log.h"
#include "shared/timeutils.h"

#include <QFile>

#include <utility>

namespace {

const QString kNoIntegerText = QStringLiteral("Cell does not contain integer value");

} // namespace

// ---------------------------------------------------------------------------------------------
// Reading a start-sequence file
// ---------------------------------------------------------------------------------------------

const QStringList& TFlightTimesTable::RequiredHeader()
{
    static const QStringList header{QStringLiteral("Flight"), QStringLiteral("WarnOn"), QStringLiteral("PrepOn"),
                                    QStringLiteral("PrepOff"), QStringLiteral("WarnOff"), QStringLiteral("Start")};
    return header;
}

// Empty and "-" both return 0, but `blank` reports only the empty case, so "-" counts as a
// non-blank minute 0. Example: " 07 " gives 7, "-3" gives -3 (the range is checked by the caller),
// and "x" throws.
int ParseMinuteCell(const QString& cell, bool* blank)
{
    const QString t = cell.trimmed();
    if (blank)
        *blank = t.isEmpty();
    if (t.isEmpty() || t == QLatin1String("-"))
        return 0;
    bool ok = false;
    const int v = t.toInt(&ok, 10);
    if (!ok)
        throw ESequenceError(kNoIntegerText.toStdString());
    return v;
}

TFlightTimesTable TFlightTimesTable::Parse(const QString& text)
{
    QString normalised = text;
    // CRLF and lone CR both become LF before splitting, so line endings from any platform split
    // the same way.
    normalised.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = normalised.split(QLatin1Char('\n'));
    // Trailing lines with nothing in any cell (",,,,," as spreadsheets save rows once used) are
    // no slot lines.
    const auto emptyLine = [](const QString& line) {
        for (const QString& cell : platform::ParseCsvLine(line))
            if (!cell.trimmed().isEmpty())
                return false;
        return true;
    };
    // Only trailing all-blank lines are dropped; a blank line between slot lines is still parsed
    // as a slot line.
    while (!lines.isEmpty() && emptyLine(lines.last()))
        lines.removeLast();
    if (lines.isEmpty())
        throw ESequenceError("The file is empty");

    TFlightTimesTable table;
    const QStringList header = platform::ParseCsvLine(lines.first());
    // Header cells are compared after trimming, one column at a time. Columns after the sixth are
    // not checked, and Header is rebuilt from RequiredHeader, so it holds the exact names.
    for (int c = 0; c < SeqColumnCount; ++c) {
        if (c >= header.size() || header.at(c).trimmed() != RequiredHeader().at(c))
            throw ESequenceError(("The header line must be " + RequiredHeader().join(QLatin1Char(','))).toStdString());
        table.Header << RequiredHeader().at(c);
    }
    const auto lineError = [](int line, const QString& text) {
        return ESequenceError(QStringLiteral("line %1: ").arg(line + 1).append(text).toStdString());
    };
    // Starts at -1, so the first slot's start minute is never rejected.
    int previousStart = -1;
    for (int i = 1; i < lines.size(); ++i) {
        const QStringList cells = platform::ParseCsvLine(lines.at(i));
        // A row cut short (or run on) would shift its minutes into other actions.
        if (cells.size() != SeqColumnCount)
            throw lineError(i, QStringLiteral("has %1 columns; every line must have %2 (%3)")
                                   .arg(cells.size())
                                   .arg(SeqColumnCount)
                                   .arg(RequiredHeader().join(QLatin1Char(','))));
        TSeqSlot slot;
        for (int c = 0; c < SeqColumnCount; ++c) {
            bool blank = false;
            int v = 0;
            try {
                v = ParseMinuteCell(cells.at(c), &blank);
            } catch (const ESequenceError& e) {
                throw lineError(i, QString::fromUtf8(e.what()));
            }
            // The flight column takes any integer here; the 0..998 range applies only to minute
            // columns, and the slot number is checked once the row is read.
            if (c == scFlight) {
                slot.Flight = v;
            } else {
                if (v < 0 || v > MaxSequenceMinute)
                    throw lineError(i, QStringLiteral("%1 minute %2 is outside 0 to %3")
                                           .arg(RequiredHeader().at(c))
                                           .arg(cells.at(c).trimmed())
                                           .arg(MaxSequenceMinute));
                slot.Mins[c] = v;
                slot.Blank[c] = blank;
            }
        }
        // Slot numbers must run 1, 2, 3 … with the lines, so that Slots[s - 1] is slot s, as
        // Slot() relies on.
        if (slot.Flight != i)
            throw lineError(i, QStringLiteral("Slot line %1 must hold slot number %1").arg(i));
        // Within a slot the actions come in column order; a column left empty has no minute.
        int last = -1;
        // Non-blank minutes must not decrease from left to right, and equal minutes pass. A "-"
        // cell is not blank and counts as minute 0 here, so a "-" after a 3 fails.
        for (int c = scWarnOn; c <= scStart; ++c) {
            if (slot.Blank[c])
                continue;
            if (slot.Mins[c] < last)
                throw lineError(i, QStringLiteral("%1 minute %2 comes before an earlier action's minute %3")
                                       .arg(RequiredHeader().at(c))
                                       .arg(slot.Mins[c])
                                       .arg(last));
            last = slot.Mins[c];
        }
        // Slots start in order.
        if (!slot.Blank[scStart]) {
            // A blank start skips this check and leaves previousStart unchanged, so the next slot
            // is compared with the last start that was given.
            if (slot.Mins[scStart] < previousStart)
                throw lineError(i, QStringLiteral("Start minute %1 is before the start of the slot above (%2)")
                                       .arg(slot.Mins[scStart])
                                       .arg(previousStart));
            previousStart = slot.Mins[scStart];
        }
        table.Slots.push_back(slot);
    }
    // A header line alone is not a usable sequence.
    if (table.Slots.empty())
        throw ESequenceError("The file has no slot lines");
    return table;
}

const TSeqSlot* TFlightTimesTable::Slot(int s) const
{
    // `s` is 1-based; 0, negative numbers and numbers past the last slot give nullptr.
    if (s < 1 || s > SlotCount())
        return nullptr;
    return &Slots[s - 1];
}

QString TFlightTimesTable::Cells(int col, int row) const
{
    if (col < 0 || col >= SeqColumnCount)
        return {};
    // Row 0 is the header line. Rows past the last slot, and columns outside 0..5, give empty
    // text.
    if (row == 0)
        return col < Header.size() ? Header.at(col) : QString();
    const TSeqSlot* slot = Slot(row);
    if (!slot)
        return {};
    if (col == scFlight)
        return QString::number(slot->Flight);
    // A blank cell shows as empty rather than as its stored 0, while a "-" cell shows 0.
    return slot->Blank[col] ? QString() : QString::number(slot->Mins[col]);
}

// ---------------------------------------------------------------------------------------------
// The flight-state table and the race list
// ---------------------------------------------------------------------------------------------

const QStringList& TFlightInfoTable::Header()
{
    // The seventh header, which is empty, belongs to column 6, the fourth action (Actn[3]).
    static const QStringList header{QStringLiteral("BtnNum"), QStringLiteral("Flight "), QStringLiteral("Status"),
                                    QStringLiteral("Actn1"), QStringLiteral("Actn2"), QStringLiteral("Actn3"),
                                    QString()};
    return header;
}

void TFlightInfoTable::SetRowCount(int n)
{
    // `n` counts the header, so Rows gets n - 1 entries, and n of 1 or less leaves no data rows.
    // Growing appends empty rows; shrinking drops rows from the end.
    Rows.resize(n > 1 ? n - 1 : 0);
}

void TFlightInfoTable::InsertRow(int r, const TFlightInfoRow& row)
{
    // `r` is raised to at least 1, and an `r` past RowCount first grows Rows. Example: with 9 data
    // rows (RowCount 10), InsertRow(12, …) grows Rows to 11 and the new row becomes row 12;
    // InsertRow(10, …) appends it as row 10.
    if (r < 1)
        r = 1;
    if (r > RowCount())
        Rows.resize(r - 1);
    Rows.insert(Rows.begin() + (r - 1), row);
}

void TFlightInfoTable::DeleteRow(int r)
{
    // Data rows are 1..RowCount()-1; any other `r` is ignored.
    if (r >= 1 && r < RowCount())
        Rows.erase(Rows.begin() + (r - 1));
}

void TFlightInfoTable::ClearDataCells()
{
    for (auto& row : Rows)
        row = TFlightInfoRow{};
}

QString TFlightInfoTable::Cells(int col, int row) const
{
    if (row == 0)
        return col >= 0 && col < Header().size() ? Header().at(col) : QString();
    // Anything outside the data rows 1..RowCount()-1 is empty.
    if (row < 1 || row >= RowCount())
        return {};
    const auto& r = Row(row);
    // 0 stands for an empty cell, so a zero number shows as empty text.
    const auto number = [](int v) { return v == 0 ? QString() : QString::number(v); };
    switch (col) {
    case 0: return number(r.BtnNum);
    case 1: return number(r.Slot);
    case 2: return number(r.Status);
    // Columns 3 to 6 show Actn[0] to Actn[3].
    case 3: case 4: case 5: case 6: return r.Actn[col - 3];
    default: return {};
    }
}

const QStringList& TRaceListTable::Header()
{
    static const QStringList header{
        QStringLiteral("Date"), QStringLiteral("Race"), QStringLiteral("Event Name"),
        QStringLiteral("Start Time"), QStringLiteral("Next Event"), QStringLiteral("Race Status"),
        QStringLiteral("Open SignIn"), QStringLiteral("SignIn Status"), QStringLiteral("Control")};
    return header;
}

QString TRaceListTable::Cells(int col, int row) const
{
    if (row == 0)
        return col >= 0 && col < Header().size() ? Header().at(col) : QString();
    // A row shorter than the header gives empty text for its missing columns.
    if (row < 1 || row > static_cast<int>(Rows.size()))
        return {};
    const QStringList& cells = Rows[row - 1];
    return col >= 0 && col < cells.size() ? cells.at(col) : QString();
}

// ---------------------------------------------------------------------------------------------
// TAdminData
// ---------------------------------------------------------------------------------------------

// The error the race officer sees, also in the log.
void TAdminData::reportProblem(const QString& text) const
{
    LogMsg(text, 0);
    Q_EMIT problemFound(text);
}

void TAdminData::reportLoadProblem(const QString& text)
{
    // The sequence is marked invalid, although the table in force still holds the last good file.
    valid_ = false;
    LogMsg(text, 0);
    // A race is prepared more than once on its way to the start (chosen, its options, the grid's
    // answer): the officer is told once, not at every load that fails the same way.
    if (text != std::exchange(loadProblem_, text))
        Q_EMIT problemFound(text);
    // changed is emitted on every failure, even when a repeated message is not shown again.
    Q_EMIT changed();
}

TAdminData::TAdminData(TRaceModel& model, Services* services, QString dataFolder, QObject* parent)
    : QObject(parent), model_(model), services_(services), dataFolder_(std::move(dataFolder))
{
}

bool TAdminData::IsValidSequenceName(const QString& name)
{
    // Only ASCII letters and digits pass, so an empty name, a dot, a slash or an accented letter
    // fails, and no path separator can reach SequenceFileName.
    if (name.isEmpty())
        return false;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        const bool letterOrDigit = (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9');
        if (!letterOrDigit)
            return false;
    }
    return true;
}

QString TAdminData::SequenceFileName(const QString& name) const
{
    // Example: "963Go" with no folder given gives AppDir()/data/flight_times_963Go.csv.
    const QString folder = dataFolder_.isEmpty() ? AppDir() + QStringLiteral("/data") : dataFolder_;
    return folder + QStringLiteral("/flight_times_") + name + QStringLiteral(".csv");
}

QString TAdminData::SequenceForPreRoll(int preRollMins)
{
    switch (preRollMins) {
    case 3: return QStringLiteral("321Go");
    case 5:
    case 10: return QStringLiteral("541Go");
    case 6: return QStringLiteral("642Go");
    case 8: return QStringLiteral("842Go");
    default: return QStringLiteral("963Go");
    }
}

bool TAdminData::LoadFlightTimescsv(const QString& sEventName)
{
    // If the programme datasets cannot be opened, the officer is told, but the load still goes on
    // with whatever the lookup below returns.
    if (services_ && !services_->OpenRaceClientDataSets())
        Q_EMIT problemFound(QStringLiteral("Problem in AdminData: cannot open Queries or ClientDataSets"));

    QString sequence;
    // "321Go" is used as the sequence name directly, without a programme lookup.
    if (sEventName == QLatin1String("321Go")) {
        sequence = sEventName;
    } else {
        const auto rows = services_ ? services_->RaceDetailSequences()
                                                        : QList<std::pair<QString, QString>>{};
        // The first row whose event matches and whose sequence name is not blank wins, and its
        // name is used trimmed.
        for (const auto& [evtName, stsName] : rows) {
            if (evtName == sEventName && !stsName.trimmed().isEmpty()) {
                sequence = stsName.trimmed();
                break;
            }
        }
        // No service, an unknown event or a blank sequence name falls back to 963Go; this is
        // logged but not shown to the officer.
        if (sequence.isEmpty()) {
            LogMsg(QStringLiteral("ERROR: did not get startSeq for:") + sEventName
                       + QStringLiteral(". Using default 963Go.csv"), 0);
            sequence = QStringLiteral("963Go");
        }
    }
    return LoadStartSequence(sequence);
}

bool TAdminData::LoadStartSequence(const QString& sStartSeq)
{
    // The name is checked before any path is built; an invalid name is a load failure like a
    // missing file.
    if (!IsValidSequenceName(sStartSeq)) {
        reportLoadProblem(QStringLiteral("Start sequence name \"") + sStartSeq
                          + QStringLiteral("\" is not valid: a sequence name has only letters and digits."));
        return false;
    }
    const QString fileName = SequenceFileName(sStartSeq);
    try {
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            throw ESequenceError(("Cannot open file " + fileName + ": " + file.errorString()).toStdString());
        // A sequence is a few lines: anything far larger is not one (and is not read at all).
        if (file.size() > MaxSequenceFileBytes)
            throw ESequenceError(QStringLiteral("%1 is %2 bytes; a start-sequence file is at most %3")
                                     .arg(fileName)
                                     .arg(file.size())
                                     .arg(MaxSequenceFileBytes)
                                     .toStdString());
        // The new table is put in force only when the whole file has been read.
        TFlightTimesTable table;
        try {
            // The file is read whole as UTF-8; the size check above limits what is read.
            table = TFlightTimesTable::Parse(QString::fromUtf8(file.readAll()));
        } catch (const ESequenceError& e) {
            // A parse error is rethrown with the file name in front, so the officer sees which
            // file failed.
            throw ESequenceError((fileName + QStringLiteral(" ") + QString::fromUtf8(e.what())).toStdString());
        }
        // Reached only when Parse succeeded, so a bad file never replaces the table in force.
        ASGFlightTimes = std::move(table);
    } catch (const std::exception& e) {
        // Catches sequence errors and any other standard exception from reading. The text is
        // prefixed and reported through reportLoadProblem, which shows the same failure only once.
        reportLoadProblem(QStringLiteral("Exception loading file  ") + QString::fromUtf8(e.what()));
        return false;
    }
    // Slot(1) exists because Parse refuses a file with no slots. The first slot's start minute
    // sets the LED clock and the countdown: m = 9 gives "00:09:00" and -540 seconds, and m = 12
    // gives "00:12:00" and -720.
    const int m = ASGFlightTimes.Slot(1)->Mins[scStart];
    model_.BeginLEDTime = QStringLiteral("00:") + (m < 10 ? QStringLiteral("0") : QString())
                          + QString::number(m) + QStringLiteral(":00");
    model_.CountDownSecs = m * -60;
    // arrActnMins is refreshed from the new table before the sequence is marked valid and changed
    // is emitted.
    LoadActnMinsArray(arrActnMins);
    valid_ = true;
    // Clearing the last problem lets the same failure be shown again if it recurs after this good
    // load.
    loadProblem_.clear();
    name_ = sStartSeq;
    Q_EMIT changed();
    return true;
}

bool TAdminData::GetFlightTimes()
{
    const int statusCol = ACGRaceList.ColumnByName(QStringLiteral("Race Status"));
    const int eventCol = ACGRaceList.ColumnByName(QStringLiteral("Event Name"));
    int row = 0;
    for (int r = 1; r <= static_cast<int>(ACGRaceList.Rows.size()); ++r) {
        // Picks the first row whose status, compared in upper case, is anything other than NOT
        // STARTED. If there is none, row stays 0 and an empty event name is passed on.
        if (ACGRaceList.Cells(statusCol, r).toUpper() != QLatin1String("NOT STARTED")) {
            row = r;
            break;
        }
    }
    const QString eventName = row > 0 ? ACGRaceList.Cells(eventCol, row) : QString();
    const bool manual = services_ && services_->IsManualMode();
    // Outside manual mode, or when no row was found, the event's own sequence is loaded.
    if (!manual || row == 0)
        return LoadFlightTimescsv(eventName);
    // A manual race follows its pre-roll minutes: load that sequence by its name.
    const int preRoll = services_ ? services_->PreRollMins(row) : 0;
    // Example: a pre-roll of 10 minutes loads 541Go, and 7 loads 963Go.
    return LoadStartSequence(SequenceForPreRoll(preRoll));
}

void TAdminData::LoadActnMinsArray(QList<int>& list) const
{
    // Each distinct minute is kept once, in first-seen order, walking slots and then columns
    // WarnOn..Start; blank cells add their 0. Example: slots (0,1,4,5,5) and (5,6,9,10,10) give
    // 0,1,4,5,6,9,10.
    list.clear();
    // Linear: a set remembers what the list holds already.
    QSet<int> seen;
    for (const auto& slot : ASGFlightTimes.Slots)
        for (int c = scWarnOn; c <= scStart; ++c)
            if (!seen.contains(slot.Mins[c])) {
                seen.insert(slot.Mins[c]);
                list.append(slot.Mins[c]);
            }
}

bool TAdminData::LoadActnsToInfoGrid(int m)
{
    for (auto& row : ASGFlightInfo.Rows)
        for (auto& a : row.Actn)
            a.clear();   // all four: an action left over from an earlier minute would run again
    // Only rows with a slot and a status above placeholder receive actions. Each receives the
    // header names of the columns whose minute equals `m`, in column order.
    for (auto& row : ASGFlightInfo.Rows) {
        if (row.Slot <= 0 || row.Status <= TFlightInfoTable::StatusPlaceholder)
            continue;
        const TSeqSlot* slot = ASGFlightTimes.Slot(row.Slot);
        if (!slot)
            continue;
        int next = 0;
        for (int c = scWarnOn; c <= scStart; ++c) {
            if (slot->Mins[c] != m)
                continue;
            // Five action columns can share one minute, but a row holds only four; the fifth is
            // logged and dropped.
            if (next < static_cast<int>(row.Actn.size()))
                row.Actn[next++] = ASGFlightTimes.Header.at(c);
            else
                LogMsg(QStringLiteral("ERROR: more than four actions for flight slot %1 in minute %2; ")
                           .arg(row.Slot).arg(m) + ASGFlightTimes.Header.at(c) + QStringLiteral(" ignored"), 0);
        }
    }
    Q_EMIT changed();
    return true;
}

int TAdminData::CalcNextActnMins(int c) const
{
    // 999 is returned when no slot in the grid has an action after minute `c`. Example: with the
    // slot (5,6,9,10,10) and c = 5, the result is 6.
    int result = 999;
    for (const auto& row : ASGFlightInfo.Rows) {
        if (row.Slot == 0)
            break;   // the first row without a slot ends the table
        const TSeqSlot* slot = ASGFlightTimes.Slot(row.Slot);
        if (!slot)
            continue;
        // Only strictly later minutes count; an action at minute `c` itself is skipped.
        for (int col = scWarnOn; col <= scStart; ++col) {
            const int v = slot->Mins[col];
            if (c < v && v < result)
                result = v;
        }
    }
    return result;
}

int TAdminData::getFlightJustStarted(int LoopCount) const
{
    // The start minute searched is LoopCount - 1; for example, LoopCount 6 looks for a slot
    // starting at minute 5.
    const int minute = LoopCount - 1;
    // The first slot with that start minute decides. A slot number below 1, or no match at all, is
    // reported and gives 0.
    for (const auto& slot : ASGFlightTimes.Slots) {
        if (slot.Mins[scStart] != minute)
            continue;
        if (slot.Flight > 0)
            return slot.Flight;
        reportProblem(QStringLiteral("*** ERROR Problem: found row with flight number < 1: ")
                      + QString::number(slot.Flight));
        return 0;
    }
    reportProblem(QStringLiteral("*** ERROR Problem: Cannot find flight with start minutes of ")
                  + QString::number(minute));
    return 0;
}

int TAdminData::getInfoRowForFlight(int s) const
{
    // The `s != 0` test makes a search for slot 0 fail instead of matching an empty row. The first
    // matching row is returned; otherwise the problem is reported and -1 returned.
    for (int r = 1; r < ASGFlightInfo.RowCount(); ++r)
        if (s != 0 && ASGFlightInfo.Row(r).Slot == s)
            return r;
    reportProblem(QStringLiteral("Problem: Cannot find flightNum row for flight ") + QString::number(s)
                  + QStringLiteral(" in flightInfo grid"));
    return -1;
}

int TAdminData::ButtonToFlightNumber(int b) const
{
    if (b <= 0)
        return 0;
    int slot = 0;
    // There is no early exit: if several rows carry the button, the last one's slot wins; 0 when
    // none does.
    for (const auto& row : ASGFlightInfo.Rows)
        if (row.BtnNum == b)
            slot = row.Slot;
    return slot;
}

int TAdminData::getStartMinuteForFlight(int s) const
{
    const TSeqSlot* slot = ASGFlightTimes.Slot(s);
    // A missing slot, or one whose WarnOn is blank, gives -60 instead of a start minute.
    if (!slot || slot->Blank[scWarnOn])
        return -60;
    return slot->Mins[scStart];
}

int TAdminData::getSecsToStartForFlightButton(int b) const
{
    const int s = ButtonToFlightNumber(b);
    if (s == 0)
        return -9999;
    // The countdown is shifted by the flight's start offset from slot 1. Example: CountDownSecs
    // -300, slot 1 starting at 5 and slot 2 at 10 gives -300 - 300 = -600 for slot 2's button.
    // -9999 marks a button with no flight.
    return model_.CountDownSecs - (getStartMinuteForFlight(s) - getStartMinuteForFlight(1)) * 60;
}

int TAdminData::firstActionIs(const QString& action) const
{
    int result = 0;
    // Only rows that also exist as slots are scanned. The last row whose first action matches wins
    // and its button number is returned, or 0 when none matches.
    const int n = std::min(ASGFlightTimes.SlotCount(), ASGFlightInfo.RowCount() - 1);
    for (int i = 1; i <= n; ++i)
        if (ASGFlightInfo.Row(i).Actn[0] == action)
            result = ASGFlightInfo.Row(i).BtnNum;
    return result;
}

int TAdminData::NextFlightNum() const
{
    // Button of the flight whose first action in the current minute is PrepOn, as
    // LoadActnsToInfoGrid filled it.
    return firstActionIs(QStringLiteral("PrepOn"));
}

int TAdminData::FollowedByNum() const
{
    return firstActionIs(QStringLiteral("WarnOn"));
}

void TAdminData::ExpandInfoGridFlights()
{
    // For buttons 1..6, a row whose button number is above its position gets a placeholder for
    // button i inserted before it. Example: rows with buttons 2 and 5: i = 1 inserts 1; i = 3 and
    // i = 4 insert 3 and 4 before 5, giving 1,2,3,4,5.
    for (int i = 1; i <= 6; ++i) {
        if (i < ASGFlightInfo.RowCount() && ASGFlightInfo.Row(i).BtnNum > i) {
            TFlightInfoRow placeholder;
            placeholder.BtnNum = i;
            placeholder.Slot = i;
            placeholder.Status = TFlightInfoTable::StatusPlaceholder;
            ASGFlightInfo.InsertRow(i, placeholder);
        }
    }
    // Inserting pushes rows past the end; cutting back to PackedRowCount drops the surplus
    // trailing rows.
    ASGFlightInfo.SetRowCount(TFlightInfoTable::PackedRowCount);
}

void TAdminData::AddFlightToInfoGrid(int b)
{
    // Only buttons 1..6 are accepted.
    if (b < 1 || b > 6)
        return;
    ExpandInfoGridFlights();
    TFlightInfoRow row;
    row.BtnNum = b;
    row.Slot = b;
    row.Status = TFlightInfoTable::StatusRacing;
    // Row b is overwritten with the racing flight. Packing then removes placeholders and empty
    // rows and renumbers the slots.
    ASGFlightInfo.Row(b) = row;
    packInfoGridFlights();
}

void TAdminData::RemoveFlightFromInfoGrid(int b)
{
    // Scans from the bottom, so deleting a row does not skip the row that moves up; every row with
    // button `b` is removed.
    for (int r = ASGFlightInfo.RowCount() - 1; r >= 1; --r)
        if (ASGFlightInfo.Row(r).BtnNum == b)
            ASGFlightInfo.DeleteRow(r);
    packInfoGridFlights();
}

void TAdminData::packInfoGridFlights()
{
    // Bottom-up deletion of every row without a button or not racing, which includes the
    // placeholders.
    for (int r = ASGFlightInfo.RowCount() - 1; r >= 1 && ASGFlightInfo.RowCount() > 1; --r) {
        const auto& row = ASGFlightInfo.Row(r);
        if (row.BtnNum == 0 || row.Status != TFlightInfoTable::StatusRacing)
            ASGFlightInfo.DeleteRow(r);
    }
    // Racing rows are renumbered so that row r holds slot r: a flight's slot follows its position,
    // not its button. Example: racing buttons 2 and 5 take slots 1 and 2.
    for (int r = 1; r < ASGFlightInfo.RowCount(); ++r)
        ASGFlightInfo.Row(r).Slot = r;
    // The table is padded back to PackedRowCount with empty rows.
    ASGFlightInfo.SetRowCount(TFlightInfoTable::PackedRowCount);
    Q_EMIT changed();
}

void TAdminData::FetchRaces()
{
    const QDate today = TodayDate();
    // A date that was never set, or that lies 60 days or more in the past, is reset to today
    // before fetching.
    if (!RaceScheduleDate.isValid() || RaceScheduleDate <= today.addDays(-60))
        RaceScheduleDate = today;
    if (services_)
        services_->FetchRacesForDate(RaceScheduleDate, ACGRaceList);
    else
        LogMsg(QStringLiteral("*** FetchRaces: no race programme to read"), 0);
    Q_EMIT changed();
}
