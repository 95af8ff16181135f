// The sign-on window: flights of classes, the boat-list search, the keyboards, signing on and off
// (one race and the event's races), remote closes, duplicates, guest, manual and changed entries.
#include "tests/support/pictures.h"
#include "tests/support/widgetlookup.h"
#include "tests/support/plover/signondriver.h"
#include "tests/support/activation.h"
#include "tests/support/plover/frontdriver.h"
#include "tests/support/plover/ploverfixture.h"

#include "platform/ui/buttons.h"
#include "platform/ui/htmlabel.h"
#include "platform/ui/rowgrid.h"
#include "platform/ui/stringgrid.h"
#include "platform/ui/touchkeyboard.h"
#include "shared/ui/confirm.h"
#include "shared/timeutils.h"
#include "signon/core/racelist.h"
#include "signon/core/signonraces.h"
#include "signon/racestate.h"
#include "signon/boatlistpanel.h"
#include "signon/racelistpanel.h"
#include "signon/racestatepanel.h"
#include "signon/signkeyboard.h"
#include "signon/signonform.h"
#include "signon/sodialogs.h"
#include "signon/somain.h"
#include "signon/utils.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QTableView>
#include <QTextDocument>
#include <QScrollBar>
#include <functional>
#include <utility>

using namespace plovertest;
using platform::TTouchKeyboard;
using plover::TEntry;
using plover::TSignOn;
using plover::TWriteResult;
namespace boatcols = plover::boatcols;

namespace {

// Saves a window's picture when RACEDAY_SHOT_DIR names a folder (to look at it by eye).
void shot(QWidget& w, const QString& name)
{
    if (const QByteArray dir = qgetenv("RACEDAY_SHOT_DIR"); !dir.isEmpty())
        w.grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(name + ".png"));
}

const char* kFlights = "Flight1=Handicap#Flight2=Junior#Flight3=Fast,Slow#Flight4=#Flight5=#Flight6=ILCA#";

// An event of four not-started races (three today, one tomorrow), its series and classes, and the
// boats of its boat list.
QString seedSql(const QDate& today)
{
    const QString d0 = SQLDate(today), d1 = SQLDate(today.addDays(1));
    return QStringLiteral(R"(
INSERT INTO tblevents (evtName, evtSignOn) VALUES ('Spring Series', 0);
INSERT INTO tblraces (racEvent, racDate, racNumber) SELECT evtID, '%1', 1 FROM tblevents;
INSERT INTO tblraces (racEvent, racDate, racNumber) SELECT evtID, '%1', 2 FROM tblevents;
INSERT INTO tblraces (racEvent, racDate, racNumber) SELECT evtID, '%1', 3 FROM tblevents;
INSERT INTO tblraces (racEvent, racDate, racNumber) SELECT evtID, '%2', 4 FROM tblevents;
INSERT INTO tblseries (serEvent, serName, serStartPosition) SELECT evtID, 'Handicap', 1 FROM tblevents;
INSERT INTO tblseries (serEvent, serName, serStartPosition) SELECT evtID, 'Junior', 2 FROM tblevents;
INSERT INTO tblseries (serEvent, serName, serStartPosition) SELECT evtID, 'Fast', 3 FROM tblevents;
INSERT INTO tblseries (serEvent, serName, serStartPosition) SELECT evtID, 'Slow', 3 FROM tblevents;
INSERT INTO tblseries (serEvent, serName, serStartPosition) SELECT evtID, 'ILCA', 6 FROM tblevents;
INSERT INTO tblclasses (clsName, clsCrew) VALUES ('GP 14', 2), ('Laser', 1), ('Topper', 1), ('ILCA 6', 1), ('Solo', 1),
  ('Mirror', 2);
INSERT INTO tbladoptedclasses (aclClass, aclJunior) SELECT clsID, clsName = 'Topper' FROM tblclasses;
INSERT INTO tblseriesclasses (sclSeries, sclClass, sclPreference) SELECT serID, clsID, 1 FROM tblseries, tblclasses
  WHERE (serName = 'Handicap' AND clsName IN ('GP 14', 'Laser', 'Topper')) OR (serName = 'Junior' AND clsName = 'Topper')
     OR (serName IN ('Fast', 'Slow') AND clsName = 'Solo') OR (serName = 'ILCA' AND clsName = 'ILCA 6');
INSERT INTO tblboats (boaClass, boaSailNumber, boaHelmName, boaCrewName, boaClub) SELECT clsID, s, h, c, NULL FROM tblclasses
  JOIN (SELECT 'GP 14' k, '112' s, 'John Smith' h, 'Ann Crew' c UNION ALL SELECT 'Laser', '1234', 'Bob Goldsmith', NULL
        UNION ALL SELECT 'Topper', '99', 'Zoë O''Brien', NULL UNION ALL SELECT 'Laser', '77', 'Club Laser 3', NULL
        UNION ALL SELECT 'Solo', 'GBR5A', 'Jim Jones', NULL UNION ALL SELECT 'ILCA 6', '5', 'Ann Ilca', NULL
        UNION ALL SELECT 'Mirror', '808', 'Dan Mirror', NULL) b
  ON b.k = clsName;
INSERT INTO tblboatplaces (bplBoat, bplEvent) SELECT boaID, evtID FROM tblboats, tblevents;
)")
        .arg(d0, d1);
}

class SignOnTest : public PloverFixture {
protected:
    void SetUp() override
    {
        folder.write("data/signon-keyboard.layout", readSource("data/signon-keyboard.layout"));
    }
    static QString readSource(const QString& rel)
    {
        QFile f(testsupport::sourcePath(rel));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // Plover against a seeded database (and `moreSql` after the seed), the window loaded for race 1
    // of the event.
    void startOnDatabase(bool eventMode, const QString& event = "Spring Series", const QString& moreSql = {})
    {
        today = TodayDate();
        createApp("[Installation]\nDATADIR=data\n" + goodSection());
        db->exec(seedSql(today));
        if (!moreSql.isEmpty())
            db->exec(moreSql);
        db->exec("UPDATE tblevents SET evtName = '" + QString(event).replace("'", "''") + "'");
        connectAll();
        app->soMain().Tag = 1;
        dm().Settings.EventSignInAllRaces = eventMode;
        auto& r = dm().RaceRecords;
        r.ThisRace.sEventName = event;
        r.ThisRace.iRaceNumber = 1;
        r.ThisRace.dDateTime = today;
        r.ThisRace.sSQLDate = SQLDate(today);
        r.SetFlightsFromHashStr(kFlights);
        r.StartupSQLDate = SQLDate(today);
        if (eventMode) {
            ASSERT_EQ(r.SetNotStartedEventRaceNums(today), 4);
        }
        dm().SignOnRaces.SetSignOnOpen(true);   // race control has opened sign-on for race 1
        win().DoActivate();
        ASSERT_GE(SignOnDriver(win()).boatlist()->RowCount(), 7);
    }
    plover::TDM1& dm() { return app->dm1(); }
    TSignOn& win() { return app->signOn(); }
    int boatRow(const QString& helm)
    {
        for (int r = 1; r < SignOnDriver(win()).boatlist()->RowCount(); ++r)
            if (SignOnDriver(win()).boatlist()->Cells(TSignOn::HelmCol(*SignOnDriver(win()).boatlist()), r) == helm)
                return r;
        return -1;
    }
    void tapBoat(const QString& helm)
    {
        const int r = boatRow(helm);
        ASSERT_GT(r, 0) << helm.toStdString();
        win().boatlistClickCell(SignOnDriver(win()).boatlist(), r, TSignOn::HelmCol(*SignOnDriver(win()).boatlist()));
    }
    // "race:series:start:crew:single" for each score-sheet row of the helm, by race
    QString rowsOf(const QString& helm)
    {
        return db->value("SELECT GROUP_CONCAT(CONCAT(rcsRaceNumber, ':', rcsSeries, ':', rcsStartPosition, ':', "
                         "IFNULL(rcsCrewName, '-'), ':', rcsSingleHanded, ':', rcsSignedOn, rcsStarted) "
                         "ORDER BY rcsRaceNumber) FROM tblracescoresheet WHERE rcsHelmName = '"
                         + QString(helm).replace("'", "''") + "'");
    }
    void yes() { dialogs.onForm([](QWidget&) { return platform::mrOk; }); }
    QDate today;
};

// An entry of both lists, as the lists show it.
struct ListEntry {
    const char *cls, *sail, *helm, *series, *flight;
};

// Five copies of each entry in the boat list and the race list: more entries than the lists show
// at once, so that their scroll bars take their room too.
template <std::size_t N>
void FillBothLists(TSignOn& w, const ListEntry (&entries)[N])
{
    platform::TRowGrid& boats = *SignOnDriver(w).boatlist();
    std::vector<QStringList> boatRows;
    for (int copy = 0; copy < 5; ++copy)
        for (const ListEntry& e : entries) {
            QStringList row;
            for (int c = 0; c < boats.ColCount(); ++c)
                row << QString();
            row[TSignOn::BoatClassCol(boats)] = e.cls;
            row[TSignOn::SailNumCol(boats)] = e.sail;
            row[TSignOn::HelmCol(boats)] = e.helm;
            row[TSignOn::SignOnCol(boats)] = "N";
            row[TSignOn::SeriesCol(boats)] = e.series;
            row[TSignOn::FlightCol(boats)] = e.flight;
            boatRows.push_back(row);
            w.RaceListPanel().AddToGrid(e.cls, e.sail, e.helm, "", "", e.series, e.flight, false);
        }
    boats.SetRows(boatRows);
}

} // namespace

// ---- flights and eligibility ---------------------------------------------------------------------

TEST_F(SignOnTest, FlightOfAClass)
{
    createApp("[Installation]\nDATADIR=data\n");
    plover::TRaceList& rl = dm().RaceList;
    dm().Settings.gsJuniorClasses = "TOPPER,OPTIMIST";
    struct Case {
        const char* flights;
        const char* cls;
        const char* seriesIn;
        int flight;
        const char* series;
    } cases[] = {
        {kFlights, "Laser", "", 1, "Handicap"},              // a single-hander in the handicap flight
        {kFlights, "Topper", "", 2, "Junior"},               // a junior class with no series
        {kFlights, "Topper", "Handicap", 1, "Handicap"},     // ... signed on for the handicap series
        {"Flight1=Handicap#", "Topper", "", 1, "Handicap"},  // no junior flight that day
        {kFlights, "ILCA 6", "", 6, "ILCA"},                 // a class of flight 6
        {"Flight1=Fast, Slow#", "Solo", "", 1, "Fast"},      // a class in two series
        {"Flight2=Fast,Slow#", "Mirror", "", 2, "Fast"},     // an unknown class: the first flight
        {"", "Mirror", "", 1, ""},                           // no flights announced at all
    };
    for (const Case& c : cases) {
        dm().RaceRecords.SetFlightsFromHashStr(c.flights);
        QString series = c.seriesIn;
        EXPECT_EQ(rl.BoatClass_to_FlightNum(c.cls, series), c.flight) << c.flights << " " << c.cls;
        EXPECT_EQ(series, c.series) << c.flights << " " << c.cls;
    }
    // every one of the six flights is taken from race control's flight list
    dm().RaceRecords.SetFlightsFromHashStr(kFlights);
    EXPECT_EQ(dm().RaceRecords.ThisRace.aFlights[6], "ILCA");
    EXPECT_TRUE(dm().RaceRecords.ThisRace.HasJunior);

    // default eligibility: one row per series of each flight, preference 99
    dm().RaceRecords.SetFlightsFromHashStr("Flight1=Handicap#Flight2=Fast,Slow#");
    plover::cesInfo info;
    ASSERT_TRUE(rl.SetDefaultEligibleArray(info));
    ASSERT_EQ(info.size(), 3u);
    EXPECT_EQ(info[2], (QStringList{dm().RaceRecords.ThisRace.sEventName, "Slow", "2", "Slow", "99"}));
    EXPECT_TRUE(plover::TRaceList::Is_ILCA_Class("ilca 7", "ILCA 6"));
    EXPECT_FALSE(plover::TRaceList::Is_ILCA_Class("Laser", "ILCA 6"));
}

// ---- keyboards -----------------------------------------------------------------------------------

TEST_F(SignOnTest, AHelmsNameShowsAsItStandsInTheConfirmations)
{
    startOnDatabase(false);
    const QString helm = "<b>BIG</b> & Co";
    QStringList asked;
    auto ask = [&] {
        dialogs.onForm([&](QWidget& w) {
            if (auto* f = qobject_cast<TProConfirm*>(&w))
                asked << f->Msg;
            return platform::mrCancel;
        });
    };
    ask();
    win().ConfirmSignIn("Laser", helm);
    ask();
    win().ConfirmSignOut(helm);
    ASSERT_EQ(asked.size(), 2);
    for (const QString& text : asked) {
        QTextDocument doc;
        doc.setHtml(platform::HtmlToQt(text));
        EXPECT_TRUE(doc.toPlainText().contains(helm)) << doc.toPlainText().toStdString();
    }
}

// What helms typed (a name, a sail number, a crew or a club turning the direction of text) is
// shown isolated in the boat list, so it cannot reorder the rest of the row; the list keeps it as
// typed, and signing on writes it so.
TEST_F(SignOnTest, TheBoatListShowsWhatHelmsTypedIsolatedAndSignsOnWithItAsTyped)
{
    REQUIRE_TEST_SERVER();
    const QChar rlo(0x202E);
    const QString helm = "Liam " + QString(rlo) + "nosnhoJ", sail = "5" + QString(rlo) + "107",
                  crew = "Ann " + QString(rlo) + "weRc", club = "Tarn" + QString(rlo) + "kciw";
    startOnDatabase(false, "Spring Series",
                    "INSERT INTO tblboats (boaClass, boaSailNumber, boaHelmName, boaCrewName, boaClub) SELECT clsID, '" +
                        sail + "', '" + helm + "', '" + crew + "', '" + club +
                        "' FROM tblclasses WHERE clsName = 'GP 14';"
                        " INSERT INTO tblboatplaces (bplBoat, bplEvent) SELECT boaID, evtID FROM tblboats, tblevents"
                        " WHERE boaHelmName = '" + helm + "'");
    platform::TRowGrid& boats = *SignOnDriver(win()).boatlist();
    const int r = boatRow(helm);
    ASSERT_GT(r, 0);
    const struct { int col; QString typed; } cells[] = {
        {TSignOn::SailNumCol(boats), sail},
        {TSignOn::HelmCol(boats), helm},
        {TSignOn::CrewCol(boats), crew},
        {TSignOn::ClubCol(boats), club},
    };
    const QModelIndex shownRow = boats.Model().index(boats.Model().ShownRow(r - 1), 0);
    for (const auto& c : cells) {
        EXPECT_EQ(boats.Cells(c.col, r), c.typed) << c.col;
        EXPECT_EQ(boats.Model().data(shownRow.siblingAtColumn(c.col), Qt::DisplayRole).toString(),
                  QChar(0x2068) + c.typed + QChar(0x2069))
            << c.col;
    }
    EXPECT_EQ(boats.Model().data(shownRow.siblingAtColumn(TSignOn::BoatClassCol(boats)), Qt::DisplayRole).toString(), "GP 14");

    // The helm is asked by the name isolated too.
    QString asked;
    dialogs.onForm([&asked](QWidget& w) {
        asked = static_cast<TProConfirm&>(w).HTMLMsg->HTMLText();
        return platform::mrOk;
    });
    tapBoat(helm);
    EXPECT_TRUE(asked.contains(QChar(0x2068) + helm + QChar(0x2069))) << asked.toStdString();
    EXPECT_EQ(db->value("SELECT CONCAT(rcsSailNumber, '|', rcsHelmName, '|', rcsCrewName, '|', rcsClub) FROM tblracescoresheet"),
              sail + "|" + helm + "|" + crew + "|" + club);
}

TEST_F(SignOnTest, KeysByIndexForEveryKeyboardType)
{
    createApp("[Installation]\nDATADIR=data\n");
    TSignOn& w = win();
    TTouchKeyboard& k = *SignOnDriver(w).ASTKbd();
    struct Case {
        int type, sign, prev, next, clear, digitKey;
        const char* digit;
    } cases[] = {
        {TTouchKeyboard::ktNUMERIC, 13, 0, 1, 12, 2, "1"},
        {TTouchKeyboard::ktNUMERIC, 13, 0, 1, 12, 14, "0"},
        {TTouchKeyboard::ktCUSTOM, 31, 30, 21, 33, 0, "Q"},
        {TTouchKeyboard::ktCELLPHONE, 9, -1, -1, -1, 10, "0"},
        {TTouchKeyboard::ktQWERTY, 60, 58, 59, -1, 0, "1"},
        {TTouchKeyboard::ktAZERTY, 60, 58, 59, -1, 15, "A"},
        {TTouchKeyboard::ktDVORAK, 60, 58, 59, -1, 29, "A"},
        {TTouchKeyboard::ktQWERTZ, 60, 58, 59, -1, 20, "Z"},
    };
    for (const Case& c : cases) {
        w.Keyboard().SetType(c.type == TTouchKeyboard::ktCUSTOM ? TTouchKeyboard::ktNUMERIC : TTouchKeyboard::ktCUSTOM);
        w.Keyboard().SetType(c.type);
        SCOPED_TRACE(c.type);
        EXPECT_EQ(k.KeyboardType(), c.type);
        EXPECT_EQ(w.Keyboard().SignKeyIndex(), c.sign);
        EXPECT_EQ(k.KeyAt(c.sign).caption, "Sign IN");
        if (c.prev >= 0) {
            EXPECT_TRUE(k.KeyAt(c.prev).caption.startsWith("Prev"));
            EXPECT_EQ(k.KeyAt(c.next).caption, "Next");
            EXPECT_EQ(k.KeyAt(c.prev).color, w.NextPrevColor);
        }
        if (c.clear >= 0) {
            EXPECT_TRUE(k.KeyAt(c.clear).caption.contains("Clear", Qt::CaseInsensitive));
        }
        QLineEdit edit;
        k.SetTarget(&edit);
        k.PressKey(c.digitKey);
        EXPECT_EQ(edit.text(), c.digit);
        if (c.clear >= 0) {
            w.Keyboard().KeyClick(c.clear);
            EXPECT_EQ(edit.text(), "");
        }
        k.SetTarget(nullptr);
        for (int i = 0; i < k.KeyCount(); ++i) {
            if (k.KeyButton(i)->isVisibleTo(&k)) {
                EXPECT_GE(k.KeyButton(i)->height(), 44) << "key " << i;
            }
        }
    }
    // every colour a key or race button can take reads at 4.5:1 at least with its text
    // (the keys' text is black; a race button's is black or white, whichever reads better)
    for (platform::TColor c : {w.SignInColor, w.SignOutColor, w.NextPrevColor, w.ActiveColor, platform::clMedGray,
                               platform::clGray, platform::clSilver, k.KeyColor})
        EXPECT_GE(plover::ContrastRatio(c, platform::clBlack), 4.5) << platform::ColorToString(c).toStdString();
    for (int i = 0; i < 7; ++i) {
        const platform::TColor c = plover::TMultiSignInFrm::DateColour(i);
        EXPECT_GE(plover::ContrastRatio(c, plover::ReadableTextOn(c)), 4.5) << platform::ColorToString(c).toStdString();
    }
    // the current race's grey caption: $808080 where it reads, else the nearest grey that does
    EXPECT_EQ(plover::ReadableGreyOn(platform::clBlack), platform::RGB(0x80, 0x80, 0x80));
    EXPECT_EQ(plover::ReadableGreyOn(platform::clWhite), platform::RGB(0x76, 0x76, 0x76));
    for (int i = 0; i < 7; ++i) {
        const platform::TColor c = plover::TMultiSignInFrm::DateColour(i);
        const platform::TColor grey = plover::ReadableGreyOn(c);
        const int v = platform::GetRValue(grey);
        SCOPED_TRACE(platform::ColorToString(c).toStdString());
        EXPECT_EQ(grey, platform::RGB(v, v, v));
        EXPECT_GE(plover::ContrastRatio(c, grey), 4.5);
        for (int nearer = 0; nearer <= 0xFF; ++nearer)
            if (std::abs(nearer - 0x80) < std::abs(v - 0x80)) {
                EXPECT_LT(plover::ContrastRatio(c, platform::RGB(nearer, nearer, nearer)), 4.5) << nearer;
            }
    }

    // our layout file: the custom keys come from it, with the hyphen of a double-barrelled name
    // on key 29
    w.Keyboard().SetType(TTouchKeyboard::ktCUSTOM);
    EXPECT_EQ(k.KeyCount(), 34);
    EXPECT_EQ(k.KeyAt(29).caption, "-");
    EXPECT_EQ(k.KeyAt(10).shiftCaption, "Backspc");
    QLineEdit name;
    k.SetTarget(&name);
    for (int key : {16, 29, 24})   // H, -, C
        k.PressKey(key);
    EXPECT_EQ(name.text(), "H-C");
    k.SetTarget(nullptr);

    std::vector<TTouchKeyboard::Key> keys;
    QString error;
    EXPECT_FALSE(TTouchKeyboard::ParseLayout("row\nkey A\nkey B width=x\n", keys, &error));
    EXPECT_EQ(error, "line 3: bad setting width=x");
    EXPECT_FALSE(TTouchKeyboard::ParseLayout("# nothing\n", keys, &error));
    ASSERT_TRUE(TTouchKeyboard::ParseLayout("row\nkey \"Sign IN\" value=0 special=application color=$A4A0A0\n", keys));
    EXPECT_EQ(keys[0].caption, "Sign IN");
    EXPECT_EQ(keys[0].special, TTouchKeyboard::Special::Application);
    EXPECT_EQ(keys[0].color, platform::clMedGray);
}

// ---- search --------------------------------------------------------------------------------------

TEST_F(SignOnTest, SeekNarrowsTheBoatListIgnoringCase)
{
    REQUIRE_TEST_SERVER();
    startOnDatabase(false);
    TSignOn& w = win();
    struct Case {
        QLineEdit* edit;
        const char* text;
        QStringList helms;
    } cases[] = {
        {SignOnDriver(w).edSailSeek(), "12", {"Bob Goldsmith", "John Smith"}},
        {SignOnDriver(w).edHelmSeek(), "smi", {"Bob Goldsmith", "John Smith"}},
        {SignOnDriver(w).edHelmSeek(), "SMITH", {"Bob Goldsmith", "John Smith"}},
        {SignOnDriver(w).edHelmSeek(), "ZOË", {"Zoë O'Brien"}},
        {SignOnDriver(w).edHelmSeek(), "o'b", {"Zoë O'Brien"}},
        {SignOnDriver(w).edSailSeek(), "gbr5a", {"Jim Jones"}},
        {SignOnDriver(w).edHelmSeek(), "nobody", {}},
    };
    for (const Case& c : cases) {
        w.SeekEditEnter(c.edit);
        c.edit->setText(c.text);
        QStringList shown;
        for (int r = 1; r < SignOnDriver(w).boatlist()->RowCount(); ++r)
            if (!SignOnDriver(w).boatlist()->IsHiddenRow(r))
                shown << SignOnDriver(w).boatlist()->Cells(TSignOn::HelmCol(*SignOnDriver(w).boatlist()), r);
        shown.sort();
        EXPECT_EQ(shown, c.helms) << c.text;
        // nothing left: a grey sign key without a caption
        EXPECT_EQ(w.Keyboard().SignKeyCaption(), c.helms.isEmpty() ? "" : "Sign IN") << c.text;
        c.edit->clear();
    }
    // entering the helm seek after the sail seek swaps the pad for the custom keys and empties both
    w.SeekEditEnter(SignOnDriver(w).edSailSeek());
    SignOnDriver(w).edSailSeek()->setText("1");
    EXPECT_EQ(SignOnDriver(w).ASTKbd()->KeyboardType(), TTouchKeyboard::ktNUMERIC);
    w.SeekEditEnter(SignOnDriver(w).edHelmSeek());
    EXPECT_EQ(SignOnDriver(w).ASTKbd()->KeyboardType(), TTouchKeyboard::ktCUSTOM);
    EXPECT_EQ(SignOnDriver(w).edSailSeek()->text(), "");
}

TEST_F(SignOnTest, ABoxClosingOverTheWindowKeepsTheHelmsSearch)
{
    REQUIRE_TEST_SERVER();
    startOnDatabase(false);
    TSignOn& w = win();
    w.show();
    w.SeekEditEnter(SignOnDriver(w).edHelmSeek());
    SignOnDriver(w).edHelmSeek()->setText("smi");
    testsupport::BoxClosedOver(w);   // the window manager gives the window back its activation
    EXPECT_EQ(SignOnDriver(w).edHelmSeek()->text(), "smi") << "the window is not loaded again within a showing";
    w.hide();
}

// ---- one race --------------------------------------------------------------------------------------

TEST_F(SignOnTest, SignOnAndOffOneRace)
{
    REQUIRE_TEST_SERVER();
    startOnDatabase(false);
    TSignOn& w = win();
    yes();
    tapBoat("John Smith");
    EXPECT_EQ(rowsOf("John Smith"), "1:Handicap:1:Ann Crew:0:11");
    EXPECT_EQ(db->value("SELECT CONCAT(rcsEventName, '|', rcsDate, '|', rcsClass, '|', rcsSailNumber, '|', "
                        "IFNULL(rcsClub, 'NULL')) FROM tblracescoresheet"),
              "Spring Series|" + SQLDate(today) + "|GP 14|112|Tarnwick S.C");
    EXPECT_EQ(w.RaceListPanel().Count(), 1);
    EXPECT_EQ(SignOnDriver(w).ACGRaceList()->Cells(w.RaceListPanel().fHelmCol, 1), "John Smith");
    EXPECT_TRUE(logText().contains("-- DM1.RaceSheetTbl ADDED:"));

    // the same helm found again: the sign key offers to sign out
    w.SeekEditEnter(SignOnDriver(w).edHelmSeek());
    SignOnDriver(w).edHelmSeek()->setText("john");
    EXPECT_EQ(w.Keyboard().SignKeyCaption(), "Sign OUT");
    // answered no: nothing changes
    dialogs.onForm([](QWidget&) { return platform::mrCancel; });
    tapBoat("John Smith");
    EXPECT_EQ(rowsOf("John Smith"), "1:Handicap:1:Ann Crew:0:11");
    yes();
    tapBoat("John Smith");
    EXPECT_EQ(rowsOf("John Smith"), "");
    EXPECT_EQ(w.RaceListPanel().Count(), 0);   // one blank row left

    // a class of flight 6 is placed in it without a warning
    yes();
    tapBoat("Ann Ilca");
    EXPECT_EQ(rowsOf("Ann Ilca"), "1:ILCA:6:-:1:11");
    EXPECT_FALSE(dialogs.texts().join("\n").contains("PROBLEM! Either"));

    // the keyboard's sign key signs on without a question
    w.SeekEditEnter(SignOnDriver(w).edHelmSeek());
    SignOnDriver(w).edHelmSeek()->setText("jones");
    const size_t shownBefore = dialogs.shown().size();
    w.Keyboard().KeyClick(w.Keyboard().SignKeyIndex());
    EXPECT_EQ(rowsOf("Jim Jones"), "1:Fast:3:-:1:11");
    EXPECT_EQ(dialogs.shown().size(), shownBefore);

    // single-handed ticked in the race list: the crew goes
    yes();
    tapBoat("John Smith");
    ASSERT_TRUE(w.RaceListPanel().FindHelm("John Smith"));
    const int row = SignOnDriver(w).ACGRaceList()->Row();
    SignOnDriver(w).ACGRaceList()->SetCheckBoxState(w.RaceListPanel().fSingleHCol, row, true);
    w.ACGRaceListCheckBoxClick(w.RaceListPanel().fSingleHCol, row, true);
    EXPECT_EQ(rowsOf("John Smith"), "1:Handicap:1:-:1:11");
}

TEST_F(SignOnTest, ASignOnTapReadsTheRaceListOnceAfterItsWrite)
{
    REQUIRE_TEST_SERVER();
    startOnDatabase(false);
    TSignOn& w = win();
    yes();
    tapBoat("John Smith");   // the event's classes are read at the first tap
    // each statement of a tap by what it does
    QStringList statements;
    std::function<void()> beforeInsert;
    dm().DB1.setTraceHook([&](const QString& sql) {
        if (sql.startsWith("SELECT cesEvent"))
            statements << "eligibility";
        else if (sql.startsWith("SELECT rcsEventName"))
            statements << "list";
        else if (sql.startsWith("INSERT INTO tblracescoresheet")) {
            statements << "insert";
            if (beforeInsert)
                std::exchange(beforeInsert, nullptr)();
        } else
            statements << sql;
    });
    const QStringList oneRead{"eligibility", "list", "insert", "list"};

    yes();
    tapBoat("Bob Goldsmith");
    EXPECT_EQ(statements, oneRead);
    // the list shown is the one read after the write: the new entry on top
    EXPECT_EQ(w.RaceListPanel().Count(), 2);
    EXPECT_EQ(SignOnDriver(w).ACGRaceList()->Cells(w.RaceListPanel().fHelmCol, 1), "Bob Goldsmith");

    // another station's entry met by the write: read once after it too, and shown
    statements.clear();
    beforeInsert = [&] {
        db->exec("INSERT INTO tblracescoresheet (rcsEventName, rcsDate, rcsRaceNumber, rcsClass, rcsHelmName, "
                 "rcsSailNumber) VALUES ('Spring Series', CURDATE(), 1, 'Solo', 'Jim Jones', 'GBR5A')");
    };
    yes();
    tapBoat("Jim Jones");
    EXPECT_EQ(statements, oneRead);
    EXPECT_TRUE(dialogs.texts().join("\n").contains("Jim Jones (Solo) is already signed on for race 1"));
    EXPECT_EQ(w.RaceListPanel().Count(), 3);
    dm().DB1.setTraceHook({});
}

TEST_F(SignOnTest, TheRaceListSortsByATapOnAColumnHeader)
{
    REQUIRE_TEST_SERVER();
    startOnDatabase(false);
    TSignOn& w = win();
    for (const char* helm : {"John Smith", "Bob Goldsmith", "Jim Jones"}) {
        yes();
        tapBoat(helm);
    }
    platform::TStringGrid& g = *SignOnDriver(w).ACGRaceList();
    auto column = [&](int col) {
        QStringList out;
        for (int r = 1; r < g.RowCount(); ++r)
            out << g.Cells(col, r);
        return out;
    };
    auto tapHeader = [&](int col) { Q_EMIT g.horizontalHeader()->sectionClicked(col); };
    const QStringList signedOn = column(w.RaceListPanel().fHelmCol);   // the order of signing on, latest first
    ASSERT_EQ(signedOn.size(), 3);

    // up, down, then back to the order of signing on
    tapHeader(w.RaceListPanel().fHelmCol);
    EXPECT_EQ(column(w.RaceListPanel().fHelmCol), (QStringList{"Bob Goldsmith", "Jim Jones", "John Smith"}));
    EXPECT_EQ(g.horizontalHeader()->sortIndicatorSection(), w.RaceListPanel().fHelmCol);
    tapHeader(w.RaceListPanel().fHelmCol);
    EXPECT_EQ(column(w.RaceListPanel().fHelmCol), (QStringList{"John Smith", "Jim Jones", "Bob Goldsmith"}));
    EXPECT_EQ(column(w.RaceListPanel().fSailCol), (QStringList{"112", "GBR5A", "1234"})) << "whole rows move";
    tapHeader(w.RaceListPanel().fHelmCol);
    EXPECT_EQ(column(w.RaceListPanel().fHelmCol), signedOn);
    EXPECT_FALSE(g.horizontalHeader()->isSortIndicatorShown());

    // another column starts up again; a new entry puts the list back in the order of signing on
    tapHeader(w.RaceListPanel().fHelmCol);
    tapHeader(w.RaceListPanel().fBoatCol);
    EXPECT_EQ(column(w.RaceListPanel().fBoatCol), (QStringList{"GP 14", "Laser", "Solo"}));
    yes();
    tapBoat("Ann Ilca");
    EXPECT_EQ(column(w.RaceListPanel().fHelmCol).size(), 4);
    EXPECT_FALSE(g.IsSorted());
    EXPECT_FALSE(g.horizontalHeader()->isSortIndicatorShown());
}

TEST_F(SignOnTest, BothGridsShowTheirTextAt16PixelsInRowsTallEnough)
{
    // a desktop theme's own, smaller fonts for lists and headers
    const QFont views = QApplication::font("QAbstractItemView"), heads = QApplication::font("QHeaderView");
    QFont small = QApplication::font();
    small.setPixelSize(11);
    QApplication::setFont(small, "QAbstractItemView");
    small.setPixelSize(13);
    QApplication::setFont(small, "QHeaderView");
    createApp("[Installation]\nDATADIR=data\nShowCrew=1\n");
    TSignOn& w = win();
    w.RaceListPanel().AddToGrid("GP 14", "112", "John Smith", "Ann Crew", "", "Handicap", "1", false);
    w.RaceListPanel().AddToGrid("Laser", "1234", "Bob Goldsmith", "", "", "Handicap", "1", true);
    w.RaceListPanel().ShowCrewNames();
    // `lines(r)`: the lines of text row r holds
    auto check = [](const auto& g, const std::function<int(int)>& lines) {
        SCOPED_TRACE(g.objectName().toStdString());
        EXPECT_EQ(QFontInfo(g.font()).pixelSize(), 16);
        EXPECT_EQ(QFontInfo(g.horizontalHeader()->font()).pixelSize(), 16);
        EXPECT_GE(g.horizontalHeader()->minimumHeight(), 44);
        const int line = QFontMetrics(g.font()).lineSpacing();
        for (int r = 1; r < g.RowCount(); ++r)
            EXPECT_GE(g.RowHeight(r), std::max(44, lines(r) * line + 8)) << "row " << r;
    };
    check(*SignOnDriver(w).boatlist(), [](int) { return 1; });
    check(*SignOnDriver(w).ACGRaceList(), [&](int r) { return SignOnDriver(w).ACGRaceList()->CellNote(w.RaceListPanel().fHelmCol, r).isEmpty() ? 1 : 2; });
    EXPECT_FALSE(SignOnDriver(w).ACGRaceList()->CellNote(w.RaceListPanel().fHelmCol, 2).isEmpty()) << "John Smith's crew shows under him";
    testsupport::KeepPicture(w, "plover-signon");
    QApplication::setFont(views, "QAbstractItemView");
    QApplication::setFont(heads, "QHeaderView");
}

TEST_F(SignOnTest, TheRaceListShowsEveryHeaderAndEntryWholeBesideARoomyHelmColumn)
{
    createApp("[Installation]\nDATADIR=data\n");
    TSignOn& w = win();
    platform::TStringGrid& g = *SignOnDriver(w).ACGRaceList();
    w.RaceListPanel().AddToGrid("GP 14", "3456", "Bob Goldsmith", "Ann Crew", "", "Slow Handicap", "2", false);
    w.RaceListPanel().AddToGrid("ILCA 7", "207131", "Alice Ashworth", "", "", "ILCA", "1", true);
    w.show();
    w.layout()->activate();
    QCoreApplication::processEvents();
    // a header's text needs its margins (4 px a side) on each of its lines, a cell's 3 px a side
    // (wrapped at its spaces, every line within its row)
    const QFontMetrics cell(g.font()), head(g.horizontalHeader()->font());
    for (int c = 0; c < g.ColCount(); ++c) {
        if (g.isColumnHidden(c))
            continue;
        SCOPED_TRACE(g.Cells(c, 0).toStdString());
        for (const QString& line : g.Cells(c, 0).split('\n'))
            EXPECT_GE(g.columnWidth(c), head.horizontalAdvance(line) + 8);
        for (int r = 1; r < g.RowCount(); ++r) {
            const QRect need = cell.boundingRect(QRect(0, 0, g.columnWidth(c) - 6, 1000), Qt::TextWordWrap, g.Cells(c, r));
            EXPECT_LE(need.width(), g.columnWidth(c) - 6) << g.Cells(c, r).toStdString();
            EXPECT_LE(need.height(), g.RowHeight(r) - 2) << g.Cells(c, r).toStdString();
        }
    }
    // every column in view
    EXPECT_LE(g.horizontalHeader()->length(), g.viewport()->width());
    // and the boat list keeps room for the helms' names too
    platform::TRowGrid& boats = *SignOnDriver(w).boatlist();
    EXPECT_GE(boats.columnWidth(TSignOn::HelmCol(boats)), cell.horizontalAdvance("Bob Goldsmith") + 6);
    testsupport::KeepPicture(w, "plover-signon-racelist");
}

// Both lists at the window's normal size with a realistic worst case (a six-digit sail number, long
// classes and series, a 22-letter helm's name) and more entries than they show at once, so that their
// scroll bars take their room too.
TEST_F(SignOnTest, BothListsShowEveryHeaderAndEntryWholeAtTheWindowsSize)
{
    createApp("[Installation]\nDATADIR=data\n");
    TSignOn& w = win();
    const ListEntry entries[] = {
        {"Enterprise", "208703", "Alexandra Featherstone", "Slow Handicap", "2"},
        {"ILCA 7", "207131", "Callum Hollingsworth", "ILCA", "1"},
        {"Merlin Rocket", "GBR5A", "Zoë O'Brien", "Fast Handicap", "3"},
    };
    FillBothLists(w, entries);
    platform::TRowGrid& boats = *SignOnDriver(w).boatlist();
    w.show();
    w.layout()->activate();
    QCoreApplication::processEvents();
    testsupport::KeepPicture(w, "plover-signon-lists");
    // A header's text needs its margins (4 px a side); a cell's text 3 px a side and the grid's line,
    // wrapped at its spaces where it is longer: every word within the column, every line in the row.
    auto check = [](const auto& g) {
        SCOPED_TRACE(g.objectName().toStdString());
        const QFontMetrics cell(g.font()), head(g.horizontalHeader()->font());
        QStringList cut;
        for (int c = 0; c < g.ColCount(); ++c) {
            if (g.isColumnHidden(c) || g.columnWidth(c) <= 1)
                continue;
            for (const QString& line : g.Cells(c, 0).split('\n'))
                if (g.columnWidth(c) < head.horizontalAdvance(line) + 8)
                    cut << "header " + g.Cells(c, 0);
            const int room = g.columnWidth(c) - 7;
            for (int r = 1; r < g.RowCount(); ++r) {
                const QRect need = cell.boundingRect(QRect(0, 0, room, 1000), Qt::TextWordWrap, g.Cells(c, r));
                if (need.width() > room || need.height() > g.RowHeight(r) - 2 || (!g.wordWrap() && need.height() > cell.height()))
                    cut << QStringLiteral("%1 in %2 px").arg(g.Cells(c, r)).arg(g.columnWidth(c));
            }
        }
        cut.removeDuplicates();
        EXPECT_EQ(cut.join("\n").toStdString(), "");
        EXPECT_LE(g.horizontalHeader()->length(), g.viewport()->width()) << "every column in view";
    };
    check(boats);
    check(*SignOnDriver(w).ACGRaceList());
}

// A guest's club of 150 characters in the chosen entry and a started flight of a long name, at the
// window's size on a 1280x720 screen: the footer shows the entry whole on lines of its own without
// widening its column (the boat list keeps its width, every column of both lists in view), each
// helm's name stands on one line in both lists, and the started flight's text wraps whole.
TEST_F(SignOnTest, ALongClubAndALongStartedFlightAreShownWholeAndSqueezeNothing)
{
    createApp("[Installation]\nDATADIR=data\n");
    TSignOn& w = win();
    // words, and a run typed without blanks longer than the footer is wide
    const QString club = QStringLiteral("Royal Windermere and Lakeland Amateur Sailing and Canoeing Association, Junior "
                                        "Sections ")
                         + QString(62, QChar('W'));
    ASSERT_EQ(club.size(), 150);
    // names of 17 and 18 letters, and more entries than the lists show at once (their scroll bars take room)
    const ListEntry entries[] = {
        {"Enterprise", "208703", "Eleanor Whitfield", "Slow Handicap", "2"},
        {"ILCA 7", "207131", "Harriet Cunningham", "ILCA", "1"},
        {"Merlin Rocket", "GBR5A", "Zoë O'Brien", "Fast Handicap", "3"},
    };
    FillBothLists(w, entries);
    platform::TRowGrid& boats = *SignOnDriver(w).boatlist();
    w.RaceListPanel().AddToGrid("Enterprise", "20001", "Gwendolyn Guest", "Ann Crew", club, "Slow Handicap", "2", false);
    // the flights, the first of a long name started
    QListWidget* flights = SignOnDriver(w).FlightListBox1();
    w.RaceStatePanel().ShowFlights({"Flight1=ILCA 7, ILCA 6 and Laser Radial", "Flight2=Slow Handicap", "Flight3=Fast Handicap",
                                    "Flight4=Junior", "Flight5=", "Flight6="});
    w.RaceStatePanel().ShowFlightProgress(41, false, 0);
    w.show();
    w.layout()->activate();
    QCoreApplication::processEvents();
    EXPECT_LE(w.width(), 1280);
    EXPECT_LE(w.height(), 720);

    w.RaceListPanel().ClearSelection();
    w.RaceListPanel().ShowFooter();
    QCoreApplication::processEvents();
    const int boatsWidth = boats.width();

    // the guest's entry chosen: the footer says it all, on lines of its own
    platform::TStringGrid& races = *SignOnDriver(w).ACGRaceList();
    w.RaceListPanel().SetRow(1);
    w.RaceListPanel().ShowFooter();
    w.layout()->activate();
    QCoreApplication::processEvents();
    shot(w, "signon-long-club");
    EXPECT_EQ(boats.width(), boatsWidth) << "the boat list squeezed";
    QLabel& footer = testsupport::Child<QLabel>(w, "LblFooter");
    QTextDocument shown;
    shown.setHtml(footer.text());
    EXPECT_TRUE(shown.toPlainText().remove(QChar(0x200B)).contains(club));
    EXPECT_LE(footer.mapTo(&w, QPoint(footer.width(), 0)).x(), races.mapTo(&w, QPoint(races.width(), 0)).x());
    EXPECT_GE(footer.height(), footer.heightForWidth(footer.width())) << "the footer's last lines cut";
    EXPECT_LE(footer.mapTo(&w, QPoint(0, footer.height())).y(), w.height());

    // every column of both lists in view, every helm's name on one line beside the scroll bar
    for (const QAbstractItemView* view : {static_cast<QAbstractItemView*>(&boats), static_cast<QAbstractItemView*>(&races)}) {
        SCOPED_TRACE(view->objectName().toStdString());
        const auto* table = static_cast<const QTableView*>(view);

        EXPECT_TRUE(table->verticalScrollBar()->isVisible());
        EXPECT_LE(table->horizontalHeader()->length(), table->viewport()->width()) << "every column in view";
        const int helm = view == &races ? w.RaceListPanel().fHelmCol : TSignOn::HelmCol(boats);
        const QFontMetrics fm(view->font());
        for (const ListEntry& e : entries)
            EXPECT_GE(table->columnWidth(helm), fm.horizontalAdvance(QString::fromUtf8(e.helm)) + 7) << e.helm;
    }

    // the started flight's name and note wrap whole within its item
    for (int i = 0; i < flights->count(); ++i)
        EXPECT_TRUE(flights->viewport()->rect().contains(flights->visualItemRect(flights->item(i)))) << "flight " << i + 1 << " in view";
    QListWidgetItem* first = flights->item(0);
    ASSERT_TRUE(first->text().endsWith("Flight 1 has STARTED")) << first->text().toStdString();
    const QRect item = flights->visualItemRect(first);
    const QFontMetrics fm(flights->font());
    const QRect need = fm.boundingRect(QRect(0, 0, item.width() - 2 * plover::FlightTextMargin, 1000), Qt::TextWordWrap, first->text());
    EXPECT_GE(item.height(), need.height() + 2 * plover::FlightTextMargin) << first->text().toStdString();
    EXPECT_LE(item.right(), flights->viewport()->width());
}

// A long entry squeezes no other column: a sail number longer than the station now takes (one
// written before the bound, or by another program), a class or a series of one long word. Each is
// cut short in its own column, so every helm's name still stands on one line in both lists and
// every column is in view.
TEST_F(SignOnTest, ALongEntrySqueezesNoOtherColumnOfTheLists)
{
    const struct {
        const char* what;
        ListEntry entry;
    } cases[] = {
        {"sail number", {"ILCA 7", "1234567890123456789", "Harriet Cunningham", "ILCA", "1"}},
        {"class", {"Internationalcanoe", "207131", "Harriet Cunningham", "ILCA", "1"}},
        {"series", {"ILCA 7", "207131", "Harriet Cunningham", "Championshipfleet", "1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        app.reset();
        createApp("[Installation]\nDATADIR=data\n");
        TSignOn& w = win();
        const ListEntry entries[] = {
            {"Enterprise", "208703", "Eleanor Whitfield", "Slow Handicap", "2"},
            c.entry,
            {"Merlin Rocket", "GBR5A", "Zoë O'Brien", "Fast Handicap", "3"},
        };
        FillBothLists(w, entries);
        platform::TRowGrid& boats = *SignOnDriver(w).boatlist();
        platform::TStringGrid& races = *SignOnDriver(w).ACGRaceList();
        w.show();
        w.layout()->activate();
        QCoreApplication::processEvents();
        shot(w, QString("signon-long-") + c.what);
        for (const QAbstractItemView* view : {static_cast<QAbstractItemView*>(&boats), static_cast<QAbstractItemView*>(&races)}) {
            SCOPED_TRACE(view->objectName().toStdString());
            const auto* table = static_cast<const QTableView*>(view);
            EXPECT_LE(table->horizontalHeader()->length(), table->viewport()->width()) << "every column in view";
            const int helm = view == &races ? w.RaceListPanel().fHelmCol : TSignOn::HelmCol(boats);
            const QFontMetrics fm(view->font());
            for (const ListEntry& e : entries)
                EXPECT_GE(table->columnWidth(helm), fm.horizontalAdvance(QString::fromUtf8(e.helm)) + 7) << e.helm;
        }
        w.hide();
    }
}

// The footer under the race list names the chosen entry's helm, crew and club: a name that turns
// the direction of text is isolated there too, so the words after it read as they stand.
TEST_F(SignOnTest, TheFooterShowsANameThatTurnsTheTextIsolated)
{
    createApp("[Installation]\nDATADIR=data\n");
    TSignOn& w = win();
    const QChar rlo(0x202E), fsi(0x2068), pdi(0x2069);
    const QString helm = "Liam " + QString(rlo) + "nosnhoJ", crew = "Ann " + QString(rlo) + "weRc",
                  club = "Tarn" + QString(rlo) + "kciw";
    w.RaceListPanel().AddToGrid("GP 14", "3456", helm, crew, club, "Slow Handicap", "2", false);
    w.RaceListPanel().SetRow(1);
    w.RaceListPanel().ShowFooter();
    QTextDocument shown;
    shown.setHtml(testsupport::Child<QLabel>(w, "LblFooter").text());
    const QString text = shown.toPlainText();
    for (const QString& name : {helm, crew, club})
        EXPECT_TRUE(text.contains(fsi + name + pdi)) << name.toStdString() << " in " << text.toStdString();
}

TEST_F(SignOnTest, ClubBoatAsksTheHelmAndARemoteCloseWritesNothing)
{
    REQUIRE_TEST_SERVER();
    startOnDatabase(false);
    TSignOn& w = win();
    // race control closes sign-on while the helm reads the question
    dialogs.onForm([&](QWidget&) {
        w.Cmd_CloseSignOnForm();
        return platform::mrOk;
    });
    tapBoat("John Smith");
    EXPECT_EQ(rowsOf("John Smith"), "");
    EXPECT_EQ(db->value("SELECT COUNT(*) FROM tblracescoresheet"), "0");

    // open again; the club boat's helm-name dialog closed remotely, then shown again: the second
    // showing is not cancelled by the first one's flag
    w.DoActivate();
    dialogs.onForm([&](QWidget& f) {
        EXPECT_EQ(f.objectName(), "HelmNameDlg");
        w.Cmd_CloseSignOnForm();
        return platform::mrOk;
    });
    tapBoat("Club Laser 3");
    EXPECT_EQ(db->value("SELECT COUNT(*) FROM tblracescoresheet"), "0");
    w.DoActivate();
    dialogs.onForm([](QWidget& f) {
        HelmNameDriver(static_cast<plover::THelmNameDlg&>(f)).edRealHelmName()->setText("mary o'neill");
        return platform::mrOk;
    });
    yes();
    tapBoat("Club Laser 3");
    EXPECT_EQ(db->value("SELECT CONCAT(rcsHelmName, '|', rcsClass, '|', rcsSailNumber) FROM tblracescoresheet"),
              "Mary O'Neill|Laser|77");
    EXPECT_GT(boatRow("Mary O'Neill"), 0);
}

TEST_F(SignOnTest, DuplicateFromAnotherStationIsReported)
{
    REQUIRE_TEST_SERVER();
    startOnDatabase(false);
    // another station writes the same entry (class in other letters) just before ours
    bool written = false;
    dm().DB1.setTraceHook([&](const QString& sql) {
        if (sql.startsWith("INSERT INTO tblracescoresheet") && !written) {
            written = true;
            db->exec("INSERT INTO tblracescoresheet (rcsEventName, rcsDate, rcsRaceNumber, rcsClass, rcsHelmName, "
                     "rcsSailNumber) VALUES ('Spring Series', CURDATE(), 1, 'gp 14', 'JOHN SMITH', '112')");
        }
    });
    yes();
    tapBoat("John Smith");
    // told as a duplicate, not as a failed write
    EXPECT_TRUE(dialogs.texts().contains("Oops: ERROR adding to RaceList TABLE:<br>John Smith (GP 14) is already signed "
                                         "on for race 1 - signed on at another station?"));
    EXPECT_EQ(db->value("SELECT COUNT(*) FROM tblracescoresheet"), "1");
    EXPECT_TRUE(dialogs.texts().join("\n").contains("is already signed on for race 1"));
    EXPECT_FALSE(logText().contains("-- DM1.RaceSheetTbl ADDED:"));
    EXPECT_TRUE(logText().contains("Boat NOT added to tblRaceScoreSheet:GP 14"));
    // the other station's row shows in the list, and the entry is found ignoring case
    EXPECT_EQ(win().RaceListPanel().Count(), 1);
    EXPECT_TRUE(dm().RaceList.RaceSheetTbl_Exists("GP 14", "", "John Smith"));
    const plover::TWriteOutcome again =
        dm().RaceList.RaceSheetTbl_Add(TEntry{"GP 14", "999", "john smith", "", "", "Handicap", false});
    EXPECT_FALSE(again.written());
    EXPECT_EQ(again.result, TWriteResult::Exists);
}

TEST_F(SignOnTest, AnEntryAnotherStationWroteBeforeThisListShowedItIsNotLoggedAsAddedHere)
{
    REQUIRE_TEST_SERVER();
    startOnDatabase(false);
    db->exec("INSERT INTO tblracescoresheet (rcsEventName, rcsDate, rcsRaceNumber, rcsClass, rcsHelmName, "
             "rcsSailNumber) VALUES ('Spring Series', CURDATE(), 1, 'GP 14', 'John Smith', '112')");
    yes();
    tapBoat("John Smith");
    EXPECT_EQ(db->value("SELECT COUNT(*) FROM tblracescoresheet"), "1");
    EXPECT_EQ(win().RaceListPanel().Count(), 1);
    EXPECT_FALSE(logText().contains("Boat Added to tblRaceScoreSheet:"));
}

// ---- the event's races ---------------------------------------------------------------------------

TEST_F(SignOnTest, EventSignOnWithThePicker)
{
    REQUIRE_TEST_SERVER();
    startOnDatabase(true);
    TSignOn& w = win();
    // a previous entry in race 3 is unticked in the picker and goes; races 2 and 4 are ticked
    db->exec("INSERT INTO tblracescoresheet (rcsEventName, rcsDate, rcsRaceNumber, rcsClass, rcsHelmName, rcsSailNumber) "
             "VALUES ('Spring Series', CURDATE(), 3, 'GP 14', 'John Smith', '112')");
    dialogs.onForm([&](QWidget& f) {
        auto& picker = static_cast<plover::TMultiSignInFrm&>(f);
        EXPECT_EQ(f.objectName(), "MultiSignInFrm");
        EXPECT_TRUE(picker.RaceIsSelected(1));   // the current race
        EXPECT_FALSE(picker.RaceIsSelected(2));
        EXPECT_TRUE(picker.RaceIsSelected(3));   // already signed on
        picker.RaceBtnClick(1);                  // cannot be changed
        picker.RaceBtnClick(2);
        picker.RaceBtnClick(3);
        picker.RaceBtnClick(4);
        EXPECT_TRUE(picker.RaceIsSelected(1));
        // the current race's button: fixed, so grey and in italics, and still readable
        const platform::TColor current = picker.GetRaceBtn(1)->FontColor();
        EXPECT_EQ(current, plover::ReadableGreyOn(picker.GetRaceBtn(1)->Color()));
        EXPECT_NE(current, platform::clBlack);
        EXPECT_TRUE(picker.GetRaceBtn(1)->font().italic());
        EXPECT_FALSE(picker.GetRaceBtn(2)->font().italic());
        EXPECT_EQ(picker.GetRaceBtn(2)->FontColor(), plover::ReadableTextOn(picker.GetRaceBtn(2)->Color()));
        EXPECT_TRUE(picker.GetRaceBtn(4)->Badge().contains("."));   // tomorrow's race names its day
        EXPECT_EQ(picker.GetRaceBtn(4)->Color(), plover::TMultiSignInFrm::DateColour(2));
        EXPECT_FALSE(PickerDriver(picker).BtnPanel(2)->isVisibleTo(&picker));
        shot(picker, "picker");
        return platform::mrOk;
    });
    tapBoat("John Smith");
    EXPECT_EQ(rowsOf("John Smith"), "1:Handicap:1:Ann Crew:0:11,2:Handicap:1:Ann Crew:0:11,4:Handicap:1:Ann Crew:0:11");
    EXPECT_TRUE(dialogs.texts().join("\n").contains("so you cannot change this button!"));

    // the keyboard signs on for every race without the picker
    w.SeekEditEnter(SignOnDriver(w).edHelmSeek());
    SignOnDriver(w).edHelmSeek()->setText("goldsmith");
    w.Keyboard().KeyClick(w.Keyboard().SignKeyIndex());
    EXPECT_EQ(rowsOf("Bob Goldsmith"), "1:Handicap:1:-:1:11,2:Handicap:1:-:1:11,3:Handicap:1:-:1:11,4:Handicap:1:-:1:11");

    // single-handed: all races flagged, the crew cleared in the current race only
    ASSERT_TRUE(w.RaceListPanel().FindHelm("John Smith"));
    const int row = SignOnDriver(w).ACGRaceList()->Row();
    SignOnDriver(w).ACGRaceList()->SetCheckBoxState(w.RaceListPanel().fSingleHCol, row, true);
    w.ACGRaceListCheckBoxClick(w.RaceListPanel().fSingleHCol, row, true);
    EXPECT_EQ(rowsOf("John Smith"), "1:Handicap:1:-:1:11,2:Handicap:1:Ann Crew:1:11,4:Handicap:1:Ann Crew:1:11");

    // a class without eligibility rows: the default rows place it, the helm is warned once
    w.SeekEditEnter(SignOnDriver(w).edHelmSeek());
    SignOnDriver(w).edHelmSeek()->setText("dan m");
    w.Keyboard().KeyClick(w.Keyboard().SignKeyIndex());
    EXPECT_EQ(rowsOf("Dan Mirror"), "1:Handicap:1:-:0:11,2:Handicap:1:-:0:11,3:Handicap:1:-:0:11,4:Handicap:1:-:0:11");
    EXPECT_EQ(dialogs.texts().filter("PROBLEM! Either Mirror is not able to sail in").size(), 1);
    EXPECT_EQ(logText().count("PROBLEM! Either Mirror is not able to sail in"), 4);

    // signing off: CLEAR ALL takes the helm off every race
    dialogs.onForm([](QWidget& f) {
        auto& picker = static_cast<plover::TMultiSignInFrm&>(f);
        EXPECT_TRUE(picker.fSignOut);
        EXPECT_EQ(picker.RaceState(3), -1);   // not signed on for race 3: cannot be ticked
        picker.BtnALLClick();
        return platform::mrOk;
    });
    tapBoat("John Smith");
    EXPECT_EQ(rowsOf("John Smith"), "");
    EXPECT_EQ(db->value("SELECT COUNT(*) FROM tblracescoresheet WHERE rcsHelmName = 'Bob Goldsmith'"), "4");
}

TEST_F(SignOnTest, TheCoreSignsOnForTheTickedRacesAndReportsWithoutShowing)
{
    REQUIRE_TEST_SERVER();
    startOnDatabase(true);
    plover::TSignOnRaces& core = dm().SignOnRaces;
    db->exec("INSERT INTO tblracescoresheet (rcsEventName, rcsDate, rcsRaceNumber, rcsClass, rcsHelmName, rcsSailNumber) "
             "VALUES ('Spring Series', CURDATE(), 3, 'GP 14', 'John Smith', '112')");
    dialogs.clear();

    // races 1, 2 and 4 ticked: written; race 3 not ticked: its old entry goes
    QString told;
    ASSERT_TRUE(core.PrepareForHelm("John Smith", told));
    plover::TRaceChoice choice{};
    choice[1] = choice[2] = choice[4] = true;
    const TEntry smith{"GP 14", "112", "John Smith", "Ann Crew", "", "", false};
    plover::TSignOnOutcome out = core.SignOn(smith, choice);
    EXPECT_TRUE(out.signedOn());
    EXPECT_EQ(out.series, "Handicap");
    EXPECT_EQ(out.flight, "1");
    EXPECT_TRUE(out.texts.isEmpty());
    EXPECT_EQ(rowsOf("John Smith"), "1:Handicap:1:Ann Crew:0:11,2:Handicap:1:Ann Crew:0:11,4:Handicap:1:Ann Crew:0:11");

    // another station's entry in the current race: reported as a duplicate, no other race written,
    // and nothing shown by the core itself
    bool written = false;
    dm().DB1.setTraceHook([&](const QString& sql) {
        if (sql.startsWith("INSERT INTO tblracescoresheet") && !written) {
            written = true;
            db->exec("INSERT INTO tblracescoresheet (rcsEventName, rcsDate, rcsRaceNumber, rcsClass, rcsHelmName, "
                     "rcsSailNumber) VALUES ('Spring Series', CURDATE(), 1, 'Laser', 'Bob Goldsmith', '1234')");
        }
    });
    ASSERT_TRUE(core.PrepareForHelm("Bob Goldsmith", told));
    out = core.SignOn(TEntry{"Laser", "1234", "Bob Goldsmith", "", "", "", false}, choice);
    dm().DB1.setTraceHook({});
    EXPECT_EQ(out.result, TWriteResult::Duplicate);
    EXPECT_EQ(out.texts, QStringList{"Oops: ERROR adding to RaceList TABLE:<br>Bob Goldsmith (Laser) is already signed "
                                     "on for race 1 - signed on at another station?"});
    EXPECT_EQ(db->value("SELECT COUNT(*) FROM tblracescoresheet WHERE rcsHelmName = 'Bob Goldsmith'"), "1");
    EXPECT_TRUE(dialogs.shown().empty());

    // signing off with nothing kept takes the helm off every race signed on for
    ASSERT_TRUE(core.PrepareForHelm("John Smith", told));
    EXPECT_TRUE(core.SignOff(smith, plover::TRaceChoice{}).texts.isEmpty());
    EXPECT_EQ(rowsOf("John Smith"), "");
}

TEST_F(SignOnTest, ChangedEntryReplacesEveryRaceOrNothing)
{
    REQUIRE_TEST_SERVER();
    startOnDatabase(true);
    TSignOn& w = win();
    SignOnDriver(w).ASTKbd()->SetKeyboardType(TTouchKeyboard::ktCUSTOM);
    w.SeekEditEnter(SignOnDriver(w).edHelmSeek());
    SignOnDriver(w).edHelmSeek()->setText("smith");
    // the list is in class order: GP 14 (Smith) before Laser (Goldsmith)
    w.MoveBoatSelection(true);
    ASSERT_EQ(SignOnDriver(w).boatlist()->Cells(TSignOn::HelmCol(*SignOnDriver(w).boatlist()), w.BoatListPanel().SelectedRow()), "Bob Goldsmith");
    w.Keyboard().KeyClick(30);   // "Prev."
    ASSERT_EQ(SignOnDriver(w).boatlist()->Cells(TSignOn::HelmCol(*SignOnDriver(w).boatlist()), w.BoatListPanel().SelectedRow()), "John Smith");
    w.Keyboard().KeyClick(w.Keyboard().SignKeyIndex());
    ASSERT_EQ(rowsOf("John Smith").count(","), 3);

    // a change whose second race fails (the new helm is taken there) leaves every old row whole
    db->exec("INSERT INTO tblracescoresheet (rcsEventName, rcsDate, rcsRaceNumber, rcsClass, rcsHelmName) "
             "VALUES ('Spring Series', CURDATE(), 2, 'GP 14', 'Johnny Smith')");
    const TEntry changed{"GP 14", "4000", "Johnny Smith", "Ann Crew", "Tarnwick S.C", "Handicap", false};
    auto& r = dm().RaceRecords.ThisRace;
    const plover::TWriteOutcome replaced =
        dm().RaceList.RaceSheetTbl_ReplaceEntry("GP 14", "John Smith", changed, {{1, r.dDateTime}, {2, r.dDateTime}});
    EXPECT_FALSE(replaced.written());
    EXPECT_EQ(rowsOf("John Smith").count(","), 3);
    EXPECT_EQ(db->value("SELECT COUNT(*) FROM tblracescoresheet WHERE rcsSailNumber = '4000'"), "0");
    EXPECT_TRUE(replaced.text.contains("your old entry is unchanged"));
    db->exec("DELETE FROM tblracescoresheet WHERE rcsHelmName = 'Johnny Smith'");

    // a double tap on the sail number changes it in every race, without another question
    ASSERT_TRUE(w.RaceListPanel().FindHelm("John Smith"));
    yes();   // "Change your details ?"
    dialogs.onForm([](QWidget& f) {
        auto& d = static_cast<plover::TSOAddDetails&>(f);
        EXPECT_TRUE(d.fsoIsTWC);
        DetailsDriver(d).SailnumTWC()->setText("4000");
        d.PressOK();
        return d.ModalResult();
    });
    w.ACGRaceListDblClickCell(SignOnDriver(w).ACGRaceList()->Row(), w.RaceListPanel().fSailCol);
    EXPECT_EQ(db->value("SELECT GROUP_CONCAT(CONCAT(rcsRaceNumber, ':', rcsSailNumber) ORDER BY rcsRaceNumber) FROM "
                        "tblracescoresheet WHERE rcsHelmName = 'John Smith'"),
              "1:4000,2:4000,3:4000,4:4000");

    // taking the helm name of another entry is refused
    w.SeekEditEnter(SignOnDriver(w).edHelmSeek());
    SignOnDriver(w).edHelmSeek()->setText("goldsmith");
    w.Keyboard().KeyClick(w.Keyboard().SignKeyIndex());
    ASSERT_TRUE(w.RaceListPanel().FindHelm("John Smith"));
    yes();
    dialogs.onForm([](QWidget& f) {
        auto& d = static_cast<plover::TSOAddDetails&>(f);
        DetailsDriver(d).HelmTWC()->setEditText("Bob Goldsmith");
        d.PressOK();
        return d.ModalResult();
    });
    w.ACGRaceListDblClickCell(SignOnDriver(w).ACGRaceList()->Row(), w.RaceListPanel().fHelmCol);
    EXPECT_TRUE(dialogs.texts().join("\n").contains("Helm seems to be in the racelist already (in another boat!)"));
    EXPECT_EQ(rowsOf("John Smith").count(","), 3);
}

// ---- guests and manual entries -------------------------------------------------------------------

TEST_F(SignOnTest, GuestAndManualSignOn)
{
    REQUIRE_TEST_SERVER();
    startOnDatabase(false);
    TSignOn& w = win();
    // a guest without a club is refused; "gp14" typed becomes "GP 14"
    QString refused;
    dialogs.onForm([&](QWidget& f) {
        auto& d = static_cast<plover::TSOAddDetails&>(f);
        EXPECT_FALSE(d.fsoIsTWC);
        DetailsDriver(d).classGUEST()->setEditText("gp14");
        DetailsDriver(d).SailNumGUEST()->setText("3001");
        DetailsDriver(d).HelmGUEST()->setText("zoë d'arcy; drop");
        d.PressOK();
        refused = d.LastMessage;
        DetailsDriver(d).ClubGUEST()->setText("bala sc");
        shot(d, "guest");
        d.PressOK();
        EXPECT_EQ(DetailsDriver(d).classGUEST()->currentText(), "GP 14");
        return d.ModalResult();
    });
    yes();   // the usual sign-on question
    w.btnGuestSignInClick();
    EXPECT_EQ(refused, "Please give details for ALL of<br> Class, SailNumber, Helm & Club");
    EXPECT_EQ(db->value("SELECT CONCAT(rcsClass, '|', rcsSailNumber, '|', rcsHelmName, '|', rcsClub, '|', rcsSeries, "
                        "'|', rcsStartPosition) FROM tblracescoresheet"),
              "GP 14|3001|" + ProperName("zoë d'arcy; drop") + "|" + ProperName("bala sc") + "|Handicap|1");
    EXPECT_GT(boatRow(ProperName("zoë d'arcy; drop")), 0);

    // a club member always carries the club's name
    dialogs.onForm([](QWidget& f) {
        auto& d = static_cast<plover::TSOAddDetails&>(f);
        EXPECT_TRUE(d.fsoIsTWC);
        DetailsDriver(d).classTWC()->setEditText("laser");
        DetailsDriver(d).SailnumTWC()->setText("");
        DetailsDriver(d).HelmTWC()->setEditText("pat kelly");
        d.PressOK();
        EXPECT_EQ(d.LastMessage, "Please give details for ALL of <br>Class, SailNumber and Helm");
        DetailsDriver(d).SailnumTWC()->setText("2020");
        d.PressOK();
        return d.ModalResult();
    });
    yes();
    w.btnTWCManualSignOnClick();
    EXPECT_EQ(db->value("SELECT CONCAT(rcsClass, '|', rcsClub) FROM tblracescoresheet WHERE rcsSailNumber = '2020'"),
              "Laser|Tarnwick S.C");

    // cancelled: nothing written; the next guest's form shows nothing of the guest before
    const QString before = db->value("SELECT COUNT(*) FROM tblracescoresheet");
    QStringList shown;
    dialogs.onForm([&](QWidget& f) {
        auto& d = static_cast<plover::TSOAddDetails&>(f);
        shown << DetailsDriver(d).classGUEST()->currentText() << DetailsDriver(d).SeriesGUEST()->currentText() << DetailsDriver(d).ClubGUEST()->text();
        return platform::mrCancel;
    });
    w.btnGuestSignInClick();
    EXPECT_EQ(db->value("SELECT COUNT(*) FROM tblracescoresheet"), before);
    EXPECT_EQ(shown, (QStringList{"", "", ""}));

    // a guest refused (race control has closed sign-on) is written nowhere and is not left in the
    // boat list as if signed on
    dm().SignOnRaces.SetSignOnOpen(false);
    const int boats = SignOnDriver(w).boatlist()->RowCount();
    dialogs.clear();
    dialogs.onForm([](QWidget& f) {
        auto& d = static_cast<plover::TSOAddDetails&>(f);
        DetailsDriver(d).classGUEST()->setEditText("Laser");
        DetailsDriver(d).SailNumGUEST()->setText("4004");
        DetailsDriver(d).HelmGUEST()->setText("Late Comer");
        DetailsDriver(d).ClubGUEST()->setText("Bala SC");
        d.PressOK();
        return d.ModalResult();
    });
    yes();
    w.btnGuestSignInClick();
    EXPECT_EQ(db->value("SELECT COUNT(*) FROM tblracescoresheet"), before);
    EXPECT_TRUE(dialogs.texts().contains(plover::kSignOnNotOpen)) << dialogs.texts().join("|").toStdString();
    EXPECT_EQ(SignOnDriver(w).boatlist()->RowCount(), boats);
    EXPECT_EQ(boatRow("Late Comer"), -1);
}

// A sail number has a bound: a guest's or a member's sail number longer than it is refused at OK
// with the reason, and one of the bound's length is taken.
TEST_F(SignOnTest, ASailNumberLongerThanItsBoundIsRefusedWithTheReason)
{
    REQUIRE_TEST_SERVER();
    startOnDatabase(false);
    TSignOn& w = win();
    const QString taken(plover::kSailNumberMaxLength, '7');
    for (const bool member : {false, true}) {
        SCOPED_TRACE(member ? "member" : "guest");
        const QString helm = member ? "Pat Kelly" : "Al Gee";
        QStringList told;
        dialogs.onForm([&](QWidget& f) {
            auto& d = static_cast<plover::TSOAddDetails&>(f);
            QLineEdit* sail = member ? DetailsDriver(d).SailnumTWC() : DetailsDriver(d).SailNumGUEST();
            if (member) {
                DetailsDriver(d).classTWC()->setEditText("laser");
                DetailsDriver(d).HelmTWC()->setEditText(helm);
            } else {
                DetailsDriver(d).classGUEST()->setEditText("laser");
                DetailsDriver(d).HelmGUEST()->setText(helm);
                DetailsDriver(d).ClubGUEST()->setText("Bala SC");
            }
            sail->setText("1234567890123456789");
            d.PressOK();
            told << d.LastMessage;
            sail->setText(taken);
            d.PressOK();
            return d.ModalResult();
        });
        yes();
        if (member)
            w.btnTWCManualSignOnClick();
        else
            w.btnGuestSignInClick();
        EXPECT_EQ(told, QStringList{plover::kSailNumberTooLong});
        EXPECT_EQ(db->value("SELECT GROUP_CONCAT(rcsSailNumber) FROM tblracescoresheet WHERE rcsHelmName = '" + helm + "'"), taken);
    }
}

namespace {
// Taps the keys of `text` (letters, digits, blanks, "-" and ".") on the details form's keys: the
// letters on its keyboard, digits and the point on its number pad.
void typeOn(plover::TSOAddDetails& d, const QString& text)
{
    for (const QChar c : text) {
        bool typed = false;
        for (TTouchKeyboard* k : {DetailsDriver(d).ASTKbd2(), DetailsDriver(d).AdvSmoothTouchKeyBoard1()}) {
            for (int i = 0; i < k->KeyCount() && !typed; ++i) {
                if (c == QLatin1Char(' ') ? k->KeyAt(i).value == ' ' : k->KeyAt(i).caption == QString(c.toUpper())) {
                    k->PressKey(i);
                    typed = true;
                }
            }
        }
        ASSERT_TRUE(typed) << "no key " << QString(c).toStdString();
    }
}
// The index of the key with this caption (the first one).
int keyOf(const TTouchKeyboard& k, const QString& caption)
{
    for (int i = 0; i < k.KeyCount(); ++i)
        if (k.KeyAt(i).caption == caption)
            return i;
    ADD_FAILURE() << "no key " << caption.toStdString();
    return -1;
}
// The focus is on the control or inside it (a list's own edit).
bool focusIn(const QWidget* control)
{
    const QWidget* f = QApplication::focusWidget();
    return f && (f == control || control->isAncestorOf(f));
}
// The details form as the helm sees it: shown, active, its first field focused.
void showDetails(plover::TSOAddDetails& d)
{
    d.show();
    QApplication::setActiveWindow(&d);
    (d.fsoIsTWC ? DetailsDriver(d).classTWC() : DetailsDriver(d).classGUEST())->setFocus();
}
constexpr int kClearKey = plover::TSOAddDetails::KeyClear, kOKKey = plover::TSOAddDetails::KeyOK;
} // namespace

TEST_F(SignOnTest, AGuestSignsOnByTouchAloneAndIsToldOfAMistakeOnlyOnOK)
{
    REQUIRE_TEST_SERVER();
    startOnDatabase(false);
    TSignOn& w = win();
    QStringList whileMoving;
    dialogs.clear();
    dialogs.onForm([&](QWidget& f) {
        auto& d = static_cast<plover::TSOAddDetails&>(f);
        showDetails(d);
        TTouchKeyboard& k = *DetailsDriver(d).ASTKbd2();
        // moving through the fields with the class list empty asks nothing
        for (QWidget* field : std::initializer_list<QWidget*>{DetailsDriver(d).SailNumGUEST(), DetailsDriver(d).classGUEST(), DetailsDriver(d).HelmGUEST(), DetailsDriver(d).classGUEST()})
            field->setFocus();
        whileMoving = dialogs.texts();
        // the keys type into the focused list, and Clear empties it (not another field)
        DetailsDriver(d).SailNumGUEST()->setFocus();
        typeOn(d, "3002");
        DetailsDriver(d).classGUEST()->setFocus();
        typeOn(d, "MIRR");
        k.PressKey(kClearKey);
        EXPECT_EQ(DetailsDriver(d).SailNumGUEST()->text(), "3002");
        EXPECT_EQ(DetailsDriver(d).classGUEST()->currentText(), "");
        typeOn(d, "solo");
        EXPECT_EQ(DetailsDriver(d).classGUEST()->currentText(), "SOLO");
        DetailsDriver(d).HelmGUEST()->setFocus();
        typeOn(d, "nora quill");
        DetailsDriver(d).ClubGUEST()->setFocus();
        typeOn(d, "bala");
        EXPECT_EQ(DetailsDriver(d).classGUEST()->currentText(), "Solo") << "the class typed takes the list's spelling";
        // the series list follows the class; the helm's choice is the one written
        DetailsDriver(d).SeriesGUEST()->setFocus();
        EXPECT_EQ(DetailsDriver(d).SeriesGUEST()->count(), 2);
        DetailsDriver(d).SeriesGUEST()->setCurrentIndex(DetailsDriver(d).SeriesGUEST()->findText("Slow"));
        EXPECT_EQ(DetailsDriver(d).SailNumGUEST()->text(), "3002");
        k.PressKey(kOKKey);
        return d.ModalResult();
    });
    yes();
    w.btnGuestSignInClick();
    EXPECT_EQ(whileMoving, QStringList{"SOAddDetails"});
    EXPECT_EQ(rowsOf("Nora Quill"), "1:Slow:3:-:1:11");
    EXPECT_EQ(db->value("SELECT CONCAT(rcsClass, '|', rcsSailNumber, '|', rcsClub) FROM tblracescoresheet"),
              "Solo|3002|Bala");

    // a class that is not in the list: one message, on OK, and the form stays open for it
    dialogs.clear();
    dialogs.onForm([&](QWidget& f) {
        auto& d = static_cast<plover::TSOAddDetails&>(f);
        showDetails(d);
        for (auto [field, text] : std::initializer_list<std::pair<QWidget*, QString>>{
                 {DetailsDriver(d).classGUEST(), "ZZ 9"}, {DetailsDriver(d).SailNumGUEST(), "1"}, {DetailsDriver(d).HelmGUEST(), "Al Gee"}, {DetailsDriver(d).ClubGUEST(), "Kent"}}) {
            field->setFocus();
            typeOn(d, text);
        }
        d.PressOK();
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.LastMessage, "Please Select Class!<br> Class is not recognised or not eligible to race");
        DetailsDriver(d).BtnCancelGUEST()->Click();
        EXPECT_FALSE(d.isVisible());
        return d.ModalResult();
    });
    const QString before = db->value("SELECT COUNT(*) FROM tblracescoresheet");
    w.btnGuestSignInClick();
    EXPECT_EQ(dialogs.texts(),
              (QStringList{"SOAddDetails", "Please Select Class!<br> Class is not recognised or not eligible to race"}));
    EXPECT_EQ(db->value("SELECT COUNT(*) FROM tblracescoresheet"), before);
}

TEST_F(SignOnTest, TheDetailsFormClosesByCancelWhereverTheFocusIsAndIsSizedForAFinger)
{
    REQUIRE_TEST_SERVER();
    startOnDatabase(false);
    TSignOn& w = win();
    plover::TSOAddDetails& details = *SignOnDriver(w).SOAddDetails();
    EXPECT_TRUE(details.windowFlags().testFlag(Qt::CustomizeWindowHint));
    EXPECT_FALSE(details.windowFlags().testFlag(Qt::WindowCloseButtonHint)) << "closed by Cancel, not a close box";
    for (bool member : {true, false}) {
        SCOPED_TRACE(member ? "club member" : "guest");
        dialogs.clear();
        dialogs.onForm([&](QWidget& f) {
            auto& d = static_cast<plover::TSOAddDetails&>(f);
            showDetails(d);
            QComboBox* cls = member ? DetailsDriver(d).classTWC() : DetailsDriver(d).classGUEST();
            EXPECT_GT(cls->count(), 3);
            for (QComboBox* list : {cls, member ? DetailsDriver(d).HelmTWC() : DetailsDriver(d).SeriesGUEST()})
                for (int i = 0; i < list->count(); ++i)
                    EXPECT_GE(list->view()->sizeHintForRow(i), 44) << list->itemText(i).toStdString();
            for (int i = 0; i < DetailsDriver(d).ASTKbd2()->KeyCount(); ++i) {
                if (DetailsDriver(d).ASTKbd2()->KeyButton(i)->isVisibleTo(&d)) {
                    EXPECT_GE(DetailsDriver(d).ASTKbd2()->KeyButton(i)->height(), 44) << DetailsDriver(d).ASTKbd2()->KeyAt(i).caption.toStdString();
                }
            }
            // the form and its keys on a 1280 x 720 touch screen, below a title bar
            EXPECT_LE(d.height(), 720 - 30);
            EXPECT_LE(d.width(), 1280);
            shot(d, member ? "details-member" : "details-guest");
            // the class list empty and the focus moved on: Cancel still closes at the first tap
            (member ? DetailsDriver(d).SailnumTWC() : DetailsDriver(d).SailNumGUEST())->setFocus();
            cls->setFocus();
            (member ? DetailsDriver(d).BtnCancelTWC() : DetailsDriver(d).BtnCancelGUEST())->setFocus();
            (member ? DetailsDriver(d).BtnCancelTWC() : DetailsDriver(d).BtnCancelGUEST())->Click();
            EXPECT_FALSE(d.isVisible());
            return d.ModalResult();
        });
        if (member)
            w.btnTWCManualSignOnClick();
        else
            w.btnGuestSignInClick();
        EXPECT_EQ(dialogs.texts(), QStringList{"SOAddDetails"});
    }
    EXPECT_EQ(db->value("SELECT COUNT(*) FROM tblracescoresheet"), "0");

    // the club boat's helm-name question: every key and button a finger high
    plover::THelmNameDlg& helm = plover::HelmNameDlg();
    helm.show();
    for (QAbstractButton* b : helm.findChildren<QAbstractButton*>()) {
        if (b->isVisibleTo(&helm)) {
            EXPECT_GE(b->height(), 44) << b->text().toStdString();
        }
    }
    EXPECT_LE(helm.height(), 720 - 30);
    helm.hide();
}

TEST_F(SignOnTest, TheDetailsKeysAreLettersBesideANumberPadAndTypeIntoTheFocusedField)
{
    REQUIRE_TEST_SERVER();
    startOnDatabase(false);
    TSignOn& w = win();
    // each keyboard's rows, captions in key order
    auto keyRows = [](const TTouchKeyboard& k) {
        QStringList rows;
        for (int i = 0; i < k.KeyCount(); ++i) {
            const int r = k.KeyAt(i).row;
            while (rows.size() <= r)
                rows << QString();
            rows[r] += (rows[r].isEmpty() ? "" : "|") + k.KeyAt(i).caption;
        }
        return rows;
    };
    plover::TSOAddDetails& form = *SignOnDriver(w).SOAddDetails();
    EXPECT_EQ(keyRows(*DetailsDriver(form).ASTKbd2()), (QStringList{"Q|W|E|R|T|Y|U|I|O|P", "Tab|A|S|D|F|G|H|J|K|L|Back",
                                                   "Caps Lock|Z|X|C|V|B|N|M|-|Clear", "OK|Space|OK"}));
    EXPECT_EQ(keyRows(*DetailsDriver(form).AdvSmoothTouchKeyBoard1()), (QStringList{"7|8|9", "4|5|6", "1|2|3", ".|0|Back"}));
    EXPECT_EQ(DetailsDriver(form).ASTKbd2()->KeyAt(plover::TSOAddDetails::KeyClear).caption, "Clear");
    EXPECT_EQ(DetailsDriver(form).ASTKbd2()->KeyAt(plover::TSOAddDetails::KeyOK2).caption, "OK");

    dialogs.clear();
    dialogs.onForm([&](QWidget& f) {
        auto& d = static_cast<plover::TSOAddDetails&>(f);
        showDetails(d);
        testsupport::KeepPicture(d, "plover-details");
        // every key a finger wide and high, no key over another, the form on a 720 px screen
        std::vector<std::pair<QString, QRect>> placed;
        for (TTouchKeyboard* k : {DetailsDriver(d).ASTKbd2(), DetailsDriver(d).AdvSmoothTouchKeyBoard1()}) {
            for (int i = 0; i < k->KeyCount(); ++i) {
                QWidget* b = k->KeyButton(i);
                EXPECT_TRUE(b->isVisibleTo(&d)) << k->KeyAt(i).caption.toStdString();
                EXPECT_GE(b->height(), 44) << k->KeyAt(i).caption.toStdString();
                EXPECT_GE(b->width(), 44) << k->KeyAt(i).caption.toStdString();
                const QRect at(b->mapTo(&d, QPoint(0, 0)), b->size());
                for (const auto& [caption, other] : placed)
                    EXPECT_FALSE(at.intersects(other)) << caption.toStdString() << " / " << k->KeyAt(i).caption.toStdString();
                EXPECT_TRUE(d.rect().contains(at)) << k->KeyAt(i).caption.toStdString();
                placed.emplace_back(k->KeyAt(i).caption, at);
            }
        }
        EXPECT_LE(d.height(), 720 - 30);
        shot(d, "details-keys");
        TTouchKeyboard& letters = *DetailsDriver(d).ASTKbd2();
        TTouchKeyboard& pad = *DetailsDriver(d).AdvSmoothTouchKeyBoard1();
        // the sail number on the pad, its Back mending a slip; Tab moves on and types nothing
        DetailsDriver(d).SailnumTWC()->setFocus();
        typeOn(d, "12.5");
        pad.PressKey(keyOf(pad, "Back"));
        pad.PressKey(keyOf(pad, "Back"));
        EXPECT_EQ(DetailsDriver(d).SailnumTWC()->text(), "12");
        letters.PressKey(plover::TSOAddDetails::KeyTab);
        EXPECT_TRUE(focusIn(DetailsDriver(d).HelmTWC()));
        EXPECT_EQ(DetailsDriver(d).SailnumTWC()->text(), "12");
        // a double-barrelled name on the letter keys, into the focused list
        typeOn(d, "ann smith-jonesx");
        letters.PressKey(plover::TSOAddDetails::KeyBack);
        EXPECT_EQ(DetailsDriver(d).HelmTWC()->currentText(), "ANN SMITH-JONES");
        letters.PressKey(plover::TSOAddDetails::KeyTab);
        EXPECT_TRUE(focusIn(DetailsDriver(d).CrewTWC()));
        typeOn(d, "bo");
        letters.PressKey(plover::TSOAddDetails::KeyClear);
        EXPECT_EQ(DetailsDriver(d).CrewTWC()->text(), "");
        EXPECT_EQ(DetailsDriver(d).HelmTWC()->currentText(), "ANN SMITH-JONES");
        DetailsDriver(d).classTWC()->setFocus();
        typeOn(d, "laser");
        letters.PressKey(plover::TSOAddDetails::KeyTab);
        EXPECT_TRUE(focusIn(DetailsDriver(d).SailnumTWC()));
        EXPECT_EQ(DetailsDriver(d).classTWC()->currentText(), "Laser");
        // the right-hand OK key is the form's OK
        letters.PressKey(plover::TSOAddDetails::KeyOK2);
        EXPECT_FALSE(d.isVisible());
        return d.ModalResult();
    });
    yes();
    w.btnTWCManualSignOnClick();
    EXPECT_EQ(dialogs.texts().first(), "SOAddDetails");
    EXPECT_EQ(db->value("SELECT CONCAT(rcsClass, '|', rcsSailNumber, '|', rcsHelmName, '|', rcsSeries) FROM tblracescoresheet"),
              "Laser|12|" + ProperName("ANN SMITH-JONES") + "|Handicap");
}

TEST_F(SignOnTest, TheSeriesListsSayEachMistakeOnceAndCancelStillCloses)
{
    REQUIRE_TEST_SERVER();
    startOnDatabase(false);
    TSignOn& w = win();
    const QString noClass = "Please enter the boat CLASS first", badSeries = "Please select a valid Series and/or Class";
    // a club member enters the series list before giving a class
    dialogs.clear();
    dialogs.onForm([&](QWidget& f) {
        auto& d = static_cast<plover::TSOAddDetails&>(f);
        showDetails(d);
        DetailsDriver(d).SeriesTWC()->setFocus();
        EXPECT_EQ(dialogs.texts(), (QStringList{"SOAddDetails", noClass}));
        EXPECT_TRUE(focusIn(DetailsDriver(d).classTWC())) << "the class list is where the helm goes on";
        // leaving the class list, and coming back to it, says nothing more
        for (QWidget* field : std::initializer_list<QWidget*>{DetailsDriver(d).SailnumTWC(), DetailsDriver(d).classTWC(), DetailsDriver(d).HelmTWC(), DetailsDriver(d).classTWC()})
            field->setFocus();
        EXPECT_EQ(dialogs.texts().size(), 2);
        DetailsDriver(d).BtnCancelTWC()->setFocus();
        DetailsDriver(d).BtnCancelTWC()->Click();
        EXPECT_FALSE(d.isVisible()) << "Cancel closes at the first tap";
        return d.ModalResult();
    });
    w.btnTWCManualSignOnClick();
    EXPECT_EQ(dialogs.texts(), (QStringList{"SOAddDetails", noClass}));

    // a series typed wrong: said once when the list is left, never when left for OK or Cancel
    struct Panel {
        bool member;
        std::function<QComboBox*(plover::TSOAddDetails&)> cls, series;
        std::function<QWidget*(plover::TSOAddDetails&)> next;
        std::function<platform::TButton*(plover::TSOAddDetails&)> ok, cancel;
    };
    const Panel panels[] = {
        {true, [](auto& d) { return DetailsDriver(d).classTWC(); }, [](auto& d) { return DetailsDriver(d).SeriesTWC(); }, [](auto& d) { return DetailsDriver(d).CrewTWC(); },
         [](auto& d) { return DetailsDriver(d).btnOkTWC(); }, [](auto& d) { return DetailsDriver(d).BtnCancelTWC(); }},
        {false, [](auto& d) { return DetailsDriver(d).classGUEST(); }, [](auto& d) { return DetailsDriver(d).SeriesGUEST(); },
         [](auto& d) { return DetailsDriver(d).ClubGUEST(); }, [](auto& d) { return DetailsDriver(d).btnOkGUEST(); }, [](auto& d) { return DetailsDriver(d).BtnCancelGUEST(); }},
    };
    for (const Panel& p : panels) {
        SCOPED_TRACE(p.member ? "club member" : "guest");
        dialogs.clear();
        dialogs.onForm([&](QWidget& f) {
            auto& d = static_cast<plover::TSOAddDetails&>(f);
            showDetails(d);
            for (auto [field, text] : std::initializer_list<std::pair<QWidget*, QString>>{
                     {p.cls(d), "laser"},
                     {p.member ? static_cast<QWidget*>(DetailsDriver(d).SailnumTWC()) : DetailsDriver(d).SailNumGUEST(), "5150"},
                     {p.member ? static_cast<QWidget*>(DetailsDriver(d).HelmTWC()) : DetailsDriver(d).HelmGUEST(), "eve hart"},
                     {DetailsDriver(d).ClubGUEST(), "bala"}}) {
                if (field->isVisibleTo(&d)) {
                    field->setFocus();
                    typeOn(d, text);
                }
            }
            QComboBox* series = p.series(d);
            series->setFocus();
            EXPECT_EQ(series->currentText(), "Handicap") << "the class's series, without a word";
            DetailsDriver(d).ASTKbd2()->PressKey(plover::TSOAddDetails::KeyClear);
            typeOn(d, "hcap");
            p.next(d)->setFocus();
            EXPECT_EQ(dialogs.texts(), (QStringList{"SOAddDetails", badSeries}));
            // a text that is one of the series takes its spelling
            series->setFocus();
            DetailsDriver(d).ASTKbd2()->PressKey(plover::TSOAddDetails::KeyClear);
            typeOn(d, "handicap");
            p.next(d)->setFocus();
            EXPECT_EQ(series->currentText(), "Handicap");
            // left wrong for OK: only OK's own message
            series->setFocus();
            DetailsDriver(d).ASTKbd2()->PressKey(plover::TSOAddDetails::KeyClear);
            typeOn(d, "hcap");
            p.ok(d)->setFocus();
            p.ok(d)->Click();
            EXPECT_TRUE(d.isVisible());
            EXPECT_EQ(dialogs.texts(), (QStringList{"SOAddDetails", badSeries, "Series is not recognised! - please re-select"}));
            // left wrong for Cancel: no message, and the form closes at the first tap
            series->setFocus();
            typeOn(d, "zz");
            p.cancel(d)->setFocus();
            p.cancel(d)->Click();
            EXPECT_FALSE(d.isVisible());
            return d.ModalResult();
        });
        if (p.member)
            w.btnTWCManualSignOnClick();
        else
            w.btnGuestSignInClick();
        EXPECT_EQ(dialogs.texts().size(), 3) << dialogs.texts().join(" / ").toStdString();
    }
    EXPECT_EQ(db->value("SELECT COUNT(*) FROM tblracescoresheet"), "0");
}

// ---- the window itself ---------------------------------------------------------------------------

TEST_F(SignOnTest, WindowForTouchAndPrinting)
{
    REQUIRE_TEST_SERVER();
    startOnDatabase(false);
    TSignOn& w = win();
    yes();
    tapBoat("John Smith");
    w.show();
    w.SeekEditEnter(SignOnDriver(w).edHelmSeek());
    SignOnDriver(w).edHelmSeek()->setText("s");
    shot(w, "signon");
    EXPECT_EQ(w.grab().size(), QSize(1280, 720));
    for (auto* b : w.findChildren<QAbstractButton*>()) {
        if (b->isVisibleTo(&w)) {
            EXPECT_GE(b->height(), 44) << b->text().toStdString();
        }
    }
    EXPECT_GE(SignOnDriver(w).boatlist()->RowHeight(1), 44);
    EXPECT_GE(SignOnDriver(w).ACGRaceList()->RowHeight(1), 44);

    // printing asks the access code and, with no printer, writes a PDF
    folder.write("Ploverconfig.ini", "[Installation]\nDATADIR=data\nPrintAccessCode=4321\n" + goodSection());
    dm().Settings.SetIniFileName(folder.file("Ploverconfig.ini"));
    dialogs.answerInput("1111");
    w.BtnPrintRaceGridClick();
    EXPECT_TRUE(dialogs.texts().join("\n").contains("Wrong access code"));
    dialogs.answerInput("4321");
    w.BtnPrintRaceGridClick();
    ASSERT_FALSE(w.LastPrintFile.isEmpty());
    QFile pdf(w.LastPrintFile);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5).startsWith("%PDF"));

    // closing by hand asks; race control's close does not
    dialogs.onForm([](QWidget&) { return platform::mrCancel; });
    EXPECT_FALSE(w.Close());
    EXPECT_TRUE(w.isVisible());
    w.Cmd_CloseSignOnForm();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.RaceListPanel().Count(), 0);
}

TEST_F(SignOnTest, TheFlightListShowsEveryFlightFromTheFirstWithItsProgress)
{
    REQUIRE_TEST_SERVER();
    startOnDatabase(false);
    TSignOn& w = win();
    w.show();
    QListWidget* list = SignOnDriver(w).FlightListBox1();
    const QStringList flights = QString(kFlights).split('#', Qt::SkipEmptyParts);
    plover::LoadFlightList(list, flights);
    for (QLabel* l : {SignOnDriver(w).FlightListHeader(), SignOnDriver(w).FlightListFooter()})
        l->show();
    SignOnDriver(w).ImageSignOnP()->hide();
    // a boat start shows two lines of race state over the flights
    plover::ShowRaceStateLabel(SignOnDriver(w).LblRaceState(), 21, "Spring Series: Race 1 14:30", true);
    QCoreApplication::processEvents();
    // header, flights and footer one under the other, inside the window
    EXPECT_LE(SignOnDriver(w).LblRaceState()->geometry().bottom(), SignOnDriver(w).FlightListHeader()->geometry().top());
    EXPECT_LE(SignOnDriver(w).FlightListHeader()->geometry().bottom(), list->geometry().top());
    EXPECT_LE(list->geometry().bottom(), SignOnDriver(w).FlightListFooter()->geometry().top());
    EXPECT_LE(SignOnDriver(w).FlightListFooter()->mapTo(&w, QPoint(0, SignOnDriver(w).FlightListFooter()->height())).y(), w.height());
    auto inView = [list](int i) { return list->viewport()->rect().contains(list->visualItemRect(list->item(i))); };
    // sign-on opens, flights start and are recalled, the race ends: every flight stays in view
    for (int state : {21, 41, 42, 43, 53, 81, 22}) {
        plover::ShowFlightListTexts(SignOnDriver(w).FlightListHeader(), SignOnDriver(w).FlightListFooter(), state, false, 0);
        plover::ShowFlightEvent(list, state);
        QCoreApplication::processEvents();
        for (int i = 0; i < list->count(); ++i)
            EXPECT_TRUE(inView(i)) << "flight " << i + 1 << " after " << state;
        EXPECT_EQ(list->verticalScrollBar()->value(), 0) << state;
    }
    // a short list: the whole-list marks still scroll back to the first flight
    list->setFixedHeight(2 * plover::FlightItemHeight);
    plover::ShowFlightEvent(list, 45);
    EXPECT_FALSE(inView(0));
    plover::ShowFlightEvent(list, 71);
    QCoreApplication::processEvents();
    EXPECT_TRUE(inView(0));
    list->setMinimumHeight(6 * plover::FlightItemHeight + 2 * list->frameWidth());
    list->setMaximumHeight(QWIDGETSIZE_MAX);
    QCoreApplication::processEvents();

    // progress bars: a range, then all; cleared by a postponement and by a new race
    plover::SetFlightProgress(list, 1, 2, 60, true);
    EXPECT_EQ(list->item(1)->data(plover::FlightProgressRole).toInt(), 60);
    EXPECT_TRUE(list->item(2)->data(plover::FlightProgressShownRole).toBool());
    EXPECT_FALSE(list->item(0)->data(plover::FlightProgressShownRole).toBool());
    EXPECT_FALSE(list->item(3)->data(plover::FlightProgressShownRole).toBool());
    plover::SetFlightProgress(list, 4, -1, 30, true);   // to the last
    EXPECT_TRUE(list->item(5)->data(plover::FlightProgressShownRole).toBool());
    shot(w, "signon-flights");
    plover::ShowFlightEvent(list, 71);
    for (int i = 0; i < list->count(); ++i) {
        EXPECT_FALSE(list->item(i)->data(plover::FlightProgressShownRole).toBool()) << i;
        EXPECT_EQ(list->item(i)->data(plover::FlightProgressRole).toInt(), 0) << i;
    }
    plover::SetAllFlightProgress(list, 80, true);
    plover::LoadFlightList(list, flights);   // the next race
    EXPECT_FALSE(list->item(0)->data(plover::FlightProgressShownRole).toBool());
}

TEST_F(SignOnTest, TheDeveloperMenuShowsCrewNamesUnderTheRaceList)
{
    REQUIRE_TEST_SERVER();
    startOnDatabase(false);
    TSignOn& w = win();
    platform::TStringGrid& g = *SignOnDriver(w).ACGRaceList();
    yes();
    tapBoat("John Smith");   // crewed by Ann Crew
    yes();
    tapBoat("Bob Goldsmith");   // single-handed: no crew
    ASSERT_EQ(w.RaceListPanel().Count(), 2);
    const int helm = TSignOn::HelmCol(g);
    auto rowOf = [&](const QString& name) { return g.FindInColumn(helm, name, 1, true); };
    EXPECT_EQ(g.CellNote(helm, rowOf("John Smith")), "");   // off until asked for

    plover::TSoMain& f = app->soMain();
    auto reply = [this](bool yes) { dialogs.onForm([yes](QWidget&) { return yes ? platform::mrOk : platform::mrCancel; }); };
    reply(true);    // show crew names?
    reply(true);    // permanent?
    FrontDriver(f).Option("PopUpShowCrewName")->trigger();
    EXPECT_TRUE(dm().Settings.ShowCrew);
    EXPECT_TRUE(FrontDriver(f).Option("PopUpShowCrewName")->isChecked());
    EXPECT_TRUE(folder.read("Ploverconfig.ini").contains("ShowCrew=1"));
    EXPECT_EQ(g.CellNote(helm, rowOf("John Smith")), "Crew: Ann Crew");
    EXPECT_EQ(g.Cells(helm, rowOf("John Smith")), "John Smith");   // searches still find the helm alone
    EXPECT_GE(g.RowHeight(rowOf("John Smith")), 60);
    EXPECT_EQ(g.CellNote(helm, rowOf("Bob Goldsmith")), "");
    EXPECT_EQ(g.RowHeight(rowOf("Bob Goldsmith")), 44);
    // an entry signed on later, and a reload, show it too
    yes();
    tapBoat("Jim Jones");
    w.RaceListPanel().Load();
    EXPECT_EQ(g.CellNote(helm, rowOf("John Smith")), "Crew: Ann Crew");
    w.resize(1280, 720);
    w.show();
    shot(w, "signon-crew");

    // off again, for now only
    reply(false);
    reply(false);
    FrontDriver(f).Option("PopUpShowCrewName")->trigger();
    EXPECT_FALSE(dm().Settings.ShowCrew);
    EXPECT_FALSE(FrontDriver(f).Option("PopUpShowCrewName")->isChecked());
    EXPECT_EQ(g.CellNote(helm, rowOf("John Smith")), "");
    EXPECT_EQ(g.RowHeight(rowOf("John Smith")), 44);
    EXPECT_TRUE(folder.read("Ploverconfig.ini").contains("ShowCrew=1"));
}

TEST_F(SignOnTest, EveryHelpButtonTellsHowToSignOnAndWhereHelpIs)
{
    createApp("[Installation]\nDATADIR=data\n");
    plover::TSoMain& f = app->soMain();
    for (platform::TButton* help : {SignOnDriver(win()).BtnHelp(), FrontDriver(f).HomeBtn_Help()}) {
        dialogs.clear();
        help->click();
        ASSERT_EQ(dialogs.shown().size(), 1u) << help->text().toStdString();
        EXPECT_EQ(dialogs.shown()[0].text, plover::HelpText(3));
        EXPECT_TRUE(dialogs.shown()[0].text.contains("ask the race officer at race control"));
    }
    f.resize(1024, 768);
    f.show();
    EXPECT_GE(FrontDriver(f).HomeBtn_Help()->height(), 44);
    shot(f, "front-help");
}

TEST_F(SignOnTest, FrontWindowOpensSignOnForAnEventNamedWithQuotes)
{
    REQUIRE_TEST_SERVER();
    const QString event = "O'Brien's Cup; DROP TABLE tblraces; --";
    startOnDatabase(false, event);
    TSignOn& w = win();
    w.Cmd_CloseSignOnForm();
    Q_EMIT app->soMain().signOnRequested();   // the developer menu's way back in
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.fSoFormState, 1);
    yes();
    tapBoat("Zoë O'Brien");
    EXPECT_EQ(db->value("SELECT CONCAT(rcsEventName, '|', rcsHelmName, '|', rcsSeries, '|', rcsStartPosition) "
                        "FROM tblracescoresheet"),
              event + "|Zoë O'Brien|Handicap|1");
    EXPECT_EQ(db->value("SELECT COUNT(*) FROM tblraces"), "4");

    // an event whose boat list cannot be loaded says so
    w.Cmd_CloseSignOnForm();
    dm().RaceRecords.ThisRace.sEventName = "An Event Without Boats";
    SignOnDriver(w).boatlist()->SetRowCount(2);
    w.DoActivate();
    EXPECT_TRUE(dialogs.texts().join("\n").contains("Oops: problem loading the list of boats from DB"));
}

TEST_F(SignOnTest, RaceListNewestFirstCheckBoxesAndALostConnection)
{
    REQUIRE_TEST_SERVER();
    startOnDatabase(false);
    TSignOn& w = win();
    for (auto [helm, at] : {std::pair{"A Early", "10:01"}, {"C Late", "10:05"}, {"B Middle", "10:03"}})
        db->exec(QStringLiteral("INSERT INTO tblracescoresheet (rcsEventName, rcsDate, rcsRaceNumber, rcsClass, "
                                "rcsHelmName, rcsSailNumber, rcsSignOnTime) VALUES ('Spring Series', CURDATE(), 1, "
                                "'Laser', '%1', '1', CONCAT(CURDATE(), ' %2:00'))")
                     .arg(helm, at));
    w.RaceListPanel().Refresh();
    ASSERT_EQ(w.RaceListPanel().Count(), 3);
    EXPECT_EQ(SignOnDriver(w).ACGRaceList()->Cols(w.RaceListPanel().fHelmCol).mid(1), (QStringList{"C Late", "B Middle", "A Early"}));
    EXPECT_TRUE(SignOnDriver(w).ACGRaceList()->Cells(w.RaceListPanel().fSignOnTimeCol, 1).endsWith(" 10:05:00"));

    // unticking "Signed On" and answering no ticks it again; yes signs the helm out
    dialogs.onForm([](QWidget&) { return platform::mrCancel; });
    SignOnDriver(w).ACGRaceList()->SetCheckBoxState(w.RaceListPanel().fSignOnCol, 2, false);
    w.ACGRaceListCheckBoxClick(w.RaceListPanel().fSignOnCol, 2, false);
    EXPECT_TRUE(SignOnDriver(w).ACGRaceList()->GetCheckBoxState(w.RaceListPanel().fSignOnCol, 2));
    EXPECT_EQ(db->value("SELECT COUNT(*) FROM tblracescoresheet"), "3");
    yes();
    w.ACGRaceListDblClickCell(2, w.RaceListPanel().fSignOnCol);
    EXPECT_EQ(db->value("SELECT GROUP_CONCAT(rcsHelmName ORDER BY rcsHelmName) FROM tblracescoresheet"), "A Early,C Late");

    // the server drops the connection: the sign-on reconnects and is written all the same
    db->killOtherSessions();
    yes();
    tapBoat("John Smith");
    EXPECT_EQ(rowsOf("John Smith"), "1:Handicap:1:Ann Crew:0:11");
    EXPECT_EQ(w.RaceListPanel().Count(), 3);
}

TEST_F(SignOnTest, DemoDayDefaultRace)
{
    REQUIRE_TEST_SERVER();
    createApp("[Installation]\nDATADIR=data\n" + goodSection());
    db->loadFile(testsupport::sourcePath("db/demo.sql"));
    connectAll();
    app->soMain().Tag = 1;
    TSignOn& w = win();
    // the default race of the listing event, one Handicap flight, once race control opened sign-on
    dm().SignOnRaces.SetSignOnOpen(true);
    Q_EMIT app->soMain().signOnRequested();
    ASSERT_GT(SignOnDriver(w).boatlist()->RowCount(), 5);
    const int first = 1;
    const QString helm = SignOnDriver(w).boatlist()->Cells(TSignOn::HelmCol(*SignOnDriver(w).boatlist()), first);
    const QString sail = SignOnDriver(w).boatlist()->Cells(TSignOn::SailNumCol(*SignOnDriver(w).boatlist()), first);
    w.SeekEditEnter(SignOnDriver(w).edSailSeek());
    SignOnDriver(w).edSailSeek()->setText(sail);
    ASSERT_EQ(w.Keyboard().SignKeyCaption(), "Sign IN");
    const int before = db->value("SELECT COUNT(*) FROM tblracescoresheet").toInt();
    w.Keyboard().KeyClick(w.Keyboard().SignKeyIndex());
    EXPECT_EQ(db->value("SELECT COUNT(*) FROM tblracescoresheet").toInt(), before + 1);
    EXPECT_EQ(db->value("SELECT CONCAT(rcsRaceNumber, ':', rcsSignedOn, rcsStarted, ':', rcsStartPosition) FROM "
                        "tblracescoresheet WHERE rcsHelmName = '" + QString(helm).replace("'", "''")
                        + "' AND rcsDate = CURDATE() AND rcsEventName = '" + dm().RaceRecords.ThisRace.sEventName + "'"),
              "1:11:1");

    // the demo club's own boats ask who sails them
    QString asked;
    dialogs.onForm([&](QWidget& f) {
        asked = f.objectName();
        HelmNameDriver(static_cast<plover::THelmNameDlg&>(f)).edRealHelmName()->setText("pat rowe");
        return platform::mrOk;
    });
    yes();
    w.ClearSearch();
    tapBoat("Club Topper");
    EXPECT_EQ(asked, "HelmNameDlg");
    EXPECT_EQ(db->value("SELECT CONCAT(rcsClass, '|', rcsSailNumber) FROM tblracescoresheet WHERE rcsHelmName = 'Pat Rowe'"),
              "Topper|C41");
}
