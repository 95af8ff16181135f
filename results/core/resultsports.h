#pragma once
// What the results session asks of the rest of the program, and of the race officer. The
// program's port is handed to the results window when it is created (Kestrel's wiring makes it);
// the officer's is the window itself.
#include <QString>
#include <QStringList>
#include <QTime>

#include <vector>

namespace results {

// Asked by a window's Go to Results (race control's, the pursuit start window's) before it closes:
// the results rows are read while that window, its clock and START, stays in sight. False keeps
// the window open; the port has then told the officer why.
class ResultsOpeningPort {
public:
    virtual ~ResultsOpeningPort() = default;
    virtual bool ReadyToOpen() = 0;
};

// The race officer's answer to the question the program asks before a race is abandoned: the
// same question wherever Abandon is tapped (the results window, the pursuit start window).
class AbandonQuestionPort {
public:
    virtual ~AbandonQuestionPort() = default;
    // True when the officer answered Yes.
    virtual bool ConfirmAbandon() = 0;
};

// The answers of the program: the race clock, the programme's eligibility rows, race control's
// flight buttons, the main window's count of active races, and the race officer's answer to the
// question the program asks before a race is abandoned.
class ResultsProgramPort : public AbandonQuestionPort {
public:
    // Whether the race clock runs.
    virtual bool RaceTimerRuns() = 0;
    // The eligibility rows (cesEvent, cesSeries, cesStartPosition, cesClass, cesPreference) of an
    // event and class; false when they cannot be read.
    virtual bool EligibleInfo(const QString& event, const QString& cls, std::vector<QStringList>& rows) = 0;
    // Race control's flight button of that flight (1..6) is active.
    virtual bool IsFlightActive(int flight) = 0;
    // The caption of race control's flight button (empty: the flight is not used).
    virtual QString FlightCaption(int flight) = 0;
    // How many races of the programme are active.
    virtual int ActiveRaces() = 0;
};

// What the add-boat form asks about the race being run: which classes may race, their eligible
// series, whether a class has a yardstick and the helm names known to the club (the results
// session answers).
class NewBoatPort {
public:
    virtual ~NewBoatPort() = default;
    virtual bool ClassCanRace(const QString& cls) = 0;
    // The club's classes hold this one with its yardstick (a boat of a class without one cannot
    // be scored); false too when the classes cannot be read.
    virtual bool ClassHasYardstick(const QString& cls) = 0;
    // The eligibility rows of the class in the race's event; false when there are none to read.
    virtual bool EligibleInfo(const QString& cls, std::vector<QStringList>& rows) = 0;
    virtual QStringList HelmNames() = 0;
};

// The time of day each flight of the race started (the results session knows it).
class FlightStartsPort {
public:
    virtual ~FlightStartsPort() = default;
    // Flight 1..6's start time of day; no known start time when it has none.
    virtual QTime FlightStart(int flight) const = 0;
};

// A question the race officer answers Yes or No.
class ResultsOfficerPort {
public:
    virtual ~ResultsOfficerPort() = default;
    virtual bool Confirm(const QString& question) = 0;
};

} // namespace results
