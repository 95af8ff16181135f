// A row of the results grid moved by a real drag of the pointer, touch only: "Enable Drag n Drop"
// ticked in the grid's menu opened by a press held still, then the row dragged from the third place onto the first goes before it, the sign-on
// station's messages are not polled while the finger holds the row, and polling goes on after.
#include "tests/desktop/bench.h"
#include "tests/results/resultsfixture.h"
#include "tests/support/pictures.h"

#include "kestrelcore/dm2.h"
#include "platform/ui/holdmenu.h"

#include <QFontInfo>
#include <QMenu>
#include <QTest>

using namespace desktop;

namespace {

class ResultsDragOnTheScreen : public restest::ResultsFixture {
protected:
    void SetUp() override
    {
        ResultsFixture::SetUp();
        if (IsSkipped())
            return;
        dm2 = std::make_unique<TDM2>(dm1->DBConnections, *dm1);
        raceLink.Plug(dm2.get());
        addEntry("101", "Ann", "A", 1, "1");
        addEntry("102", "Bob", "A", 1, "2");
        addEntry("103", "Cat", "A", 1, "3");
        addEntry("104", "Dan", "A", 1, "4");
        dm1->Settings.ResultsDragDrop = false;
        open();
        win->show();
        ASSERT_TRUE(WaitFor("the results window active", [this] { return win->isActiveWindow(); }));
    }
    void TearDown() override
    {
        if (dm2)
            dm2->StopPolling();
        if (win)
            win->hide();
        raceLink.Plug(nullptr);
        dm2.reset();
        ResultsFixture::TearDown();
    }
    QStringList shownHelms()
    {
        QStringList helms;
        for (int i = 0; i < win->ShownRows(); ++i)
            helms << win->Model()->Cell(results::cHelmName, win->ShownRow(i));
        return helms;
    }
    // The helm cell of the row shown at `place` (0 first), in the grid's viewport.
    QRect shownRow(int place)
    {
        const QModelIndex cell = win->View()->mapFromSource(win->Model()->index(win->ShownRow(place), results::cHelmName));
        return ui().Grid().visualRect(cell);
    }

    std::unique_ptr<TDM2> dm2;
    TouchOnly touchOnly;
};

} // namespace

TEST_F(ResultsDragOnTheScreen, RowThreeDraggedOntoRowOneComesFirst)
{
    // A finger held still on the grid opens its menu (the hold's time is ticked, not waited for);
    // a tap there ticks "Enable Drag n Drop".
    ASSERT_FALSE(ui().Action("actnDragDrop").isChecked());
    auto* hold = win->findChild<platform::THoldForMenu*>(QStringLiteral("holdForMenu"));
    ASSERT_TRUE(hold);
    QWidget& grid = *ui().Grid().viewport();
    const QPoint held = grid.mapTo(win.get(), shownRow(3).center());
    QTest::mousePress(win->windowHandle(), Qt::LeftButton, {}, held);
    ASSERT_TRUE(hold->Holding());
    hold->Timer().Tick();
    QMenu& menu = ui().Menu("Users_popUpMenu");
    ASSERT_TRUE(WaitFor("the menu shown", [&] { return menu.isVisible(); }));
    QTest::mouseRelease(win->windowHandle(), Qt::LeftButton, {}, held);
    ASSERT_TRUE(menu.isVisible()) << "letting go of the hold closed the menu";
    // Its entries are a finger high, their text 16 px.
    for (QAction* a : menu.actions()) {
        if (!a->isSeparator())
            EXPECT_GE(menu.actionGeometry(a).height(), 44) << a->text().toStdString();
    }
    EXPECT_GE(QFontInfo(menu.font()).pixelSize(), 16);
    Tap(menu, menu.actionGeometry(&ui().Action("actnDragDrop")).center());
    ASSERT_TRUE(ui().Action("actnDragDrop").isChecked());
    ASSERT_TRUE(WaitFor("the menu closed and the results window active", [&] { return !menu.isVisible() && win->isActiveWindow(); }));
    ASSERT_EQ(shownHelms(), QStringList({"Ann", "Bob", "Cat", "Dan"}));
    dm2->StartPolling();
    RaceLinkPort& link = racing->RaceState.Link();
    ASSERT_TRUE(link.Polling());

    QWidget& rows = *ui().Grid().viewport();
    // Let go over the middle of the first row (its upper half: the row goes before it).
    std::optional<bool> pollingWhileDragged;
    Drag(rows, shownRow(2).center(), rows, shownRow(0).center() - QPoint(0, 4),
         [&] { pollingWhileDragged = link.Polling(); });

    ASSERT_TRUE(pollingWhileDragged.has_value()) << "no drag began\n" << OnScreen().toStdString();
    EXPECT_FALSE(*pollingWhileDragged) << "messages were polled while the row was held";
    EXPECT_TRUE(link.Polling()) << "polling did not start again after the drop";
    EXPECT_EQ(shownHelms(), QStringList({"Cat", "Ann", "Bob", "Dan"}));
    testsupport::KeepPicture(*win, "results-row-dragged");
}
