// What the race officer is told about a boat names its helm and sail number as the helm typed them.
// A name that turns the direction of text is shown isolated, so it cannot reorder the rest of the
// notice, the question or the row; the score sheet keeps the name as typed.
#include "tests/results/resultsfixture.h"

#include "results/core/resultsjournal.h"
#include "results/resultsdialogs.h"
#include "tests/support/dbsupport.h"
#include "tests/support/widgetlookup.h"

#include <QCoreApplication>
#include <QTableWidget>

#include <functional>

using namespace results;
using restest::ResultsFixture;

namespace {

// The right-to-left override makes every character after it, up to the end of its paragraph,
// display in reverse order, so a raw name can scramble the text around it.
const QChar kRightToLeftOverride(0x202E);
// The letters after the override display reversed, while the string itself stays in the order it
// was typed.
const QString kHelm = QStringLiteral("Liam ") + kRightToLeftOverride + QStringLiteral("nosnhoJ");
const QString kSail = QStringLiteral("5") + kRightToLeftOverride + QStringLiteral("107");

// Wraps the text in a first-strong isolate and a pop directional isolate, so its direction stays
// inside the pair and cannot reorder the text around it.
QString isolated(const QString& typed) { return QChar(0x2068) + typed + QChar(0x2069); }

// The score sheet's table away and back: the server refuses what is written to it meanwhile.
void scoreSheetAway(testsupport::TestDatabase& db, bool away)
{
    // With the table renamed, any write to tblracescoresheet fails on the server until it is
    // renamed back.
    db.exec(away ? "RENAME TABLE tblracescoresheet TO tblracescoresheet_away"
                 : "RENAME TABLE tblracescoresheet_away TO tblracescoresheet");
}

} // namespace

// Each place starts from the same fresh entry, does one thing that tells the officer about the
// helm, and checks the texts it produced.
TEST_F(ResultsFixture, TheOfficerIsToldOfAHelmByNameAndSailAsTheHelmTypedThem)
{
    struct Place {
        const char* what;
        // Gives the row a state the action needs: "DNF" for a row that already has a result, "1"
        // for a finish that can be undone.
        const char* position;   // the entry's position before
        bool namesSail;
        std::function<QStringList()> tell;   // does what tells the officer; what he was told
    };
    // Collects both the scripted dialog texts and the confirmation messages captured by confirm().
    const auto told = [this] { return dialogs.texts() + confirmTexts; };
    const Place places[] = {
        {"results kept at the last stop, the entry gone since", "", false,
         [&] {
             // A write kept by a program that stopped, of an entry signed off since.
             db->exec("DELETE FROM tblracescoresheet");
             QVariantList values;
             for (int i = 0; i < 14; ++i)
                 values << QVariant();
             values << "Test Event" << today << 1 << "Solo" << kHelm;
             TResultsJournal(TResultsJournal::DefaultPath())
                .Keep("Test Event|" + today.toString("yyyy-MM-dd") + "|1|SOLO|" + kHelm.toUpper(), values);
             QStringList back;
             // What the write-back reports goes out through this signal and not through a dialog,
             // so it is captured here.
             QObject::connect(&win->Session(), &TResultsSession::journalWrittenBack, win.get(),
                              [&back](const QString& text) { back << text; });
             win->Session().WriteBackJournal();
             return back;
         }},
        {"a flight disabled with the helm signed on in it", "", true,
         [&] {
             racing->RaceState.CheckSignedOnFlights({2});
             return told();
         }},
        {"the results window finds the helm in a flight not active", "", true,
         [&] {
             inactiveFlight = 1;
             confirm(true);   // the officer reads it in the confirmation form
             win->Session().CheckSailorsInActiveFlights();
             // Reset to 0 so the later places see every flight active again.
             inactiveFlight = 0;
             return told();
         }},
        {"a finish before the flight started", "", true,
         [&] {
             // Each place sets the flight clock to 1800 first; 0 here makes the finish come before
             // the flight has started.
             flightClock(1, 0);
             win->Session().RecordFinishTime(rowOf(kHelm));
             // This refusal goes to the window's error text, not to a dialog.
             return QStringList{win->ErrorText()};
         }},
        {"a finish on a row that has its result", "DNF", true,
         [&] {
             win->Session().RecordFinishTime(rowOf(kHelm));
             return QStringList{win->ErrorText()};
         }},
        {"undoing a finish", "1", true,
         [&] {
             confirm(true);
             win->Session().UndoLastFinish(rowOf(kHelm));
             return told();
         }},
        {"deleting the boat: the question and what was done", "", true,
         [&] {
             confirm(true);
             win->Session().DeleteBoat(rowOf(kHelm));
             return told();
         }},
        {"Finish Race with results missing", "", true,
         [&] {
             TResultsSession::TMissing missing;
             win->Session().FinishRace({rowOf(kHelm)}, missing);
             return QStringList{missing.text};
         }},
        {"the list of sail numbers ending alike", "", true,
         [&] {
             // The helm's sail number also ends in "107", so the two entries appear together in
             // the list of sail numbers ending alike.
             addEntry("107", "Bob");
             win->actnLoadScoreSheetExecute();
             QStringList cells;
             dialogs.onForm([&cells](QWidget& w) {
                 auto& grid = testsupport::Child<QTableWidget>(w, "AdvSGridDups");
                 for (int r = 0; r < grid.rowCount(); ++r)
                     cells << grid.item(r, 1)->text() + " " + grid.item(r, 2)->text();
                 return 11;
             });
             win->ShowDup3DigitSails();
             return cells;
         }},
        {"a result of an entry signed off meanwhile", "", true,
         [&] {
             db->exec("DELETE FROM tblracescoresheet");
             win->Session().SetPositionCode(rowOf(kHelm), "DNF");
             return told();
         }},
        {"a result the server refuses", "", true,
         [&] {
             scoreSheetAway(*db, true);
             win->Session().SetPositionCode(rowOf(kHelm), "DNF");
             scoreSheetAway(*db, false);
             const QStringList texts = told();
             // Writes the kept result now that the table is back, so it does not carry over into
             // the next place.
             win->Session().RetryPendingWrites();   // kept in the window until written
             return texts;
         }},
        {"a result the server refuses on the race's queue", "", false,
         [&] {
             dm1->DBConnections.RaceWork.Start(testsupport::ConnectionParamsFor(*db));
             scoreSheetAway(*db, true);
             win->Session().SetPositionCode(rowOf(kHelm), "DNF");
             // Waits up to 10000 ms for the queue to finish its refused write before the table is
             // put back.
             const bool idle = dm1->DBConnections.RaceWork.WaitIdle(10000);
             scoreSheetAway(*db, false);
             dm1->DBConnections.RaceWork.Stop();
             EXPECT_TRUE(idle);
             // Delivers the notices posted from the queue, so they reach the dialogs before the
             // texts are read.
             QCoreApplication::sendPostedEvents();
             return told();
         }},
    };
    for (const Place& p : places) {
        SCOPED_TRACE(p.what);
        // Resets the score sheet and adds the entry again with this place's position, so no place
        // depends on an earlier one.
        db->exec("DELETE FROM tblracescoresheet");
        addEntry(kSail, kHelm, "A", 1, p.position);
        setRace(true, rsStarted);
        dm1->RaceModel.FlightHasStarted = true;
        flightClock(1, 1800);
        win->Session().SetPosition(0);
        open();
        ASSERT_GE(rowOf(kHelm), 0);
        // Clears the texts captured during setup, so only what this place produced is checked.
        dialogs.clear();
        confirmTexts.clear();

        const QStringList texts = p.tell();
        // At least one text must name the helm; otherwise the place told the officer nothing about
        // him.
        ASSERT_FALSE(texts.filter(kHelm).isEmpty()) << texts.join('|').toStdString();
        for (const QString& text : texts) {
            // Any text that shows the raw name must also contain it wrapped in isolates.
            if (text.contains(kHelm))
                EXPECT_TRUE(text.contains(isolated(kHelm))) << text.toStdString();
            if (text.contains(kSail))
                EXPECT_TRUE(text.contains(isolated(kSail))) << text.toStdString();
        }
        // Only the places marked namesSail have to mention the sail number; the journal write-back
        // and the race's queue are not checked for it.
        if (p.namesSail)
            EXPECT_FALSE(texts.filter(kSail).isEmpty()) << texts.join('|').toStdString();
    }
}
