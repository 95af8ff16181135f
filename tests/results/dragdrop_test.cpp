// Rows of the results grid moved by drag and drop ("Enable Drag n Drop"): only while it is
// enabled, only in the grid (the score sheet keeps every value), with message polling paused
// while a row is dragged.
#include "tests/results/resultsfixture.h"

#include "kestrelcore/raceengine.h"
#include "platform/ini/inifile.h"
#include "platform/ui/holdmenu.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QStyleHints>
#include <QGuiApplication>

#include <functional>

using namespace results;
using restest::ResultsFixture;

namespace {

// The message link as the results window sees it: polling on or off, and what was asked.
struct PollingLink final : RaceLinkPort {
    void StopPolling() override
    {
        said << "poll off";
        on = false;
        if (whileStopped)
            whileStopped();
    }
    void StartPolling() override
    {
        said << "poll on";
        on = true;
    }
    bool Polling() override { return on; }
    void AddToSoMsgQueue(int) override {}
    void ProcessSoMsgQueue() override {}
    bool SetTxMsgRec(int) override { return true; }
    bool SetTxMsgRec(int, const QString&) override { return true; }
    int SignOnStationState() override { return 21; }
    QString LastTxMsgInfo() override { return {}; }
    bool on = true;
    QStringList said;
    std::function<void()> whileStopped;   // what happens while a row is being dragged
};
struct NoBox final : RaceBoxPort {
    bool SendLBXLampCmd(const QString&, bool) override { return true; }
    bool Lbx_ALLOFF() override { return true; }
    bool ShortenCourseToggle(int) override { return true; }
};

class ResultsDragDropTest : public ResultsFixture {
protected:
    void SetUp() override
    {
        ResultsFixture::SetUp();
        if (IsSkipped())
            return;
        raceBox.Plug(&box);
        raceLink.Plug(&link);
        addEntry("101", "Ann", "A", 1, "2");
        addEntry("102", "Bob", "A", 1, "1");
        addEntry("103", "Cat", "B", 2);
        addEntry("104", "Dan", "B", 2, "DNF");
    }
    void TearDown() override
    {
        if (win)
            win->hide();
        ResultsFixture::TearDown();
    }
    void showWithDragDrop(bool on)
    {
        dm1->Settings.ResultsDragDrop = on;
        open();
        win->resize(1228, 697);
        win->show();
        QCoreApplication::processEvents();
    }
    QStringList shownHelms()
    {
        QStringList helms;
        for (int i = 0; i < win->ShownRows(); ++i)
            helms << win->Model()->Cell(cHelmName, win->ShownRow(i));
        return helms;
    }
    // Where a row is shown in the grid's viewport (its helm cell).
    QRect rowRect(const QString& helm)
    {
        return ui().Grid().visualRect(win->View()->mapFromSource(win->Model()->index(rowOf(helm), cHelmName)));
    }
    // What the grid's own drag of the helm's row carries.
    std::unique_ptr<QMimeData> dragData(const QString& helm)
    {
        QAbstractItemModel* m = ui().Grid().model();
        return std::unique_ptr<QMimeData>(m->mimeData({win->View()->mapFromSource(win->Model()->index(rowOf(helm), cHelmName))}));
    }
    // The data brought onto the grid and dropped at `at` in its viewport, as a drag does: the
    // drop comes only where the grid accepted the drag's last move (a real display delivers no
    // drop elsewhere).
    void drop(const QMimeData* data, const QPoint& at)
    {
        QWidget* vp = ui().Grid().viewport();
        QDragEnterEvent enter(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(vp, &enter);
        if (!enter.isAccepted())
            return;
        QDragMoveEvent move(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(vp, &move);
        if (!move.isAccepted())
            return;
        QDropEvent e(QPointF(at), Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(vp, &e);
    }
    void drop(const QString& helm, const QPoint& at) { drop(dragData(helm).get(), at); }
    // What the score sheet holds of every row.
    QString scoreSheet()
    {
        return db->value("SELECT GROUP_CONCAT(CONCAT_WS('/', rcsHelmName, rcsSailNumber, IFNULL(rcsPosition, '-'),"
                         " rcsLaps, IFNULL(rcsElapsed, '-')) ORDER BY rcsHelmName) FROM tblracescoresheet");
    }

    PollingLink link;
    NoBox box;
};

} // namespace

TEST_F(ResultsDragDropTest, ADroppedRowMovesInTheGridOnlyWhileEnabled)
{
    // Dropped on the upper half of a row it goes before it, on the lower half after it, below the
    // rows last.
    struct Case { bool enabled; const char* dragged; const char* onto; int dy; QStringList order; };
    const Case cases[] = {
        {true, "Dan", "Bob", -10, {"Ann", "Dan", "Bob", "Cat"}},
        {true, "Ann", "Cat", 10, {"Bob", "Cat", "Ann", "Dan"}},
        {true, "Bob", "Dan", 200, {"Ann", "Cat", "Dan", "Bob"}},
        {true, "Cat", "Cat", -10, {"Ann", "Bob", "Cat", "Dan"}},
        {true, "Dan", "Ann", -1, {"Dan", "Ann", "Bob", "Cat"}},   // the middle of a row
        {false, "Dan", "Bob", -10, {"Ann", "Bob", "Cat", "Dan"}},
    };
    for (const Case& c : cases) {
        showWithDragDrop(c.enabled);
        ASSERT_EQ(shownHelms(), QStringList({"Ann", "Bob", "Cat", "Dan"}));
        const QString before = scoreSheet();
        drop(c.dragged, rowRect(c.onto).center() + QPoint(0, c.dy));
        EXPECT_EQ(shownHelms(), c.order) << c.dragged << " onto " << c.onto << (c.enabled ? "" : ", not enabled");
        // The moved row is the one selected; nothing is written (the score sheet keeps no order).
        if (c.enabled) {
            EXPECT_EQ(win->Model()->Cell(cHelmName, win->SelectedRow()), c.dragged);
        }
        EXPECT_EQ(scoreSheet(), before);
        win->hide();
    }
}

TEST_F(ResultsDragDropTest, ADropKeepsTheOrderShownAndRefusesARowReadAgainMeanwhile)
{
    showWithDragDrop(true);
    // Sorted by sail number, highest first: the moved row goes where it is seen to go, and the
    // grid is no longer sorted.
    win->SortByColumn(cSailNumber);
    win->SortByColumn(cSailNumber);
    ASSERT_EQ(shownHelms(), QStringList({"Dan", "Cat", "Bob", "Ann"}));
    drop("Ann", rowRect("Cat").center() - QPoint(0, 10));
    EXPECT_EQ(shownHelms(), QStringList({"Dan", "Ann", "Cat", "Bob"}));
    EXPECT_EQ(win->View()->sortColumn(), -1);
    // The search shows some rows only: the others keep their places.
    win->FilterBySail("10");
    drop("Bob", rowRect("Dan").center() - QPoint(0, 10));
    win->FilterBySail(QString());
    EXPECT_EQ(shownHelms(), QStringList({"Bob", "Dan", "Ann", "Cat"}));

    // The rows are read again between the drag and the drop (Cat signed off): Ann's drag named
    // row 2, which is now Cat's place no more.
    const std::unique_ptr<QMimeData> data = dragData("Dan");
    db->exec("DELETE FROM tblracescoresheet WHERE rcsHelmName = 'Bob'");
    win->actnLoadScoreSheetExecute();
    const QStringList reread = shownHelms();
    drop(data.get(), rowRect(reread.value(0)).center() - QPoint(0, 10));
    EXPECT_EQ(shownHelms(), reread);
}

TEST_F(ResultsDragDropTest, PollingPausesWhileARowIsDragged)
{
    // Bob's row pressed and dragged down; it is dropped below the rows while the drag runs.
    const auto dragBob = [this] {
        QWidget* vp = ui().Grid().viewport();
        const QPoint from = rowRect("Bob").center();
        const int step = QGuiApplication::styleHints()->startDragDistance() + 5;
        QMouseEvent press(QEvent::MouseButtonPress, from, vp->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(vp, &press);
        for (int i = 1; i <= 2; ++i) {
            const QPoint to = from + QPoint(0, step * i);
            QMouseEvent move(QEvent::MouseMove, to, vp->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(vp, &move);
        }
        const QPoint end = from + QPoint(0, 2 * step);
        QMouseEvent release(QEvent::MouseButtonRelease, end, vp->mapToGlobal(end), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(vp, &release);
    };
    showWithDragDrop(true);
    QStringList orderWhileDragged;
    link.whileStopped = [&] {
        drop("Bob", rowRect("Dan").center() + QPoint(0, 200));
        orderWhileDragged = shownHelms();
    };
    dragBob();
    EXPECT_EQ(link.said, QStringList({"poll off", "poll on"}));
    EXPECT_EQ(orderWhileDragged, QStringList({"Ann", "Cat", "Dan", "Bob"}));
    EXPECT_TRUE(link.on);

    // Polling that was not running is not started by a drag.
    link.said.clear();
    link.on = false;
    dragBob();
    EXPECT_TRUE(link.said.isEmpty());
    EXPECT_FALSE(link.on);
}

TEST_F(ResultsDragDropTest, TheChoiceIsReadFromTheFileAndKeptForTheRunOnly)
{
    const QString ini = folder.file("KestrelUIconfig.ini");
    platform::IniFile(ini).writeString("Installation", "ResultsDragDrop", "1");
    dm1->Settings.ApplyInstallSettings();
    open();
    EXPECT_TRUE(ui().Action("actnDragDrop").isChecked());
    EXPECT_TRUE(ui().Grid().dragEnabled());
    EXPECT_TRUE(win->Model()->RowMoving);
    // Switched off from the grid's menu: for the rest of the run, not in the file.
    ui().Action("actnDragDrop").trigger();
    EXPECT_FALSE(ui().Grid().dragEnabled());
    EXPECT_FALSE(win->Model()->RowMoving);
    open();
    EXPECT_FALSE(ui().Action("actnDragDrop").isChecked());
    EXPECT_EQ(platform::IniFile(ini).readString("Installation", "ResultsDragDrop", ""), "1");
}

TEST_F(ResultsDragDropTest, APressHeldOnTheGridOpensItsMenuUnderTheFinger)
{
    open();
    win->show();
    auto* hold = win->findChild<platform::THoldForMenu*>(QStringLiteral("holdForMenu"));
    ASSERT_TRUE(hold);
    QWidget* rows = ui().Grid().viewport();
    const QPointF at(12, 12);
    QMouseEvent press(QEvent::MouseButtonPress, at, rows->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(rows, &press);
    hold->Timer().Tick();   // the hold's time is up
    QMenu* menu = &ui().Menu("Users_popUpMenu");
    ASSERT_TRUE(menu->isVisible());
    EXPECT_TRUE(menu->actions().contains(&ui().Action("actnDragDrop")));
    EXPECT_EQ(menu->pos(), rows->mapToGlobal(at.toPoint()));
    menu->hide();
    QMouseEvent release(QEvent::MouseButtonRelease, at, rows->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(rows, &release);
}
