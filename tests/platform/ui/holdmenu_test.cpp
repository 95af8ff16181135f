// A press held still opens a widget's pop-up menu as a right-click does; taps, slides, drags and
// other buttons open none. The hold's timer is ticked by hand.
#include "platform/ui/holdmenu.h"

#include <QApplication>
#include <QLabel>
#include <QStandardItemModel>
#include <QTableView>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <optional>

namespace {

// A finger (or mouse) event delivered as the window system would, passed up while not taken.
void finger(QWidget* w, QEvent::Type type, Qt::MouseButton button, QPoint at)
{
    static ulong stamp = 0;
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent e(type, at, w->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : button, held, {});
    e.setTimestamp(++stamp);
    QApplication::sendEvent(w, &e);
}
void press(QWidget* w, Qt::MouseButton b, QPoint at) { finger(w, QEvent::MouseButtonPress, b, at); }
void release(QWidget* w, Qt::MouseButton b, QPoint at) { finger(w, QEvent::MouseButtonRelease, b, at); }
void slide(QWidget* w, QPoint to) { finger(w, QEvent::MouseMove, Qt::LeftButton, to); }

// A panel with a pop-up menu asked for by signal, and a label on it that takes no presses.
struct Panel {
    QWidget panel;
    QLabel* label = new QLabel(QStringLiteral("Flights"), &panel);
    platform::THoldForMenu hold{&panel};
    std::optional<QPoint> menuAt;

    Panel()
    {
        panel.resize(300, 200);
        label->setGeometry(100, 100, 80, 30);
        panel.setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(&panel, &QWidget::customContextMenuRequested, &panel, [this](const QPoint& p) { menuAt = p; });
        hold.Watch(&panel);
        panel.show();
    }
};

// A grid whose drags are recorded rather than run.
struct DragView : QTableView {
    bool dragged = false;
    void startDrag(Qt::DropActions) override { dragged = true; }
};

} // namespace

TEST(HoldForMenu, AHeldPressAsksForTheMenuWhereTheFingerIs)
{
    Panel p;
    press(&p.panel, Qt::LeftButton, QPoint(20, 30));
    EXPECT_TRUE(p.hold.Holding());
    EXPECT_FALSE(p.menuAt);   // not before the hold is up
    p.hold.Timer().Tick();
    ASSERT_TRUE(p.menuAt);
    EXPECT_EQ(*p.menuAt, QPoint(20, 30));
    EXPECT_FALSE(p.hold.Holding());
    // The release that ends the hold asks for nothing more.
    p.menuAt.reset();
    release(&p.panel, Qt::LeftButton, QPoint(20, 30));
    p.hold.Timer().Tick();
    EXPECT_FALSE(p.menuAt);

    // A hold on a child that does not take the press gives its parent's menu, at the parent's point.
    press(p.label, Qt::LeftButton, QPoint(5, 6));
    p.hold.Timer().Tick();
    ASSERT_TRUE(p.menuAt);
    EXPECT_EQ(*p.menuAt, QPoint(105, 106));
    release(p.label, Qt::LeftButton, QPoint(5, 6));
}

TEST(HoldForMenu, TapsSlidesAndOtherButtonsOpenNoMenu)
{
    const int drift = std::min(8, QApplication::startDragDistance());
    const struct {
        const char* name;
        Qt::MouseButton button;
        std::optional<QPoint> moveTo;
        bool release;
    } cases[] = {
        {"tap", Qt::LeftButton, std::nullopt, true},
        {"slide", Qt::LeftButton, QPoint(20 + drift, 30), false},
        {"right button press", Qt::RightButton, std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Panel p;
        press(&p.panel, c.button, QPoint(20, 30));
        if (c.moveTo)
            slide(&p.panel, *c.moveTo);
        if (c.release)
            release(&p.panel, c.button, c.moveTo.value_or(QPoint(20, 30)));
        EXPECT_FALSE(p.hold.Holding());
        p.hold.Timer().Tick();
        EXPECT_FALSE(p.menuAt);
        if (!c.release)
            release(&p.panel, c.button, c.moveTo.value_or(QPoint(20, 30)));
    }

    // A finger that trembles by less than a slide is still holding.
    Panel p;
    press(&p.panel, Qt::LeftButton, QPoint(20, 30));
    slide(&p.panel, QPoint(21, 31));
    p.hold.Timer().Tick();
    EXPECT_TRUE(p.menuAt);
    release(&p.panel, Qt::LeftButton, QPoint(21, 31));
}

TEST(HoldForMenu, AHoldThatStartsADragOnAGridOpensNoMenu)
{
    QStandardItemModel model(3, 2);
    DragView view;
    view.setModel(&model);
    view.setDragEnabled(true);
    view.setDragDropMode(QAbstractItemView::DragDrop);
    view.setContextMenuPolicy(Qt::CustomContextMenu);
    std::optional<QPoint> menuAt;
    QObject::connect(&view, &QWidget::customContextMenuRequested, &view, [&](const QPoint& p) { menuAt = p; });
    platform::THoldForMenu hold(&view);
    hold.Watch(view.viewport());
    view.resize(300, 200);
    view.show();

    const QPoint cell = view.visualRect(model.index(1, 0)).center();
    view.setCurrentIndex(model.index(1, 0));   // a selected row is dragged, not selected further
    press(view.viewport(), Qt::LeftButton, cell);
    for (int step = 1; step <= 3; ++step)
        slide(view.viewport(), cell + QPoint(0, step * QApplication::startDragDistance()));
    hold.Timer().Tick();
    EXPECT_TRUE(view.dragged);
    EXPECT_FALSE(menuAt);
    release(view.viewport(), Qt::LeftButton, cell);

    // Held still on the grid, the grid's own menu comes at the point in its viewport.
    press(view.viewport(), Qt::LeftButton, cell);
    hold.Timer().Tick();
    ASSERT_TRUE(menuAt);
    EXPECT_EQ(*menuAt, cell);
    release(view.viewport(), Qt::LeftButton, cell);
}
