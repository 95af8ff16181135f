// A press held still opens a widget's pop-up menu as a right-click does; taps, slides, drags and
// other buttons open none. The hold's timer is ticked by hand.
#include "platform/ui/holdmenu.h"

#include "platform/ui/buttons.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTimer>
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

// Takes the events of the types given on the widgets it watches, as a control that acts on them
// itself and keeps them from its parents.
struct Taker : QObject {
    std::vector<QEvent::Type> types;
    bool eventFilter(QObject*, QEvent* e) override
    {
        return std::find(types.begin(), types.end(), e->type()) != types.end();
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

TEST(HoldForMenu, ATapOrSlideThatAControlTakesBelowOpensNoMenu)
{
    // The label lets the press come up to the panel but acts on the release or the move itself
    // and keeps it: the hold sees them all the same, wherever they went.
    const int drift = std::min(8, QApplication::startDragDistance());
    const struct {
        const char* name;
        QEvent::Type taken;
        bool slides;
    } cases[] = {
        {"release taken by the label", QEvent::MouseButtonRelease, false},
        {"slide taken by the label", QEvent::MouseMove, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Panel p;
        Taker taker;
        taker.types = {c.taken};
        p.label->installEventFilter(&taker);
        press(p.label, Qt::LeftButton, QPoint(5, 6));
        ASSERT_TRUE(p.hold.Holding());
        if (c.slides)
            slide(p.label, QPoint(5 + drift, 6));
        else
            release(p.label, Qt::LeftButton, QPoint(5, 6));
        EXPECT_FALSE(p.hold.Holding());
        p.hold.Timer().Tick();
        EXPECT_FALSE(p.menuAt);
        if (c.slides)
            release(p.label, Qt::LeftButton, QPoint(5 + drift, 6));
    }

    // A press the label takes is no hold at all.
    Panel p;
    Taker taker;
    taker.types = {QEvent::MouseButtonPress, QEvent::MouseButtonRelease};
    p.label->installEventFilter(&taker);
    press(p.label, Qt::LeftButton, QPoint(5, 6));
    EXPECT_FALSE(p.hold.Holding());
    release(p.label, Qt::LeftButton, QPoint(5, 6));
}

TEST(HoldForMenu, TheMenuAHoldOpensHasEntriesAFingerCanHit)
{
    // However the window opens its menu: one made for the request and run at once, one it keeps
    // and pops up, or its actions listed by Qt itself.
    enum class Opens { MadeAndRun, KeptAndPoppedUp, ActionsListed };
    const struct {
        const char* name;
        Opens opens;
    } cases[] = {
        {"made and run", Opens::MadeAndRun},
        {"kept and popped up", Opens::KeptAndPoppedUp},
        {"actions listed", Opens::ActionsListed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        window.resize(300, 200);
        auto* first = new QAction(QStringLiteral("Load Previous Course"), &window);
        auto* second = new QAction(QStringLiteral("EXIT"), &window);
        QMenu kept(&window);
        kept.addActions({first, second});
        if (c.opens == Opens::ActionsListed) {
            window.addActions({first, second});
            window.setContextMenuPolicy(Qt::ActionsContextMenu);
        } else {
            window.setContextMenuPolicy(Qt::CustomContextMenu);
            QObject::connect(&window, &QWidget::customContextMenuRequested, &window, [&](const QPoint& at) {
                if (c.opens == Opens::KeptAndPoppedUp) {
                    kept.popup(window.mapToGlobal(at));
                    return;
                }
                QMenu made(&window);
                made.addActions({first, second});
                made.exec(window.mapToGlobal(at));
            });
        }
        platform::THoldForMenu hold(&window);
        hold.Watch(&window);
        window.show();

        // Measured while it shows, then closed (a menu that runs its own loop is closed from it).
        std::vector<int> heights;
        int textPx = 0;
        auto measure = [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction* a : menu->actions())
                heights.push_back(menu->actionGeometry(a).height());
            textPx = QFontInfo(menu->font()).pixelSize();
            menu->close();
        };
        QTimer::singleShot(0, &window, measure);
        press(&window, Qt::LeftButton, QPoint(20, 30));
        hold.Timer().Tick();
        QApplication::processEvents();
        release(&window, Qt::LeftButton, QPoint(20, 30));
        ASSERT_EQ(heights.size(), 2u) << "no menu";
        for (int h : heights)
            EXPECT_GE(h, platform::MinTouchHeight);
        EXPECT_GE(textPx, platform::MinTouchMenuTextPx);
    }
}
