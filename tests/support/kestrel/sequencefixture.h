#pragma once
#include "kestrelcore/admindata.h"
#include "kestrelcore/racemodel.h"
#include "shared/appdir.h"
#include "tests/support/scripteddialogs.h"
#include "tests/support/tempfolder.h"

#include <QFile>
#include <gtest/gtest.h>

// A program folder with start-sequence files, the tables over it and scripted dialogs.
class SequenceFixture : public testing::Test {
protected:
    // Three flights four minutes apart, then two spare slots for restarts. Flight 1 starts at
    // minute 4; slot 2's PrepOff cell is empty (minute 0).
    static constexpr const char* kThreeFlights =
        "Flight,WarnOn,PrepOn,PrepOff,WarnOff,Start\n"
        "1,0,1,3,4,4\n"
        "2,4,5,,8,8\n"
        "3,8,9,11,12,12\n"
        "4,12,13,15,16,16\n"
        "5,16,17,19,20,20\n";

    SequenceFixture() : admin(model, {}, folder.path() + "/data")
    {
        SetAppDir(folder.path());   // the log goes to the temporary folder
        // What the tables report reaches the officer in a box, as the program shows it.
        QObject::connect(&admin, &TAdminData::problemFound, &platform::ShowMessage);
        writeSequence("Test3", kThreeFlights);
    }

    void writeSequence(const QString& name, const QString& text) const
    {
        folder.write("data/flight_times_" + name + ".csv", text);
    }
    bool loadFixture() { return admin.LoadStartSequence("Test3"); }
    // Buttons racing, in the order given (AddFlightToInfoGrid for each).
    void race(std::initializer_list<int> buttons)
    {
        for (int b : buttons)
            admin.AddFlightToInfoGrid(b);
    }

    testsupport::TempProgramFolder folder;
    testsupport::ScriptedDialogs dialogs;
    TRaceModel model;
    TAdminData admin;
};
