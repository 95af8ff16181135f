// Every Plover window at its normal size as the helms meet it: each visible label, button and grid
// header readable whole (its text no wider than its room by the font's metrics) and every tap
// target at least 44 px. RACEDAY_GRAB_DIR=<folder> keeps each window measured as a PNG.
#include "tests/support/legibility.h"
#include "tests/support/plover/signondriver.h"
#include "tests/support/pictures.h"
#include "tests/support/plover/ploverfixture.h"

#include "platform/ui/form.h"
#include "platform/ui/stringgrid.h"
#include "shared/timeutils.h"
#include "signon/racestate.h"
#include "signon/register.h"
#include "signon/racelistpanel.h"
#include "signon/signonform.h"
#include "signon/sodialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontInfo>
#include <QHeaderView>
#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <functional>

using plover::TSignOn;

namespace {

// An event of one race today with boats whose names, numbers and classes are long.
QString seedSql(const QDate& today)
{
    // %1 is replaced with today's SQL date, so the race is today's. Each class gets the one boat
    // whose class name matches in the join, and every boat is placed in the event.
    return QStringLiteral(R"(
INSERT INTO tblevents (evtName, evtSignOn) VALUES ('Spring Series', 0);
INSERT INTO tblraces (racEvent, racDate, racNumber) SELECT evtID, '%1', 1 FROM tblevents;
INSERT INTO tblseries (serEvent, serName, serStartPosition) SELECT evtID, 'Slow Handicap', 1 FROM tblevents;
INSERT INTO tblclasses (clsName, clsCrew) VALUES ('Enterprise', 2), ('ILCA 7', 1);
INSERT INTO tbladoptedclasses (aclClass, aclJunior) SELECT clsID, 0 FROM tblclasses;
INSERT INTO tblseriesclasses (sclSeries, sclClass, sclPreference) SELECT serID, clsID, 1 FROM tblseries, tblclasses;
INSERT INTO tblboats (boaClass, boaSailNumber, boaHelmName, boaCrewName, boaClub) SELECT clsID, s, h, NULL, NULL FROM tblclasses
  JOIN (SELECT 'Enterprise' k, '208703' s, 'Callum Hollingsworth' h UNION ALL SELECT 'ILCA 7', '207131', 'Alice Ashworth-Smith') b
  ON b.k = clsName;
INSERT INTO tblboatplaces (bplBoat, bplEvent) SELECT boaID, evtID FROM tblboats, tblevents;
)")
        .arg(SQLDate(today));
}

class PloverLegibility : public plovertest::PloverFixture {
protected:
    void SetUp() override
    {
        // This test needs the test database server and skips without it.
        REQUIRE_TEST_SERVER();
        createApp("[Installation]\nDATADIR=data\n" + goodSection());
        // The seed rows go in before connectAll, so the station's connections start with today's
        // race already present.
        db->exec(seedSql(TodayDate()));
        connectAll();
        app->soMain().Tag = 1;
        auto& r = app->dm1().RaceRecords;
        // The current race record is set to match the seeded race: same event name, race 1, and
        // today's date.
        r.ThisRace.sEventName = "Spring Series";
        r.ThisRace.iRaceNumber = 1;
        r.ThisRace.dDateTime = TodayDate();
        r.ThisRace.sSQLDate = SQLDate(TodayDate());
        // The flight is named after the seeded series, in the hash-string format that
        // SetFlightsFromHashStr parses.
        r.SetFlightsFromHashStr("Flight1=Slow Handicap#");
        r.StartupSQLDate = SQLDate(TodayDate());
    }
};

using testsupport::MeasuredAsShown;

} // namespace

TEST_F(PloverLegibility, EveryWindowShowsItsTextsWholeAndItsTargetsAFingerWide)
{
    TSignOn& signOn = app->signOn();
    struct Form {
        const char* name;
        // measure returns the list of problems found on the shown window. An empty list means that
        // window passes.
        std::function<QStringList()> measure;
    };
    // Each window is built inside its own lambda when measured. The register, confirmation,
    // helm-name and message windows are locals that are destroyed once measured.
    const Form forms[] = {
        {"sign-on window, the race running", [&] {
             signOn.show();
             signOn.DoActivate();
             // A row with the seeded long class, sail number and helm name is added, so the grid
             // is measured with realistic text widths.
             signOn.RaceListPanel().AddToGrid("Enterprise", "208703", "Callum Hollingsworth", "", "", "Slow Handicap", "1", false);
             plover::ShowRaceTime(plovertest::SignOnDriver(signOn).FlightListHeader(), 754);
             plovertest::SignOnDriver(signOn).FlightListHeader()->show();
             return MeasuredAsShown(signOn, "signon");
         }},
        {"front window", [&] { return MeasuredAsShown(app->soMain(), "front"); }},
        {"register", [&] {
             plover::TRegister reg(app->dm4());
             return MeasuredAsShown(reg, "register");
         }},
        {"details form", [&] { return MeasuredAsShown(*plovertest::SignOnDriver(signOn).SOAddDetails(), "details"); }},
        {"race picker", [&] { return MeasuredAsShown(*plovertest::SignOnDriver(signOn).MultiSignInFrm(), "picker"); }},
        {"confirmation", [&] {
             plover::TSOConfirm c;
             c.Msg = "Sign ON <B>Callum Hollingsworth</B> (208703)?";
             c.DoActivate();
             return MeasuredAsShown(c, "confirm");
         }},
        {"helm name", [&] {
             plover::THelmNameDlg d;
             return MeasuredAsShown(d, "helmname");
         }},
        {"message", [&] {
             plover::TSoShowMsg m;
             m.sMsg = "Sign-On is not open for this race yet";
             m.DoActivate();
             return MeasuredAsShown(m, "message");
         }},
    };
    for (const Form& f : forms)
        EXPECT_EQ(f.measure().join("\n").toStdString(), "") << f.name;
}

// The front window and the sign-on window on the station's screens (1280 x 720; the front window on
// 1024 x 768 too), fitted to the room the window manager leaves (the screen less a title bar): every
// text whole, every target a finger high, the window no larger than that room, and the sign-on
// window's captions in its 16 px text.
TEST_F(PloverLegibility, TheFrontAndSignOnWindowsFitTheStationsScreens)
{
    // The title bar is taken as 32 px. The room left is the screen less that height: 1280 x 688 on
    // the wide screen and 1024 x 736 on the small one.
    constexpr int kTitleBar = 32;
    TSignOn& signOn = app->signOn();
    struct Window {
        const char* name;
        platform::TForm* form;
        QSize wanted;
        bool onSmallScreen;   // fits a 1024 x 768 screen too (the sign-on window is for 1280 x 720)
    } windows[] = {{"front", &app->soMain(), plover::TSoMain::kScreenSize, true},
                   {"signon", &signOn, TSignOn::kScreenSize, false}};
    for (const QSize screen : {QSize(1280, 720), QSize(1024, 768)}) {
        const QRect room(QPoint(0, kTitleBar), screen - QSize(0, kTitleBar));
        for (const Window& w : windows) {
            // The sign-on window is sized for 1280 x 720, so it is only checked on the 1280-wide
            // screen.
            if (screen.width() < 1280 && !w.onSmallScreen)
                continue;
            SCOPED_TRACE(std::string(w.name) + " on " + std::to_string(screen.width()) + "x" + std::to_string(screen.height()));
            // SizeOnScreen picks the window's size from its wanted size, its minimum size, the
            // screen and the title bar. The checks below then hold it to the room.
            w.form->resize(platform::SizeOnScreen(w.wanted, w.form->minimumSize(), screen, QSize(0, kTitleBar)));
            w.form->show();
            if (w.form == &signOn)
                signOn.DoActivate();
            QApplication::processEvents();
            EXPECT_LE(w.form->width(), room.width());
            EXPECT_LE(w.form->height(), room.height());
            testsupport::KeepPicture(*w.form, QString("legible-%1-%2x%3").arg(w.name).arg(screen.width()).arg(screen.height()));
            EXPECT_EQ(testsupport::UnreadableTextsAndSmallTargets(*w.form).join("\n").toStdString(), "");
            // Each window is hidden after its check, so the next window is shown and measured
            // alone.
            w.form->hide();
        }
    }
    signOn.show();
    signOn.DoActivate();
    for (QWidget* c : signOn.findChildren<QWidget*>()) {
        // A caption here is any button, or any widget whose object name starts with
        // LblEventSignOn. Hidden widgets are skipped.
        const bool caption = qobject_cast<QAbstractButton*>(c) || c->objectName().startsWith("LblEventSignOn");
        if (caption && c->isVisible())
            EXPECT_GE(QFontInfo(c->font()).pixelSize(), 16) << c->objectName().toStdString();
    }
}

// A flight name longer than the race-state column is wide wraps onto further lines of its item,
// each line whole; a short one keeps its one line.
TEST_F(PloverLegibility, ALongFlightNameWrapsInsteadOfBeingCut)
{
    TSignOn& signOn = app->signOn();
    signOn.show();
    QListWidget* list = plovertest::SignOnDriver(signOn).FlightListBox1();
    plover::LoadFlightList(list, {"Flight1=Fast Handicap Monohulls and Multihulls", "Flight2=Lasers"});
    QApplication::processEvents();
    const QFontMetrics fm(list->font());
    // The text gets the viewport width less the flight-text margin on both sides.
    const int width = list->viewport()->width() - 2 * plover::FlightTextMargin;
    const struct {
        int item;
        bool wraps;
    } cases[] = {{0, true}, {1, false}};
    for (const auto& c : cases) {
        const QString name = list->item(c.item)->text();
        SCOPED_TRACE(name.toStdString());
        // Lines are counted as the word-wrapped height divided by the line spacing. The 100000 px
        // tall rectangle keeps that height from being clipped.
        const int lines = fm.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, name).height() / fm.lineSpacing();
        EXPECT_EQ(lines > 1, c.wraps);
        // Each item must be tall enough for all its lines plus the margin above and below.
        EXPECT_GE(list->visualItemRect(list->item(c.item)).height(), lines * fm.lineSpacing() + 2 * plover::FlightTextMargin);
    }
    signOn.hide();
}

TEST_F(PloverLegibility, ATapThatSortsTheRaceListKeepsTheHelmsColumnWidth)
{
    TSignOn& signOn = app->signOn();
    signOn.show();
    signOn.DoActivate();
    platform::TStringGrid& g = *plovertest::SignOnDriver(signOn).ACGRaceList();
    signOn.RaceListPanel().AddToGrid("Enterprise", "208703", "Callum Hollingsworth", "", "", "Slow Handicap", "1", false);
    signOn.RaceListPanel().AddToGrid("ILCA 7", "207131", "Alice Ashworth-Smith", "", "", "Slow Handicap", "1", true);
    QApplication::processEvents();
    // The helm column's width is taken once, before any sort, and every later sort must leave it
    // unchanged.
    const int helm = g.columnWidth(signOn.RaceListPanel().fHelmCol);
    for (int col : {signOn.RaceListPanel().fBoatCol, signOn.RaceListPanel().fSailCol, signOn.RaceListPanel().fSeriesCol}) {
        // The header's sectionClicked signal is emitted directly, which runs the same sort as a
        // tap without mouse events.
        Q_EMIT g.horizontalHeader()->sectionClicked(col);
        QApplication::processEvents();
        // The failure message names the column by the text in its first row after sorting.
        EXPECT_EQ(g.columnWidth(signOn.RaceListPanel().fHelmCol), helm) << "sorted by " << g.Cells(col, 0).toStdString();
    }
    testsupport::KeepPicture(signOn, "legible-signon-sorted");
}
