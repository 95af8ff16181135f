/*
 * Converts between a result row's typed fields and the texts the grid shows and takes, and keeps
 * the rows with their column headers and finish mode. ColumnText and SetColumnText are the two
 * directions of one column-by-column mapping; TResultRows routes every cell read and edit through
 * them and emits a signal for each change so views can refresh. The finish mode is held here and
 * passed into each read, so switching it changes every row's finish text without touching the
 * rows.
 */
#include "results/core/resultrow.h"

namespace results {

namespace {

// Empty optionals give empty text; a flag is written as "1" or "0".
QString numberText(const std::optional<int>& n) { return n ? QString::number(*n) : QString(); }
QString flagText(const std::optional<bool>& f) { return f ? QString::number(*f ? 1 : 0) : QString(); }

// Leading and trailing spaces are ignored; empty text or text like "12a" fails toInt and gives an
// empty optional, not zero.
std::optional<int> numberOf(const QString& text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

// Any non-zero number reads as true, so "2" is stored true and shown back as "1"; non-numeric text
// leaves the flag empty.
std::optional<bool> flagOf(const QString& text)
{
    const std::optional<int> n = numberOf(text);
    return n ? std::optional<bool>(*n != 0) : std::nullopt;
}

// An invalid time (no finish) shows as empty text.
QString timeOfDayText(const QTime& t) { return t.isValid() ? t.toString(QStringLiteral("HH:mm:ss")) : QString(); }

} // namespace

// A text the row keeps wins, even an empty one. Otherwise the last lap's seconds are shown: with
// laps 3, lapSecs[2] is formatted. No laps, or more than six, gives empty text.
QString LapTimeText(const TResultRow& r)
{
    if (r.lapTimeShownAs)
        return *r.lapTimeShownAs;
    const int laps = r.Laps();
    return laps > 0 && laps <= 6 ? SecsText(r.LapSecs(laps)) : QString();
}

QString FinishText(const TResultRow& r, TFinishMode mode)
{
    if (r.finishShownAs)
        return *r.finishShownAs;
    // In time-of-day mode the elapsed seconds are ignored, and in elapsed mode the finish time is
    // ignored.
    if (mode == TFinishMode::TimeOfDay)
        return timeOfDayText(r.finishTime);
    return r.elapsed ? SecsText(*r.elapsed) : QString();
}

QString ColumnText(const TResultRow& r, int col, TFinishMode mode)
{
    switch (col) {
    case cClass: return r.boatClass;
    case cCat4:
    case cCat3:
    case cCat2:
    case cCat1: return r.Cat(col);
    case cSailNumber: return r.sailNumber;
    case cHelmName: return r.helmName;
    // The Lap button shows 0 for an empty lap count, where cLaps shows it empty.
    case cLapBtn: return QString::number(r.Laps());
    case cLapTime: return LapTimeText(r);
    case cFinishBtn: return QString::number(r.finishGroup);
    case cPosition: return r.position;
    case cFinishDisplay: return FinishText(r, mode);
    case cFinishTime: return timeOfDayText(r.finishTime);
    case cCrewName: return r.crewName;
    case cClub: return r.club;
    case cEventName: return r.eventName;
    case cRaceNumber: return QString::number(r.raceNumber);
    case cSeries: return r.series;
    case cStartPosition: return numberText(r.startPosition);
    case cDate: return r.date.toString(QStringLiteral("yyyy-MM-dd"));
    case cLap1:
    case cLap2:
    case cLap3:
    case cLap4:
    case cLap5:
    // The offset from cLap1 picks the array slot, so cLap1 maps to lapSecs[0].
    case cLap6: return numberText(r.lapSecs[std::size_t(col - cLap1)]);
    case cLaps: return numberText(r.laps);
    case cSingleHanded: return flagText(r.singleHanded);
    case cSignedOn: return flagText(r.signedOn);
    case cStarted: return flagText(r.started);
    case cRetired: return flagText(r.retired);
    case cElapsed: return numberText(r.elapsed);
    default: return {};
    }
}

void SetColumnText(TResultRow& r, int col, const QString& text)
{
    switch (col) {
    case cClass: r.boatClass = text; break;
    case cCat4:
    case cCat3:
    case cCat2:
    // Category columns write through Cat, which indexes cats by the offset from cCat4.
    case cCat1: r.Cat(col) = text; break;
    case cSailNumber: r.sailNumber = text; break;
    case cHelmName: r.helmName = text; break;
    case cLapBtn:
    // The Lap button and the Laps column both write the one lap count.
    case cLaps: r.laps = numberOf(text); break;
    // Storing the typed text, even an empty one, makes LapTimeText show it instead of the recorded
    // lap time.
    case cLapTime: r.lapTimeShownAs = text; break;
    // Text that is not a number puts the row in group 0.
    case cFinishBtn: r.finishGroup = numberOf(text).value_or(0); break;
    case cPosition: r.position = text; break;
    case cFinishDisplay: r.finishShownAs = text; break;
    // Text that does not parse as HH:mm:ss leaves an invalid time, which shows as no finish.
    case cFinishTime: r.finishTime = QTime::fromString(text.trimmed(), QStringLiteral("HH:mm:ss")); break;
    case cCrewName: r.crewName = text; break;
    case cClub: r.club = text; break;
    case cEventName: r.eventName = text; break;
    // A race number that is not a number is stored as 0, not left empty.
    case cRaceNumber: r.raceNumber = numberOf(text).value_or(0); break;
    case cSeries: r.series = text; break;
    case cStartPosition: r.startPosition = numberOf(text); break;
    case cDate: r.date = QDate::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd")); break;
    case cLap1:
    case cLap2:
    case cLap3:
    case cLap4:
    case cLap5:
    case cLap6: r.lapSecs[std::size_t(col - cLap1)] = numberOf(text); break;
    case cSingleHanded: r.singleHanded = flagOf(text); break;
    case cSignedOn: r.signedOn = flagOf(text); break;
    case cStarted: r.started = flagOf(text); break;
    case cRetired: r.retired = flagOf(text); break;
    case cElapsed: r.elapsed = numberOf(text); break;
    default: break;
    }
}

TResultRows::TResultRows(QObject* parent) : QObject(parent)
{
    // Each header starts as the Latin-1 text of its Columns() entry; Header still overrides the
    // finish column.
    for (int c = 0; c < ColCount; ++c)
        headers_[std::size_t(c)] = QString::fromLatin1(Columns()[std::size_t(c)].header);
}

QString TResultRows::Cell(int col, int row) const
{
    // Out-of-range cells read as empty text rather than failing.
    if (row < 0 || row >= RowCount() || col < 0 || col >= ColCount)
        return {};
    return ColumnText(rows_[std::size_t(row)], col, finishMode_);
}

void TResultRows::SetCell(int col, int row, const QString& text)
{
    if (row < 0 || row >= RowCount() || col < 0 || col >= ColCount)
        return;
    SetColumnText(rows_[std::size_t(row)], col, text);
    // Emitted after every accepted write, even when the text did not change the field.
    Q_EMIT rowChanged(row);
}

void TResultRows::UpdateRow(int row, const std::function<void(TResultRow&)>& change)
{
    if (row < 0 || row >= RowCount())
        return;
    change(rows_[std::size_t(row)]);
    Q_EMIT rowChanged(row);
}

void TResultRows::SetRows(std::vector<TResultRow> rows)
{
    // Sent before the move so views can let go of the old rows.
    Q_EMIT rowsAboutToBeReset();
    rows_ = std::move(rows);
    Q_EMIT rowsReset();
}

void TResultRows::SetFinishMode(TFinishMode mode)
{
    // Setting the current mode again emits nothing.
    if (mode == finishMode_)
        return;
    finishMode_ = mode;
    // Every row's finish text and the column's heading depend on the mode, so both are announced.
    Q_EMIT columnChanged(cFinishDisplay);
    Q_EMIT headerChanged(cFinishDisplay);
}

QString TResultRows::Header(int col) const
{
    // The finish column is headed by the mode it shows, whoever chose it.
    if (col == cFinishDisplay)
        return finishMode_ == TFinishMode::Elapsed ? QStringLiteral("Finish Elapsed") : QStringLiteral("Finish Time");
    return col >= 0 && col < ColCount ? headers_[std::size_t(col)] : QString();
}

void TResultRows::SetHeader(int col, const QString& text)
{
    if (col < 0 || col >= ColCount)
        return;
    headers_[std::size_t(col)] = text;
    Q_EMIT headerChanged(col);
}

} // namespace results
