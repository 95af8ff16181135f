// The results window's second half: finishing the race, scoring and re-opening it on the server,
// printing, adding and deleting boats, a manual race's start times and clock, the categories of
// entries, the duplicate sail list and the dialogs behind them.
#include "tests/results/resultsfixture.h"
#include "tests/support/pictures.h"
#include "platform/ui/stringgrid.h"

#include "platform/ui/buttons.h"
#include "platform/ui/htmlabel.h"
#include "platform/ui/formkeys.h"
#include "platform/ui/touchkeyboard.h"
#include "platform/ui/maskedit.h"
#include "kestrelcore/raceclock.h"
#include "kestrelcore/racemodel.h"
#include "racecontrol/officerboxes.h"
#include "results/core/dm4.h"
#include "results/printpage.h"
#include "racecontrol/racedialogs.h"
#include "results/resultsdialogs.h"
#include "tests/support/scripteddialogs.h"
#include "tests/support/widgetlookup.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QTime>

#include <functional>
#include <memory>

using namespace results;
using restest::ResultsFixture;
using testsupport::Child;   // a dialog's control, by its name

// ---------------------------------------------------------------------------------------------
// Without a database
// ---------------------------------------------------------------------------------------------

TEST(ResultsFinishLogic, MissingResultsByRaceKindAndDisplayMode)
{
    struct Case { TMissingFacts row; bool pursuit, handicap, elapsed; QString problems; };
    const Case cases[] = {
        // Fleet race: a position is all it needs.
        {{"1", "", ""}, false, false, true, ""},
        {{"", "", ""}, false, false, true, "  Position is zero"},
        {{"0", "", ""}, false, false, false, "  Position is zero"},
        // Codes never count as missing.
        {{"DNF", "", ""}, false, true, true, ""},
        // Handicap race: the finish time of the display mode.
        {{"3", "", "14:30:00"}, false, true, true, "  Elapsed FinishTime is blank"},
        {{"3", "0", ""}, false, true, true, "  Elapsed FinishTime is blank"},
        {{"3", "1800", ""}, false, true, false, " FinishTime(of Day) is blank"},
        {{"", "", ""}, false, true, true, "  Position is zero,   Elapsed FinishTime is blank"},
        {{"3", "1800", "14:30:00"}, false, true, false, ""},
        // Pursuit race: finishes by order only.
        {{"2", "1800", ""}, true, true, true, "  Elapsed FinishTime MUST BE blank"},
        {{"2", "1800", "14:30:00"}, true, false, false, " FinishTime(of Day) MUST BE blank"},
        {{"2", "", ""}, true, true, true, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MissingResultProblems(c.row, c.pursuit, c.handicap, c.elapsed), c.problems)
            << c.row.position.toStdString() << "/" << c.row.elapsed.toStdString() << "/" << c.row.finishTime.toStdString();
}

TEST(ResultsFinishLogic, LapsSailedCountTheFinishingLapAndMixedCountsAreFoundPerFlight)
{
    // flight, position, elapsed, Lap presses
    const std::vector<TLapFacts> rows = {
        {1, "1", 1000, 0}, {1, "2", 1900, 1},            // flight 1: 1 and 2 laps
        {2, "1", 2000, 1}, {2, "", 2100, 1},             // flight 2: an elapsed time without a position finishes too
        {2, "DNF", 0, 0}, {2, "0", 0, 3},                // neither finished: their laps do not count
        {3, "1", 900, 0}, {3, "2", 1800, 2},             // flight 3 is not a timed flight
        {0, "4", 1500, 5},                               // no flight known
    };
    std::array<bool, 7> timed{};
    timed[1] = timed[2] = true;
    EXPECT_EQ(MixedLapCounts(rows, timed), (std::map<int, std::set<int>>{{1, {1, 2}}}));
    timed[3] = true;
    EXPECT_EQ(MixedLapCounts(rows, timed), (std::map<int, std::set<int>>{{1, {1, 2}}, {3, {1, 3}}}));

    EXPECT_EQ(LapsSailed(0, true), 1);
    EXPECT_EQ(LapsSailed(2, true), 3);
    EXPECT_EQ(LapsSailed(2, false), 2);
}

TEST(ResultsFinishLogic, DuplicateSailsAreGroupedByTheirLastThreeCharacters)
{
    const std::vector<TDupSail> rows = {
        {"Solo", "2107", "Ann", ""}, {"Laser", "355", "Bob", ""}, {"Solo", "107", "Cat", ""}, {"Topper", "7", "Dan", ""},
        {"Laser", "1355", "Eve", ""}, {"Solo", "300", "Fay", ""},
    };
    const std::vector<TDupSail> dups = DuplicateSails(rows);
    ASSERT_EQ(dups.size(), 4u);
    // Sorted on the match; 7 (padded to "  7") matches neither.
    EXPECT_EQ(dups[0].match, "107");
    EXPECT_EQ(dups[1].match, "107");
    EXPECT_EQ(dups[2].match, "355");
    EXPECT_EQ(dups[3].match, "355");
    EXPECT_EQ(QStringList({dups[0].helm, dups[1].helm}), QStringList({"Ann", "Cat"}));
    EXPECT_NE(dups[0].group, dups[2].group);
    EXPECT_EQ(SailMatch("7"), "  7");
    EXPECT_TRUE(DuplicateSails({{"Solo", "107", "Ann", ""}}).empty());
}

// A printed page as it goes to a PDF: the cells of its tables that take more than one line (a word
// split or wrapped), and whether each table is as wide as the page at most.
struct LaidOutPage {
    explicit LaidOutPage(const QString& html) : file(folder.file("page.pdf"))
    {
        SetUpPage(printer);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        doc = LayOutPage(html, printer);
        doc->size();   // laid out to the end
    }
    QStringList wrappedCells() const
    {
        QStringList wrapped;
        for (QTextTable* t : tables())
            for (int r = 0; r < t->rows(); ++r)
                for (int c = 0; c < t->columns(); ++c) {
                    const QTextTableCell cell = t->cellAt(r, c);
                    for (QTextBlock b = cell.firstCursorPosition().block(); b.isValid() && b.position() < cell.lastPosition(); b = b.next())
                        if (b.layout()->lineCount() > 1)
                            wrapped << b.text();
                }
        return wrapped;
    }
    bool tablesWithinPage() const
    {
        for (QTextTable* t : tables())
            if (doc->documentLayout()->frameBoundingRect(t).width() > doc->pageSize().width())
                return false;
        return true;
    }
    // The page's width in the document against the printer's (above 1 when shrunk to fit).
    double shrink() const { return doc->pageSize().width() / printer.width(); }
    QList<QTextTable*> tables() const
    {
        QList<QTextTable*> list;
        for (QTextFrame* f : doc->rootFrame()->childFrames())
            if (auto* t = qobject_cast<QTextTable*>(f))
                list << t;
        return list;
    }
    testsupport::TempProgramFolder folder;
    QString file;
    QPrinter printer{QPrinter::HighResolution};
    std::unique_ptr<QTextDocument> doc;
};

// Every column as wide as its longest text (no word split, nothing wrapped); a table wider than the
// page is shrunk to it, a narrower one keeps the type's size; the page prints.
TEST(ResultsPrinting, ColumnsTakeTheirLongestTextAndWideTablesShrinkToThePage)
{
    const QStringList headers = {"Class", "Sail No.", "Helm", "Position", "Finish Elapsed", "Finish Time", "Flight", "Laps"};
    struct Case {
        const char* what;
        QStringList headers;
        std::vector<QStringList> rows;
        bool shrunk;
    };
    const QString longName = "Christopher Alexander Montgomery-Smith";
    const Case cases[] = {
        {"two short columns", {"Class", "Starts At"}, {{"Mirror", "- 00:11:52"}, {"Laser", "00:00:00"}}, false},
        {"results page", headers, {{"Enterprise", "23145", "Ann Lee", "1", "00:25:00", "14:25:00", "1", "2"},
                                   {"Solo", "107", "Bob Ray", "DNF", "", "", "1", "0"}}, false},
        {"long names", headers, {{"Enterprise", "123456", longName, "3", "01:02:03", "15:02:03", "1", "3"},
                                 {"National 12 Burton", "3456", longName + " and Crew", "12", "00:59:59", "14:59:59", "2", "3"}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LaidOutPage page(TablePageHtml({"Spring Series Race 1", {}, c.headers, c.rows}));
        EXPECT_EQ(page.wrappedCells(), QStringList());
        EXPECT_TRUE(page.tablesWithinPage());
        if (c.shrunk)
            EXPECT_GT(page.shrink(), 1.0);
        else
            EXPECT_DOUBLE_EQ(page.shrink(), 1.0);
        page.doc->print(&page.printer);
        EXPECT_GT(QFileInfo(page.file).size(), 1000);
    }
}

TEST(ResultsFinishLogic, StartTimeEntriesAndTheFirstFlightTime)
{
    const QTime now(15, 0, 0);
    struct Case { QString entry; bool ok; QTime value; };
    const Case cases[] = {
        {"14:05:00", true, QTime(14, 5)}, {"9:30:00", true, QTime(9, 30)}, {"", true, QTime(0, 0)},
        {"  :  :  ", true, QTime(0, 0)},  {"14:5", false, {}},            {"25:00:00", false, {}},
        {"14:61:00", false, {}},          {"15:30:00", false, {}},
    };
    for (const Case& c : cases) {
        QTime t;
        const QString error = CheckStartTimeEntry(c.entry, now, t);
        EXPECT_EQ(error.isEmpty(), c.ok) << c.entry.toStdString() << ": " << error.toStdString();
        if (c.ok) {
            EXPECT_EQ(t, c.value) << c.entry.toStdString();
        }
    }
    QTime t;
    EXPECT_EQ(CheckStartTimeEntry("15:30:00", now, t), "Time should not be in the future!");

    std::array<QTime, 7> starts{};
    // A typed start is a start at any hour; 00:00:00 is none.
    starts[2] = QTime(14, 5);
    starts[3] = QTime(14, 0);
    EXPECT_EQ(FirstFlightTime(starts), QTime(14, 0));
    starts[1] = QTime(1, 0);
    EXPECT_EQ(FirstFlightTime(starts), QTime(1, 0));
    starts[4] = QTime(0, 0, 30);
    EXPECT_EQ(FirstFlightTime(starts), QTime(0, 0, 30));
    starts[1] = starts[2] = starts[3] = starts[4] = QTime(0, 0);
    EXPECT_FALSE(FirstFlightTime(starts).isValid());
}

TEST(ResultsFinishDialogs, NewBoatClassSeriesAndFlightWithTheOfficersOverride)
{
    testsupport::ScriptedDialogs dialogs;
    // Every class may race; only the GP 14 has eligible series.
    struct Race final : results::NewBoatPort {
        bool ClassCanRace(const QString&) override { return true; }
        bool ClassHasYardstick(const QString&) override { return true; }
        bool EligibleInfo(const QString& cls, std::vector<QStringList>& rows) override
        {
            if (cls == "GP 14")
                rows = {{"Test Event", "Handicap", "2", "GP 14", "5"}, {"Test Event", "GP Fleet", "3", "GP 14", "1"}};
            return !rows.empty();
        }
        QStringList HelmNames() override { return {}; }
    } race;
    TAddNewBoat d(race);
    d.EventName = "Test Event";
    d.RaceNumber = 1;
    d.RaceClasses = {"Solo", "GP 14", "RS 200"};
    d.DoActivate();
    Child<QComboBox>(d, "boatClass").setEditText("gp14");
    d.ClassEntered();
    EXPECT_EQ(Child<QComboBox>(d, "boatClass").currentText(), "GP 14");
    EXPECT_EQ(Child<QLineEdit>(d, "edPrefSeriesName").text(), "Handicap");
    EXPECT_EQ(Child<QComboBox>(d, "cbSeries").count(), 2);
    EXPECT_EQ(Child<QLineEdit>(d, "edrcsStartPosition").text(), "2");
    d.SeriesChosen(1);
    EXPECT_EQ(Child<QComboBox>(d, "cbSeries").currentText(), "GP Fleet");
    EXPECT_EQ(Child<QLineEdit>(d, "edrcsStartPosition").text(), "3");

    // Helm, sail number and club missing: all three in one message.
    Child<QComboBox>(d, "cbClub").setEditText("");
    const QString problems = d.CheckEntries();
    EXPECT_EQ(problems, "Helm Name must not be empty!\n\rSail number should not be empty!\n\rClub name should not be empty!\n\r");

    // A class outside the list asks for an override; after Yes any class is taken.
    dialogs.onForm([](QWidget&) { return platform::mrOk; });
    Child<QComboBox>(d, "boatClass").setEditText("Mirror");
    d.ClassEntered();
    EXPECT_TRUE(d.Override());
    EXPECT_TRUE(dialogs.texts().join("|").contains("1. Select a boat class from the list"));
    dialogs.clear();
    Child<QComboBox>(d, "boatClass").setEditText("Optimist");
    d.ClassEntered();
    EXPECT_TRUE(dialogs.texts().isEmpty());
    // The next showing starts without the override.
    d.DoActivate();
    EXPECT_FALSE(d.Override());
}

// A class picked from the list, or typed in any case, is the list's own entry: "GP14" stays "GP14"
// where the club's list spells it so, and only a list that spells it "GP 14" turns "gp14" into that.
// A class taken by the override that the club's classes do not hold with a yardstick is refused.
TEST(ResultsFinishDialogs, NewBoatClassIsTakenAsTheListHasIt)
{
    testsupport::ScriptedDialogs dialogs;
    struct Race final : results::NewBoatPort {
        QStringList eligible, known;
        bool ClassCanRace(const QString& cls) override { return eligible.contains(cls); }
        bool ClassHasYardstick(const QString& cls) override { return known.contains(cls); }
        bool EligibleInfo(const QString& cls, std::vector<QStringList>& rows) override
        {
            rows = {{"Test Event", "Handicap", "2", cls, "5"}};
            return true;
        }
        QStringList HelmNames() override { return {}; }
    } race;
    const struct {
        QStringList listed;
        const char* entered;
        const char* taken;
    } cases[] = {
        {{"GP14", "RS200", "Solo"}, "GP14", "GP14"},
        {{"GP14", "RS200", "Solo"}, "RS200", "RS200"},
        {{"GP14", "RS200", "Solo"}, "gp14", "GP14"},
        {{"GP14", "RS200", "Solo"}, " solo ", "Solo"},
        {{"GP 14", "RS 200", "Solo"}, "gp14", "GP 14"},
        {{"GP 14", "RS 200", "Solo"}, "RS200", "RS 200"},
    };
    TAddNewBoat d(race);
    d.EventName = "Test Event";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entered);
        race.eligible = c.listed;
        d.RaceClasses = c.listed;
        d.DoActivate();
        dialogs.clear();
        Child<QComboBox>(d, "boatClass").setEditText(c.entered);
        d.ClassEntered();
        EXPECT_EQ(Child<QComboBox>(d, "boatClass").currentText(), c.taken);
        EXPECT_EQ(dialogs.texts(), QStringList()) << "refused as not eligible";
        EXPECT_EQ(Child<QLineEdit>(d, "edrcsStartPosition").text(), "2");
        EXPECT_FALSE(d.Override());
    }

    // Overridden: a class the club knows with its yardstick is taken, any other is refused at OK.
    race.eligible = race.known = {"GP14", "Solo"};
    race.known << "Mirror";
    d.RaceClasses = race.eligible;
    d.DoActivate();
    dialogs.onForm([](QWidget&) { return platform::mrOk; });
    Child<QComboBox>(d, "boatClass").setEditText("Solo");
    d.ClassEntered();
    Child<QLineEdit>(d, "edrcsSailNumber").setText("123");
    Child<QComboBox>(d, "cbHelmNames").setEditText("Ann Lee");
    Child<QComboBox>(d, "cbClub").setEditText("Tarnwick S.C");
    Child<QComboBox>(d, "boatClass").setEditText("Mirror");
    d.ClassEntered();
    ASSERT_TRUE(d.Override());
    EXPECT_EQ(d.CheckEntries(), "");
    for (const char* unknown : {"GP 14", "Mirrror"}) {
        Child<QComboBox>(d, "boatClass").setEditText(unknown);
        EXPECT_EQ(d.CheckEntries(), QString("Boat class ") + unknown + " has no yardstick - the boat could not be scored!\n\r");
    }
}

// The class list opened on an empty class is no mistake of the class: only moving on to another
// field says "Class must not be empty!", once, and brings the cursor back.
TEST(ResultsFinishDialogs, NewBoatEmptyClassIsSaidOnceWhenTheOfficerMovesOn)
{
    testsupport::ScriptedDialogs dialogs;
    struct Race final : results::NewBoatPort {
        bool ClassCanRace(const QString&) override { return true; }
        bool ClassHasYardstick(const QString&) override { return true; }
        bool EligibleInfo(const QString&, std::vector<QStringList>&) override { return false; }
        QStringList HelmNames() override { return {}; }
    } race;
    TAddNewBoat d(race);
    d.RaceClasses = {"Solo", "GP 14"};
    d.show();
    d.DoActivate();
    QApplication::setActiveWindow(&d);
    Child<QComboBox>(d, "boatClass").setFocus();
    ASSERT_TRUE(Child<QComboBox>(d, "boatClass").hasFocus() || Child<QComboBox>(d, "boatClass").lineEdit()->hasFocus());
    Child<QComboBox>(d, "boatClass").showPopup();
    QCoreApplication::processEvents();
    Child<QComboBox>(d, "boatClass").hidePopup();
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs.texts(), QStringList());
    Child<QLineEdit>(d, "edrcsSailNumber").setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs.texts(), QStringList({"Class must not be empty!"}));
    EXPECT_TRUE(Child<QComboBox>(d, "boatClass").lineEdit()->hasFocus());

    // Without a class the sail number sends the cursor back to the class, saying nothing more.
    dialogs.clear();
    Child<platform::TSmoothButton>(d, "btnCancel").setFocus();
    QCoreApplication::processEvents();
    Child<QLineEdit>(d, "edrcsSailNumber").setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs.texts(), QStringList());
    EXPECT_TRUE(Child<QComboBox>(d, "boatClass").lineEdit()->hasFocus());

    // The override's answer sends the cursor back to the class: the sail number left that way says
    // nothing of its own.
    dialogs.onForm([](QWidget&) { return platform::mrOk; });
    Child<QComboBox>(d, "boatClass").setEditText("Mirror");
    Child<QLineEdit>(d, "edrcsSailNumber").setFocus();
    QCoreApplication::processEvents();
    EXPECT_TRUE(d.Override());
    const QString said = dialogs.texts().join("|");
    EXPECT_TRUE(said.contains("1. Select a boat class from the list")) << said.toStdString();
    EXPECT_FALSE(said.contains("Sail No.")) << said.toStdString();
    EXPECT_TRUE(Child<QComboBox>(d, "boatClass").lineEdit()->hasFocus());
}

// A check made when a field is left raises its box when the officer moves on within the form, and
// only then: another window (a message box being answered) or a pop-up taking the focus and giving
// it back is no move on, so no box can bring itself back, and the form's OK asks nothing again.
TEST(FieldLeftBoxes, SaidOnceWhenTheOfficerMovesOnNeverWhenABoxOrPopUpTakesTheFocus)
{
    struct Opened {
        std::unique_ptr<platform::TForm> form;
        QWidget* field;
        QWidget* next;
    };
    struct Race final : results::NewBoatPort {
        bool ClassCanRace(const QString&) override { return true; }
        bool ClassHasYardstick(const QString&) override { return true; }
        bool EligibleInfo(const QString& cls, std::vector<QStringList>& rows) override
        {
            rows = {{"Test Event", "Handicap", "1", cls, "1"}};
            return true;
        }
        QStringList HelmNames() override { return {}; }
    } race;
    // A manual race with two flights, at 15:00.
    testsupport::FakeClock clockOfDay{QDateTime(QDate(2026, 6, 13), QTime(15, 0, 0))};
    TRaceModel model;
    TRaceClock clock(model);
    TRaceRecord flights;
    flights.aFlights[1] = "Handicap";
    flights.aFlights[2] = "Fast";
    auto startTimes = [&flights, &clock](const char* entry) {
        auto d = std::make_unique<TSetFlightStartTimesFrm>(flights, clock);
        d->DoActivate();
        Child<platform::TMaskEdit>(*d, "mEditF1").SetText(QLatin1String(entry));
        QWidget* field = &Child<platform::TMaskEdit>(*d, "mEditF1");
        QWidget* next = &Child<platform::TMaskEdit>(*d, "mEditF2");
        return Opened{std::move(d), field, next};
    };
    const QString notATime =
        "Invalid Time. (You may enter \"blank\" or \"00:00:00\" to leave current flight start time unchanged)";
    struct Case {
        const char* name;
        std::function<Opened()> open;
        QString box;
        int answer;
        bool cursorBack;     // the box sends the cursor back to the field
        int closedWith;      // the form's button tapped last
        QString onClosing;   // what that button says (empty: nothing)
    };
    const Case cases[] = {
        {"start time",
         [] {
             auto d = std::make_unique<TGetTimeDlg>();
             d->NewTime = QTime(14, 0, 0);
             d->DoActivate();
             auto& startTime = Child<platform::TMaskEdit>(*d, "mEdStartTime");
             startTime.SetText("05:30:00");
             startTime.setModified(true);   // as typed
             QWidget* field = &startTime;
             QWidget* next = &Child<platform::TButton>(*d, "BtnOK");
             return Opened{std::move(d), field, next};
         },
         "Time seems too early or late, are you sure this is OK ?", platform::mrNo, false, platform::mrOk},
        {"new boat's class",
         [&race] {
             auto d = std::make_unique<TAddNewBoat>(race);
             d->RaceClasses = {"Solo", "GP 14"};
             d->DoActivate();
             QWidget* field = &Child<QComboBox>(*d, "boatClass");
             QWidget* next = &Child<QLineEdit>(*d, "edrcsSailNumber");
             return Opened{std::move(d), field, next};
         },
         "Class must not be empty!", platform::mrOk, true, platform::mrCancel, {}},
        {"new boat's sail number",
         [&race] {
             auto d = std::make_unique<TAddNewBoat>(race);
             d->RaceClasses = {"Solo", "GP 14"};
             d->DoActivate();
             Child<QComboBox>(*d, "boatClass").setEditText("Solo");
             Child<QLineEdit>(*d, "edrcsSailNumber").setFocus();   // where the cursor is when the form comes up
             QWidget* field = &Child<QLineEdit>(*d, "edrcsSailNumber");
             QWidget* next = &Child<QComboBox>(*d, "cbHelmNames");
             return Opened{std::move(d), field, next};
         },
         "Sail No. must not be blank!", platform::mrOk, false, platform::mrCancel, {}},
        {"flight start time in the future", [&] { return startTimes("15:30:00"); }, "Time should not be in the future!",
         platform::mrOk, true, platform::mrOk, "Flight 1 time Invalid\n\rTime should not be in the future!"},
        {"flight start time that is no time", [&] { return startTimes("25:00:00"); }, notATime, platform::mrOk,
         true, platform::mrOk, "Flight 1 time Invalid\n\r" + notATime},
    };
    auto hasFocus = [](QWidget* w) { return w->hasFocus() || w->isAncestorOf(QApplication::focusWidget()); };
    auto boxTakesTheFocusAndGivesItBack = [](QWidget& form) {
        QLineEdit box;
        box.show();
        QApplication::setActiveWindow(&box);
        box.setFocus();
        QCoreApplication::processEvents();
        box.hide();
        QApplication::setActiveWindow(&form);
        QCoreApplication::processEvents();
    };
    auto popUpTakesTheFocusAndCloses = [] {
        QWidget popup(nullptr, Qt::Popup);
        auto* list = new QLineEdit(&popup);
        list->setFocus();
        popup.show();
        QCoreApplication::processEvents();
        popup.hide();
        QCoreApplication::processEvents();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::ScriptedDialogs dialogs;
        dialogs.answer(c.answer);
        Opened o = c.open();
        o.form->show();
        QApplication::setActiveWindow(o.form.get());
        o.field->setFocus();
        QCoreApplication::processEvents();
        ASSERT_TRUE(hasFocus(o.field));

        boxTakesTheFocusAndGivesItBack(*o.form);
        EXPECT_TRUE(hasFocus(o.field));
        popUpTakesTheFocusAndCloses();
        EXPECT_TRUE(hasFocus(o.field));
        EXPECT_EQ(dialogs.texts(), QStringList());

        o.next->setFocus();
        QCoreApplication::processEvents();
        EXPECT_EQ(dialogs.texts(), QStringList({c.box}));
        EXPECT_EQ(hasFocus(o.field), c.cursorBack);
        boxTakesTheFocusAndGivesItBack(*o.form);
        EXPECT_EQ(dialogs.texts(), QStringList({c.box})) << "no second box";
        o.form->SetModalResult(c.closedWith);
        o.form->Close();
        EXPECT_EQ(dialogs.texts().mid(1), c.onClosing.isEmpty() ? QStringList() : QStringList({c.onClosing}));
    }
}

// ---------------------------------------------------------------------------------------------
// On the database
// ---------------------------------------------------------------------------------------------

namespace {

// The sign-on station's end of the link, as the race state actions use it.
struct LinkSpy final : RaceLinkPort {
    void StopPolling() override {}
    void StartPolling() override {}
    bool Polling() override { return true; }
    void AddToSoMsgQueue(int) override {}
    void ProcessSoMsgQueue() override {}
    bool SetTxMsgRec(int id) override
    {
        sent << id;
        return true;
    }
    bool SetTxMsgRec(int id, const QString& text) override
    {
        sent << id;
        texts << text;
        clocks << (raceClock ? raceClock() : QString());
        return true;
    }
    int SignOnStationState() override { return stationState; }
    QString LastTxMsgInfo() override { return texts.value(texts.size() - 1); }
    // The race clock each message went out with (the race time a link composes into it).
    QStringList ClocksOf(int id) const
    {
        QStringList out;
        for (int i = 0; i < sent.size(); ++i)
            if (sent[i] == id)
                out << clocks.value(i);
        return out;
    }
    void clear()
    {
        sent.clear();
        texts.clear();
        clocks.clear();
    }
    QList<int> sent;
    QStringList texts;
    QStringList clocks;
    std::function<QString()> raceClock;
    int stationState = 1;   // on line
};
struct BoxSpy final : RaceBoxPort {
    bool SendLBXLampCmd(const QString&, bool) override { return true; }
    bool Lbx_ALLOFF() override { return true; }
    bool ShortenCourseToggle(int) override { return true; }
};

class ResultsFinishTest : public ResultsFixture {
protected:
    void SetUp() override
    {
        ResultsFixture::SetUp();
        if (IsSkipped())
            return;
        // The event, the race (finished, as Finish Race leaves it) and its two series.
        db->exec("INSERT INTO tblevents (evtName) VALUES ('Test Event')");
        db->exec("INSERT INTO tblraces (racEvent, racDate, racNumber, racStatus) VALUES (1, CURDATE(), 1, 'started')");
        db->exec("INSERT INTO tblseries (serEvent, serName, serStartPosition, serHandicap) VALUES (1, 'A', 1, 0), (1, 'B', 2, 0)");
        race().iRacID = db->value("SELECT racID FROM tblraces").toInt();
        dm1->RaceRecords.RaceRecs[1].iRacID = race().iRacID;
        raceBox.Plug(&box);
        raceLink.Plug(&link);
    }
    void TearDown() override
    {
        if (dm1)
            dm1->RaceClock.StopRaceTimer();
        win.reset();
        ResultsFixture::TearDown();
    }
    int count(const QString& sql) { return db->value(sql).toInt(); }

    LinkSpy link;
    BoxSpy box;
};

} // namespace

TEST_F(ResultsFinishTest, ManualRaceStartedFromTypedStartTimes)
{
    setRace(false, rsScoring);
    race().iRacID = dm1->RaceRecords.RaceRecs[1].iRacID = db->value("SELECT racID FROM tblraces").toInt();
    race().aFlight_StartToD[1] = race().aFlight_StartToD[2] = QTime(0, 0);
    dm1->RaceRecords.RaceRecs[1] = race();
    addEntry("101", "Ann", "A", 1);
    addEntry("102", "Bob", "B", 2, "1");
    // Bob finished 20 minutes after his start, by elapsed time, before the starts were known.
    db->exec("UPDATE tblracescoresheet SET rcsElapsed = 1200 WHERE rcsHelmName = 'Bob'");
    clockOfDay.set(QDateTime(today, QTime(14, 20, 30)));
    open();
    const int flight3 = dm1->RaceClock.FlightElapsed[3].fSecs;
    for (int n = 1; n <= 3; ++n)
        dm1->RaceModel.BtnFlight[std::size_t(n)].Tag = 0;   // race control has not taken part

    // A wrong time keeps the form open; then 14:00:00 and 14:05:00.
    int tries = 0;
    dialogs.onForm([&](QWidget& w) {
        auto& f = dynamic_cast<TSetFlightStartTimesFrm&>(w);
        EXPECT_FALSE(Child<platform::TMaskEdit>(f, "mEditF3").isVisibleTo(&f));   // flight 3 has no series
        Child<platform::TMaskEdit>(f, "mEditF1").SetText("14:00:00");
        Child<platform::TMaskEdit>(f, "mEditF2").SetText("14:30:00");      // later than now
        tries += f.ValidateFlightTimes() ? 0 : 1;
        Child<platform::TMaskEdit>(f, "mEditF2").SetText("14:05:00");
        return f.ValidateFlightTimes() ? platform::mrOk : platform::mrCancel;
    });
    confirm(true);   // "Start Race Timer?"
    win->actnSetFleetStartTimesExecute();
    EXPECT_EQ(tries, 1);
    EXPECT_TRUE(dialogs.texts().join("|").contains("Flight 2 time Invalid"));
    EXPECT_EQ(confirmTexts, QStringList({"Start Race Timer?"}));

    // The flight clocks, the race clock and the race record.
    EXPECT_EQ(dm1->RaceClock.FlightElapsed[1].fSecs, 1231);
    EXPECT_EQ(dm1->RaceClock.FlightElapsed[2].fSecs, 931);
    EXPECT_EQ(dm1->RaceClock.FlightElapsed[3].fSecs, flight3);   // no start: no clock
    // Race control's buttons of the started flights carry their flights.
    EXPECT_EQ(dm1->RaceModel.BtnFlight[1].Tag, 1);
    EXPECT_EQ(dm1->RaceModel.BtnFlight[2].Tag, 2);
    EXPECT_EQ(dm1->RaceModel.BtnFlight[3].Tag, 0);
    EXPECT_EQ(dm1->RaceModel.CountDownSecs, 1230);
    EXPECT_EQ(dm1->RaceModel.StartSecs, 40);
    // Race control's race time counts up from the seconds since the first start, second by
    // second: its LED, the race time and what the sign-on station is sent ("RaceTime:").
    EXPECT_TRUE(dm1->RaceModel.LedLblRaceTime.CountingUp);
    EXPECT_EQ(dm1->RaceModel.LedLblRaceTime.TimeSecs, 1230);
    EXPECT_EQ(dm1->RaceClockText(), "00:20:30");
    racing->Engine.RaceSecond();
    EXPECT_EQ(dm1->RaceModel.CountDownSecs, 1231);
    EXPECT_EQ(dm1->RaceModel.LedLblRaceTime.Text(), "020:31");
    EXPECT_EQ(dm1->RaceClockText(), "00:20:31");
    EXPECT_EQ(dm1->RaceModel.CurActnMins, NoFurtherSignal);
    EXPECT_TRUE(dm1->RaceModel.FlightHasStarted);
    EXPECT_TRUE(dm1->RaceClock.RaceTimer.Enabled());
    EXPECT_TRUE(race().IsAuto());
    EXPECT_TRUE(race().HasActualStarts());
    EXPECT_EQ(dm1->RaceRecords.RaceRecs[1].sRacNote, race().sRacNote);
    EXPECT_EQ(ui().Label("lblRaceType").text(), "AUTO");
    EXPECT_TRUE(racing->Sounds.WantFinishSounds());

    // The starts are in the database (recorded by date, event, race number and flight).
    EXPECT_EQ(db->query("SELECT fstFlight, fstStartTime, fstRecorded FROM tblflightstarts WHERE fstFlight IN (1, 2)"
                        " ORDER BY fstFlight"),
              (testsupport::TestDatabase::Rows{{"1", "14:00:00", "1"}, {"2", "14:05:00", "1"}}));
    EXPECT_EQ(db->value("SELECT racNotes FROM tblraces"), race().sRacNote);
    // Bob's finish got its time of day from his flight's start.
    EXPECT_EQ(dbValue("Bob", "rcsFinishTime"), "14:25:00");
}

// Every typed field of the results window's dialogs has keys on the form: the number pad for a
// time, the letter keys for names; a tap on a key types into the field with the cursor. Each form
// fits a 1024x768 screen with its keys, and its buttons are a finger high.
TEST_F(ResultsFinishTest, DialogFieldsAreTypedOnTheFormsKeys)
{
    using Kind = platform::TFormKeys::Kind;
    TAddNewBoat boat(win->Session());
    TSetFlightStartTimesFrm starts(race(), dm1->RaceClock);
    TDM4 dm4(dm1->DBConnections);
    TCategoryData cats(dm4, race());
    struct Field {
        platform::TForm* form;
        QWidget* field;
        Kind kind;
    };
    const Field fields[] = {
        {&boat, &Child<QComboBox>(boat, "boatClass"), Kind::Letters},     {&boat, &Child<QLineEdit>(boat, "edrcsSailNumber"), Kind::Letters},
        {&boat, &Child<QComboBox>(boat, "cbHelmNames"), Kind::Letters},   {&boat, &Child<QComboBox>(boat, "cbClub"), Kind::Letters},
        {&boat, &Child<QLineEdit>(boat, "edrcsCrewName"), Kind::Letters}, {&starts, &Child<platform::TMaskEdit>(starts, "mEditF1"), Kind::Digits},
        {&starts, &Child<platform::TMaskEdit>(starts, "mEditF2"), Kind::Digits},  {&cats, &Child<QLineEdit>(cats, "edHelmName"), Kind::Letters},
    };
    for (platform::TForm* form : {static_cast<platform::TForm*>(&boat), static_cast<platform::TForm*>(&starts),
                                  static_cast<platform::TForm*>(&cats)}) {
        SCOPED_TRACE(form->windowTitle().toStdString());
        form->show();
        form->DoActivate();
        QApplication::setActiveWindow(form);
        QCoreApplication::processEvents();
        EXPECT_LE(form->width(), 1024);
        EXPECT_LE(form->height(), 768 - 30);   // a title bar above it
        ASSERT_NE(form->findChild<platform::TFormKeys*>(), nullptr);
        testsupport::KeepPicture(*form, "results-keys-" + form->windowTitle().simplified().replace(' ', '-'));
        for (platform::TButton* b : form->findChildren<platform::TButton*>())
            if (b->isVisible() && !qobject_cast<platform::TTouchKeyboard*>(b->parentWidget()))
                EXPECT_GE(b->height(), 44) << b->text().toStdString();
        for (const Field& f : fields) {
            if (f.form != form)
                continue;
            SCOPED_TRACE(f.field->objectName().toStdString() + " " + std::to_string(f.field->y()));
            f.field->setFocus();
            QCoreApplication::processEvents();
            platform::TFormKeys& keys = *form->findChild<platform::TFormKeys*>();
            EXPECT_EQ(keys.Showing(), f.kind);
            QLineEdit* edit = platform::TTouchKeyboard::TypedEdit(f.field);
            ASSERT_NE(edit, nullptr);
            EXPECT_EQ(keys.Keys()->Target(), edit);
            if (f.kind == Kind::Digits)
                keys.Keys()->PressKey(platform::TFormKeys::PadHome);   // a time is typed over from its start
            for (int i = 0; i < keys.Keys()->KeyCount(); ++i)
                if (keys.Keys()->KeyAt(i).caption == "7")
                    keys.Keys()->PressKey(i);
            EXPECT_TRUE(edit->text().contains('7')) << edit->text().toStdString();
            if (f.kind == Kind::Digits)
                edit->setText("00:00:00");   // a 7 typed over the hour is no time: not left behind
        }
        form->hide();
    }
}

// Whichever order the officer closes sign-on and starts the clock in, and at whatever hour the
// starts were typed, the clock runs from the first start and, once sign-on is closed, the sign-on
// station is told the time since it. A race timed with its sign-on open is not offered START, and
// the results window opened again still closes its sign-on.
TEST_F(ResultsFinishTest, AManualRaceTimedInEitherOrderAtAnyHourIsToldItsRaceTime)
{
    struct Case {
        const char* name;
        bool closedFirst;
        QTime start;   // flight 1's start, typed
        QTime now;     // when the clock is started
    };
    const Case cases[] = {
        {"sign-on closed, then timed", true, QTime(14, 0), QTime(14, 20, 30)},
        {"timed, then sign-on closed", false, QTime(14, 0), QTime(14, 20, 30)},
        {"typed at one in the morning, sign-on closed first", true, QTime(1, 0), QTime(1, 20, 30)},
        {"typed after midnight, timed with sign-on open", false, QTime(0, 30), QTime(0, 50, 30)},
    };
    link.raceClock = [this] { return dm1->RaceClockText(); };
    addEntry("101", "Ann", "A", 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dm1->RaceClock.StopRaceTimer();
        setRace(false, c.closedFirst ? rsScoring : rsReady);
        race().iRacID = dm1->RaceRecords.RaceRecs[1].iRacID = db->value("SELECT racID FROM tblraces").toInt();
        race().aFlight_StartToD[1] = race().aFlight_StartToD[2] = QTime(0, 0);
        dm1->RaceRecords.RaceRecs[1] = race();
        clockOfDay.set(QDateTime(today, c.now));
        // The station shows sign-on open while it is open here.
        link.stationState = c.closedFirst ? 1 : miSignOnOpen + 1;
        open();
        link.clear();
        dialogs.onForm([&](QWidget& w) {
            auto& f = dynamic_cast<TSetFlightStartTimesFrm&>(w);
            Child<platform::TMaskEdit>(f, "mEditF1").SetText(c.start.toString("hh:mm:ss"));
            Child<platform::TMaskEdit>(f, "mEditF2").SetText("00:00:00");
            return f.ValidateFlightTimes() ? platform::mrOk : platform::mrCancel;
        });
        confirm(true);   // "Start Race Timer?"
        win->actnSetFleetStartTimesExecute();
        EXPECT_TRUE(dm1->RaceClock.RaceTimer.Enabled());
        EXPECT_EQ(dm1->RaceClockText(), "00:20:30");
        if (!c.closedFirst) {
            EXPECT_TRUE(link.ClocksOf(61).isEmpty()) << "sign-on closed before the officer closed it";
            // Race control offers no START for the race under way; the window opened again closes
            // its sign-on, without a word about an automatic start still to come.
            racing->Engine.ShowStartBtnStatus();
            EXPECT_FALSE(dm1->RaceModel.ASTBtnStart.Enabled);
            const int boxes = dialogs.texts().size();
            open();
            EXPECT_EQ(dialogs.texts().mid(boxes), QStringList());
            EXPECT_FALSE(ui().Button("btnCloseSignIn").isHidden());
            EXPECT_EQ(ui().Button("btnCloseSignIn").StatusCaption(), "SignOn Open");
            win->ASTBtnCloseSignOnClick();
        }
        EXPECT_EQ(link.ClocksOf(61).value(0), "00:20:30") << link.ClocksOf(61).join(", ").toStdString();
        dm1->RaceClock.StopRaceTimer();
    }
}

// A manual handicap race opened before its clock runs takes finishes as times of day once flight
// 1's start is typed, whatever the hour; without a start they are elapsed times.
TEST_F(ResultsFinishTest, AManualHandicapRaceTakesTimesOfDayOnceItsFirstStartIsTyped)
{
    const struct {
        QTime start;
        bool elapsed;
    } cases[] = {{QTime(0, 0), true}, {QTime(6, 30), false}, {QTime(1, 0), false}, {QTime(14, 0), false}};
    addEntry("101", "Ann", "A", 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start.toString().toStdString());
        setRace(false, rsReady);
        race().sHCapSeries = dm1->RaceRecords.RaceRecs[1].sHCapSeries = "A";
        race().aFlight_StartToD[1] = dm1->RaceRecords.RaceRecs[1].aFlight_StartToD[1] = c.start;
        open();
        EXPECT_EQ(win->FinishDisplayIsElapsed(), c.elapsed);
    }
}

TEST_F(ResultsFinishTest, CloseSignOnOfAManualRaceTellsTheSignOnStationTwiceAndOnlyOnce)
{
    setRace(false, rsReady);
    addEntry("101", "Ann");
    open();
    EXPECT_TRUE(ui().Button("btnCloseSignIn").isVisible() || !win->isVisible());
    EXPECT_EQ(ui().Button("btnCloseSignIn").StatusCaption(), "SignOn Open");
    win->ASTBtnCloseSignOnClick();
    EXPECT_EQ(link.sent, QList<int>({61, 61}));
    EXPECT_EQ(ui().Button("btnCloseSignIn").StatusCaption(), "(race in progress)");
    EXPECT_EQ(db->value("SELECT racStatus FROM tblraces"), "started");
    win->ASTBtnCloseSignOnClick();
    EXPECT_EQ(link.sent.size(), 2);
    EXPECT_TRUE(dialogs.texts().join("|").contains("KTL thinks Manual race is now"));
}

TEST_F(ResultsFinishTest, AHelmsNameShowsAsItStandsInTheBoxesThatNameTheBoat)
{
    const QString helm = "<b>BIG</b> & Co";
    race().sHCapSeries = dm1->RaceRecords.RaceRecs[1].sHCapSeries = "A";
    addEntry("101", helm, "A", 1, "1");
    open();
    win->SetFinishDisplayElapsed();
    // "These boats have missing information!" (no finish time), then Undo Finish's question.
    confirm(true);
    win->btnFinish_RaceClick();
    win->SelectRow(rowOf(helm));
    win->Session().Rows().UpdateRow(rowOf(helm), [](TResultRow& r) { r.locked = true; });
    setRace(false, rsInProgress);
    confirm(false);
    win->Session().UndoLastFinish(rowOf(helm));
    ASSERT_EQ(confirmTexts.size(), 2) << confirmTexts.join("|").toStdString();
    for (const QString& text : confirmTexts) {
        QTextDocument doc;
        doc.setHtml(platform::HtmlToQt(text));
        EXPECT_TRUE(doc.toPlainText().contains(helm)) << doc.toPlainText().toStdString();
    }
}

TEST_F(ResultsFinishTest, FinishRaceListsMissingResultsThenFinishesTheRace)
{
    race().sHCapSeries = dm1->RaceRecords.RaceRecs[1].sHCapSeries = "A";
    addEntry("101", "Ann", "A", 1, "1");
    addEntry("102", "Bob", "A", 1, "3");
    addEntry("103", "Cat", "A", 1, "DNF");
    db->exec("UPDATE tblracescoresheet SET rcsElapsed = 1500, rcsFinishTime = '14:25:00' WHERE rcsHelmName = 'Ann'");
    open();
    win->SetFinishDisplayElapsed();
    confirm(true);   // the list, in the OK form
    win->btnFinish_RaceClick();
    EXPECT_EQ(win->MyModalResult(), 0);
    const QString text = confirmTexts.join("|");
    EXPECT_TRUE(text.contains("These boats have missing information!")) << text.toStdString();
    // Each boat on a line of its own.
    EXPECT_TRUE(text.contains("<BR>- Solo 102, Bob:  Elapsed FinishTime is blank<BR>")) << text.toStdString();
    EXPECT_FALSE(text.contains('\r'));
    EXPECT_FALSE(text.contains("Cat"));
    EXPECT_FALSE(text.contains("Ann"));
    EXPECT_EQ(win->SelectedRow(), rowOf("Bob"));
    EXPECT_TRUE(link.sent.isEmpty());

    // Bob's time given, the officer agrees: finished, the sign-on station told, the race stopped.
    db->exec("UPDATE tblracescoresheet SET rcsElapsed = 1600, rcsFinishTime = '14:26:40' WHERE rcsHelmName = 'Bob'");
    dialogs.clear();
    confirmTexts.clear();
    confirm(true);
    win->btnFinish_RaceClick();
    EXPECT_EQ(confirmTexts, QStringList({"Finish this race?"}));
    EXPECT_EQ(win->MyModalResult(), rwFinished);
    EXPECT_EQ(race().GetRaceStatus(), rsFinished);
    EXPECT_EQ(dm1->RaceRecords.RaceRecs[1].GetRaceStatus(), rsFinished);
    EXPECT_EQ(link.sent, QList<int>({81}));
    EXPECT_EQ(link.texts.value(0), "Test Event Race 1 has Finished");
    EXPECT_EQ(db->value("SELECT racStatus FROM tblraces"), "finished");
}

TEST_F(ResultsFinishTest, AFinishedRaceListsMissingResultsOnOpeningAndStaysOpenUntilTheyAreGiven)
{
    // A position cleared after the race was finished.
    addEntry("101", "Ann", "A", 1, "1");
    addEntry("102", "Bob", "A", 1, QString());
    addEntry("103", "Cat", "A", 1, "DNF");
    db->exec("UPDATE tblraces SET racStatus = 'finished'");
    setRace(true, rsFinished);
    race().iRacID = dm1->RaceRecords.RaceRecs[1].iRacID = db->value("SELECT racID FROM tblraces").toInt();
    const QString bobLine = "<BR>- Solo 102, Bob:  Position is zero<BR>";
    bool closedAtFirst = true;
    confirm(true);   // the list on opening
    dialogs.onForm([&](QWidget&) {
        EXPECT_EQ(win->SelectedRow(), rowOf("Bob"));
        EXPECT_TRUE(ui().Button("btnFinishRace").isEnabled());
        // Score && Publish publishes nothing unchecked.
        confirm(true);
        win->btnScoreRacesClick();
        EXPECT_EQ(db->value("SELECT racStatus FROM tblraces"), "finished");
        EXPECT_EQ(count("SELECT COUNT(*) FROM tblresults"), 0);
        // Closing is refused, with the list again.
        confirm(true);
        ui().Button("btnCloseWindow").Click();
        closedAtFirst = win->ModalResult() != platform::mrNone;
        EXPECT_TRUE(ui().Button("btnFinishRace").isEnabled());
        // Bob's place given: the window closes.
        EXPECT_TRUE(win->ACGResultsEditCell(cPosition, rowOf("Bob"), "2"));
        ui().Button("btnCloseWindow").Click();
        return win->ModalResult();
    });
    EXPECT_EQ(win->ShowModal(), rwDone);
    EXPECT_FALSE(closedAtFirst);
    ASSERT_EQ(confirmTexts.size(), 3) << confirmTexts.join("|").toStdString();
    for (const QString& text : confirmTexts) {
        EXPECT_TRUE(text.startsWith("<U><I>These boats have missing information!</I></U><BR><BR>")) << text.toStdString();
        EXPECT_TRUE(text.contains(bobLine)) << text.toStdString();
        EXPECT_FALSE(text.contains("Cat"));
    }
    EXPECT_EQ(dbValue("Bob", "rcsPosition"), "2");
}

TEST_F(ResultsFinishTest, ScoreReopenAndScoreAgainKeepOneSetOfRowsAndAClashRollsBack)
{
    for (int i = 1; i <= 3; ++i)
        addEntry(QString::number(100 + i), "Helm " + QString::number(i), "A", 1, QString::number(i));
    db->exec("UPDATE tblraces SET racStatus = 'finished'");
    setRace(true, rsFinished);
    race().iRacID = dm1->RaceRecords.RaceRecs[1].iRacID = db->value("SELECT racID FROM tblraces").toInt();
    open();

    // Score && Publish of a race that is not finished, and while another race is active.
    setRace(true, rsInProgress);
    win->btnScoreRacesClick();
    EXPECT_EQ(dialogs.texts().value(0), "Race must be \"Finished/Abandoned\" to score it");
    setRace(true, rsFinished);
    race().iRacID = dm1->RaceRecords.RaceRecs[1].iRacID = db->value("SELECT racID FROM tblraces").toInt();
    activeRaces = 1;
    win->btnScoreRacesClick();
    EXPECT_EQ(dialogs.texts().value(1), "Cannot score because a race is currently \"active\"");
    activeRaces = 0;

    // A clash on the server: nothing changes, and the officer is told.
    db->exec("CREATE TRIGGER trg_clash BEFORE INSERT ON tblresults FOR EACH ROW "
             "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'clash'");
    dialogs.clear();
    win->btnScoreRacesClick();
    EXPECT_EQ(db->value("SELECT racStatus FROM tblraces"), "finished");
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblracescoresheet"), 3);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblracescoresheetarchive"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblresults"), 0);
    EXPECT_TRUE(dialogs.texts().join("|").contains("Scoring FAILED on the server")) << dialogs.texts().join("|").toStdString();
    db->exec("DROP TRIGGER trg_clash");

    // Scored: the rows move to the archive.
    win->btnScoreRacesClick();
    EXPECT_EQ(db->value("SELECT racStatus FROM tblraces"), "scored");
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblracescoresheet"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblracescoresheetarchive"), 3);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblresults"), 3);

    // Re-opened: the rows are back in the grid, the results gone, the race finished again.
    win->btnScoreRacesClick();
    EXPECT_EQ(db->value("SELECT racStatus FROM tblraces"), "finished");
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblracescoresheet"), 3);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblresults"), 0);
    ASSERT_EQ(win->Model()->RowCount(), 3);

    // Corrected and scored again: one set of archive rows, one set of results.
    const int r = rowOf("Helm 3");
    ASSERT_TRUE(win->ACGResultsEditCell(cPosition, r, "DNF"));
    win->btnScoreRacesClick();
    EXPECT_EQ(db->value("SELECT racStatus FROM tblraces"), "scored");
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblracescoresheetarchive"), 3);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblresults"), 3);
    EXPECT_EQ(db->value("SELECT rcsPosition FROM tblracescoresheetarchive WHERE rcsHelmName = 'Helm 3'"), "DNF");

    // A re-open that clashes with a row still in the score sheet: rolled back as a whole.
    addEntry("103", "Helm 3", "A", 1, "3");
    dialogs.clear();
    EXPECT_FALSE(dm4->ResetRaceToFinished(race()));
    EXPECT_EQ(db->value("SELECT racStatus FROM tblraces"), "scored");
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblresults"), 3);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblracescoresheet"), 1);
    EXPECT_TRUE(dialogs.texts().join("|").contains("could not be re-opened")) << dialogs.texts().join("|").toStdString();
}

TEST_F(ResultsFinishTest, ScoringAsksWhenBoatsOfATimedFlightSailedDifferentLaps)
{
    // Flight 1 sails the handicap series A: Bob finished a lap more than Ann and Cat.
    race().sHCapSeries = dm1->RaceRecords.RaceRecs[1].sHCapSeries = "A";
    addEntry("101", "Ann", "A", 1, "1");
    addEntry("102", "Bob", "A", 1, "2");
    addEntry("103", "Cat", "A", 1, "3");
    addEntry("201", "Dan", "B", 2, "1");
    // Every boat's result complete, so that only the lap counts stand between the race and its scoring.
    db->exec("UPDATE tblracescoresheet SET rcsElapsed = 1500 + rcsPosition * 100, "
             "rcsFinishTime = SEC_TO_TIME(14 * 3600 + 1500 + rcsPosition * 100), "
             "rcsLaps = IF(rcsHelmName IN ('Bob', 'Dan'), 1, 0)");
    db->exec("UPDATE tblraces SET racStatus = 'finished'");
    setRace(true, rsFinished);
    race().sHCapSeries = dm1->RaceRecords.RaceRecs[1].sHCapSeries = "A";
    race().iRacID = dm1->RaceRecords.RaceRecs[1].iRacID = db->value("SELECT racID FROM tblraces").toInt();
    open();
    // The question names the flight and its lap counts (only flight 1 is timed).
    const auto asked = [this] {
        return confirmTexts.size() == 1 && confirmTexts[0].startsWith("Boats sailed different numbers of laps")
               && confirmTexts[0].contains("Flight 1: 1, 2 laps") && !confirmTexts[0].contains("Flight 2")
               && confirmTexts[0].endsWith("Score the race anyway?");
    };

    // No: nothing is scored.
    confirm(false);
    win->btnScoreRacesClick();
    EXPECT_TRUE(asked()) << confirmTexts.join("|").toStdString();
    EXPECT_EQ(db->value("SELECT racStatus FROM tblraces"), "finished");
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblresults"), 0);

    // Yes: scored.
    confirmTexts.clear();
    confirm(true);
    win->btnScoreRacesClick();
    EXPECT_TRUE(asked()) << confirmTexts.join("|").toStdString();
    EXPECT_EQ(db->value("SELECT racStatus FROM tblraces"), "scored");
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblresults"), 4);

    // Re-opened as an average-lap race: scored on a lap's time without the question.
    win->btnScoreRacesClick();
    ASSERT_EQ(db->value("SELECT racStatus FROM tblraces"), "finished");
    race().sRacAverageLapHandicap = 1;
    win->btnScoreRacesClick();
    EXPECT_EQ(confirmTexts.size(), 1);
    EXPECT_EQ(db->value("SELECT racStatus FROM tblraces"), "scored");
}

TEST_F(ResultsFinishTest, AddingABoatAlreadyThereAndANewOne)
{
    db->exec("INSERT INTO tblclasses (clsName, clsPYR) VALUES ('Solo', 1140)");   // the club's class, with its yardstick
    addEntry("101", "Ann Smith");
    open();
    auto fill = [this](const QString& helm, const QString& sail) {
        dialogs.onForm([helm, sail](QWidget& w) {
            auto& d = dynamic_cast<TAddNewBoat&>(w);
            Child<QComboBox>(d, "boatClass").setEditText("Solo");
            Child<QComboBox>(d, "cbSeries").addItem("A");
            Child<QComboBox>(d, "cbStartPos").addItem("1");
            d.SeriesChosen(0);
            Child<QComboBox>(d, "cbHelmNames").setEditText(helm);
            Child<QLineEdit>(d, "edrcsSailNumber").setText(sail);
            Child<QComboBox>(d, "cbClub").setEditText("Tarnwick S.C");
            return d.CheckEntries().isEmpty() ? platform::mrOk : platform::mrCancel;
        });
    };
    // Already in the grid.
    fill("ann smith", "999");
    win->btnAddNewBoatClick();
    EXPECT_TRUE(dialogs.texts().contains("This Helm is already in the race - so NOT added")) << dialogs.texts().join("|").toStdString();
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblracescoresheet"), 1);

    // Signed on at the sign-on station meanwhile (not yet in the grid): refused by the key.
    addEntry("202", "Bob Jones");
    dialogs.clear();
    fill("Bob Jones", "202");
    win->btnAddNewBoatClick();
    EXPECT_TRUE(dialogs.texts().contains("Cannot add new record, because it already exists!")) << dialogs.texts().join("|").toStdString();
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblracescoresheet"), 2);

    // A new boat: its row as the sign-on station would have written it.
    dialogs.clear();
    fill("Cat Brown", "303");
    win->btnAddNewBoatClick();
    EXPECT_EQ(db->query("SELECT rcsSeries, rcsStartPosition, rcsClass, rcsSailNumber, rcsSignedOn, rcsStarted, rcsRetired,"
                        " rcsLaps, IFNULL(rcsPosition, 'NULL'), rcsClub FROM tblracescoresheet WHERE rcsHelmName = 'Cat Brown'"),
              (testsupport::TestDatabase::Rows{{"A", "1", "Solo", "303", "1", "1", "0", "0", "NULL", "Tarnwick S.C"}}));
    EXPECT_GE(rowOf("Cat Brown"), 0);
    EXPECT_TRUE(win->Session().PROUpdatedDB());
}

TEST_F(ResultsFinishTest, DeletingBoatsAndEveryHelmReportsWhatCouldNotBeDeleted)
{
    for (int i = 1; i <= 5; ++i)
        addEntry(QString::number(100 + i), "Helm " + QString::number(i));
    open();
    // Delete Boat of the selected row.
    win->SelectRow(rowOf("Helm 1"));
    confirm(true);
    win->btnEditOrDeleteClick();
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblracescoresheet WHERE rcsHelmName = 'Helm 1'"), 0);
    ASSERT_EQ(win->Model()->RowCount(), 4);

    // A row whose sail number was changed meanwhile is not deleted.
    db->exec("UPDATE tblracescoresheet SET rcsSailNumber = '999' WHERE rcsHelmName = 'Helm 2'");
    EXPECT_FALSE(win->Session().DeleteHelm(rowOf("Helm 2")));
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblracescoresheet WHERE rcsHelmName = 'Helm 2'"), 1);
    win->actnLoadScoreSheetExecute();

    // Every helm of an abandoned race; the row of Helm 3 is already gone.
    db->exec("DELETE FROM tblracescoresheet WHERE rcsHelmName = 'Helm 3'");
    dialogs.clear();
    EXPECT_FALSE(win->Session().DeleteALLHelms());
    EXPECT_EQ(db->query("SELECT rcsHelmName FROM tblracescoresheet ORDER BY rcsHelmName"),
              (testsupport::TestDatabase::Rows{{"Helm 2"}}));
    EXPECT_EQ(dialogs.texts().value(0), "*** ERROR DELETING *** ALL helms for Event Test Event, Race 1 problem at row 2");

    dialogs.clear();
    EXPECT_TRUE(win->Session().DeleteALLHelms());
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblracescoresheet"), 0);
    EXPECT_EQ(dialogs.texts().value(0), "*** *** ALL helms for Event Test Event, Race 1have been DELETED!");
}

TEST_F(ResultsFinishTest, CategoriesInOrderAsGridColumnsAndTheirValuesStored)
{
    // Orders 1, 2 and 0; the items are inserted mixed, as an admin adds them over time.
    db->exec("INSERT INTO tblcategories (ecnEvent, ecnName, ecnOrder) VALUES (1, 'Age', 1), (1, 'Gender', 2), (1, 'Unused', 0)");
    db->exec("INSERT INTO tblcategoryitems (eciCategory, eciValue) VALUES (2, 'F'), (1, 'Junior'), (3, 'x'), (2, 'M'),"
             " (1, 'Senior')");
    addEntry("101", "Ann");
    addEntry("102", "Bob");
    open();
    win->resize(1228, 697);
    win->show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(dm4->EventHasCats());
    EXPECT_EQ(dm4->NumCats(), 2);
    EXPECT_EQ(dm4->catRecords[0].ecnName, "Age");
    EXPECT_EQ(dm4->catRecords[0].catColumn, 3);
    EXPECT_EQ(dm4->catRecords[0].eciValues, QStringList({"", "Junior", "Senior"}));
    EXPECT_EQ(dm4->catRecords[1].ecnName, "Gender");
    EXPECT_EQ(dm4->catRecords[1].catColumn, 4);
    EXPECT_EQ(dm4->catRecords[1].eciValues, QStringList({"", "F", "M"}));
    // Grid columns 3 and 4 show them; the helm column gives up their room.
    EXPECT_TRUE(ui().Grid().isColumnHidden(cCat4));
    EXPECT_TRUE(ui().Grid().isColumnHidden(cCat3));
    EXPECT_FALSE(ui().Grid().isColumnHidden(cCat2));
    EXPECT_FALSE(ui().Grid().isColumnHidden(cCat1));
    EXPECT_EQ(win->Model()->headerData(cCat2, Qt::Horizontal, Qt::DisplayRole).toString(), "Age");
    const int helmBesideCategories = ui().Grid().columnWidth(cHelmName);
    EXPECT_TRUE(ui().CheckBox("cbShowCategories").isChecked());
    // Only the columns not in use stay fixed with the class column: the categories can be edited.
    EXPECT_EQ(ui().Grid().Fixed->Left(), 3);
    EXPECT_FALSE(ui().Grid().Fixed->IsFixed(cCat2));
    win->HideCatColumns();
    EXPECT_EQ(ui().Grid().Fixed->Left(), 5);
    EXPECT_LT(helmBesideCategories, ui().Grid().columnWidth(cHelmName));
    EXPECT_GE(helmBesideCategories, 120);   // still room for a name
    win->ShowCatColumns();
    EXPECT_EQ(ui().Grid().Fixed->Left(), 3);
    // Every helm got an entry.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblentries"), 2);

    // Insert, change, delete; a value outside the list is refused.
    const auto stored = [this] {
        return db->query("SELECT i.eciValue FROM tblentrycategories y JOIN tblentries n ON n.entID = y.ecyEntry"
                         " JOIN tblcategoryitems i ON i.eciID = y.ecyItem WHERE n.entHelmName = 'Ann'");
    };
    ASSERT_TRUE(win->ACGResultsEditCell(cCat2, rowOf("Ann"), "Junior"));
    EXPECT_EQ(stored(), (testsupport::TestDatabase::Rows{{"Junior"}}));
    ASSERT_TRUE(win->ACGResultsEditCell(cCat2, rowOf("Ann"), "Senior"));
    EXPECT_EQ(stored(), (testsupport::TestDatabase::Rows{{"Senior"}}));
    EXPECT_FALSE(win->ACGResultsEditCell(cCat2, rowOf("Ann"), "Veteran"));
    ASSERT_TRUE(win->ACGResultsEditCell(cCat2, rowOf("Ann"), ""));
    EXPECT_TRUE(stored().empty());

    // A reload shows the helms' values.
    ASSERT_TRUE(win->ACGResultsEditCell(cCat1, rowOf("Bob"), "M"));
    win->actnLoadScoreSheetExecute();
    EXPECT_EQ(cell(cCat1, "Bob"), "M");
    EXPECT_EQ(cell(cCat2, "Bob"), "");

    // The category admin window's search looks through the grid's last category column.
    TCategoryData admin(*dm4, race());
    admin.SearchRows(win->Session().Rows());
    Child<QLineEdit>(admin, "edHelmName").setText("m");
    admin.SearchClick();
    EXPECT_EQ(Child<QLabel>(admin, "LblResult").text(), "FOUND in Row:" + QString::number(rowOf("Bob") + 1) + " Col:4");
    Child<QLineEdit>(admin, "edHelmName").setText("F");
    admin.SearchClick();
    EXPECT_EQ(Child<QLabel>(admin, "LblResult").text(), "-1, NOT found");

    // An event without categories: the columns are hidden again.
    dm4->LoadEventCats("No Such Event");
    EXPECT_FALSE(dm4->EventHasCats());
    EXPECT_EQ(dm4->CatsEventName(), "");
}

TEST_F(ResultsFinishTest, ThePrintedLapsAreTheLapsScoringPublishes)
{
    addEntry("101", "Ann", "A", 1, "1");
    addEntry("102", "Bob", "A", 1, "2");
    addEntry("103", "Cat", "A", 1, "DNF");
    // Lap presses: Ann 2, Bob none, Cat 1 before retiring.
    db->exec("UPDATE tblracescoresheet SET rcsLaps = 2, rcsElapsed = 1500 WHERE rcsHelmName = 'Ann';"
             "UPDATE tblracescoresheet SET rcsElapsed = 1600 WHERE rcsHelmName = 'Bob';"
             "UPDATE tblracescoresheet SET rcsLaps = 1, rcsRetired = 1 WHERE rcsHelmName = 'Cat';"
             "UPDATE tblraces SET racStatus = 'finished'");
    setRace(true, rsFinished);
    race().iRacID = dm1->RaceRecords.RaceRecs[1].iRacID = db->value("SELECT racID FROM tblraces").toInt();
    open();
    // The last cell of each helm's printed row.
    const QString page = win->PrintGridHtml();
    auto printedLaps = [&](const QString& helm) {
        for (const QString& tr : page.split("<tr", Qt::SkipEmptyParts))
            if (tr.contains(">" + helm + "<")) {
                static const QRegularExpression cellText(">([^<>]*)</td>");
                QString last;
                for (auto it = cellText.globalMatch(tr); it.hasNext();)
                    last = it.next().captured(1);
                return last;
            }
        return QString("no row");
    };
    win->btnScoreRacesClick();
    ASSERT_EQ(db->value("SELECT racStatus FROM tblraces"), "scored") << dialogs.texts().join("|").toStdString();
    for (const QString helm : {"Ann", "Bob", "Cat"})
        EXPECT_EQ(printedLaps(helm), db->value("SELECT resLaps FROM tblresults WHERE resHelmName = '" + helm + "'"))
            << helm.toStdString();
    EXPECT_EQ(printedLaps("Ann"), "3");
}

TEST_F(ResultsFinishTest, ScoreAndPublishWithTheDatabaseAwaySaysTheRaceWasNotScoredAndWhy)
{
    addEntry("101", "Ann", "A", 1, "1");
    db->exec("UPDATE tblraces SET racStatus = 'finished'");
    setRace(true, rsFinished);
    race().iRacID = dm1->RaceRecords.RaceRecs[1].iRacID = db->value("SELECT racID FROM tblraces").toInt();
    open();
    // The server goes away.
    platform::ConnectionParams bad = dm1->DBConnections.DB1.params();
    bad.port = 1;
    bad.hostName = "127.0.0.1";
    dm1->DBConnections.DB1.setParams(bad);
    dm4->DB4.close();
    dm4->DB4.setParams(bad);
    db->killOtherSessions();
    dialogs.clear();
    win->btnScoreRacesClick();
    EXPECT_TRUE(dialogs.texts().join("|").contains("The race was NOT scored: its status could not be read from the database"))
        << dialogs.texts().join("|").toStdString();
    // The button named as the officer reads it, not with its caption's escaped ampersand.
    EXPECT_TRUE(dialogs.texts().join("|").contains("Try Score &amp; Publish again.")) << dialogs.texts().join("|").toStdString();
    EXPECT_EQ(db->value("SELECT racStatus FROM tblraces"), "finished");
}

TEST_F(ResultsFinishTest, PrintingWithoutAPrinterWritesTheGridToAPdf)
{
    addEntry("101", "Ann", "A", 1, "1");
    addEntry("2107", "Bob", "A", 1, "2");
    addEntry("107", "Cat", "A", 1, "DNF");
    addEntry("123456", "Christopher Montgomery-Smith", "A", 1, "3", "Enterprise");
    db->exec("UPDATE tblracescoresheet SET rcsElapsed = 1500, rcsFinishTime = '14:25:00' WHERE rcsHelmName = 'Ann'");
    open();
    win->PdfFolder = folder.file("printed");
    win->BtnPrintGridClick();
    ASSERT_FALSE(win->LastPdfFile().isEmpty()) << dialogs.texts().join("|").toStdString();
    EXPECT_GT(QFileInfo(win->LastPdfFile()).size(), 1000);
    EXPECT_TRUE(dialogs.texts().join("|").contains("the results were saved as"));
    // What was handed to the printer: the title and every entry's row.
    const QString page = win->PrintGridHtml();
    EXPECT_TRUE(page.contains("Test Event Race 1"));
    for (const QString helm : {"Ann", "Bob", "Cat"})
        EXPECT_TRUE(page.contains(">" + helm + "<")) << helm.toStdString();
    EXPECT_TRUE(page.contains(">00:25:00<"));
    EXPECT_TRUE(page.contains(">14:25:00<"));
    // Laid out for the page: no column breaks its words ("Enterprise", "Position").
    EXPECT_EQ(LaidOutPage(page).wrappedCells(), QStringList());

    // The duplicate-sail list of the same race: 107 and 2107.
    dialogs.onForm([](QWidget& w) {
        auto& d = dynamic_cast<TDupSails&>(w);
        EXPECT_EQ(Child<QTableWidget>(d, "AdvSGridDups").rowCount(), 2);
        EXPECT_EQ(Child<QTableWidget>(d, "AdvSGridDups").item(0, 3)->text(), "107");
        return 11;
    });
    win->ShowDup3DigitSails();
}
