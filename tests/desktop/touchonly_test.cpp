// The bench's touch-only mode: a key sent through the window system, by any of QTest's ways, fails
// the flow and reaches nothing; the on-screen keys type, and the Tab they send moves the focus.
#include "tests/desktop/bench.h"

#include "platform/ui/buttons.h"
#include "platform/ui/touchkeyboard.h"

#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>
#include <QWindow>
#include <QtTest/QTest>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using namespace desktop;

namespace {

// Builds a window with two line edits, an on-screen QWERTY keyboard that types into whichever of
// them has focus, and an F2 shortcut that counts its activations. SetUp ends with the first field
// focused by a tap.
class TouchOnlyMode : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto* layout = new QVBoxLayout(&window);
        first = new QLineEdit(&window);
        second = new QLineEdit(&window);
        keys = new platform::TTouchKeyboard(&window);
        keys->SetKeyboardType(platform::TTouchKeyboard::ktQWERTY);
        keys->FollowFocus(&window);
        // The Next key sends a Tab character, which the focus test uses to move from the first
        // field to the second.
        keys->SetKeyCaption(NextKey, "Next", '\t', platform::TTouchKeyboard::Special::None, platform::clNone);
        layout->addWidget(first);
        layout->addWidget(second);
        layout->addWidget(keys);
        auto* shortcut = new QShortcut(QKeySequence(Qt::Key_F2), &window);
        // Every test expects this count to stay at zero while touch-only mode is on.
        QObject::connect(shortcut, &QShortcut::activated, [this] { ++shortcutsRun; });
        window.resize(800, 400);
        window.show();
        ASSERT_TRUE(WaitFor("the window active", [this] { return window.isActiveWindow(); }));
        Tap(*first);
        ASSERT_TRUE(first->hasFocus());
    }

    static constexpr int NextKey = 59;   // a full keyboard's key for the program's own use
    QWidget window;
    QLineEdit* first = nullptr;
    QLineEdit* second = nullptr;
    platform::TTouchKeyboard* keys = nullptr;
    int shortcutsRun = 0;
};

// Each case must raise a nonfatal failure whose text contains "touch-only: the key". Afterwards
// the field must still be empty and the shortcut must not have fired.
TEST_F(TouchOnlyMode, KeysFromTheWindowSystemFailTheFlowAndReachNothing)
{
    const struct {
        const char* how;
        std::function<void(QLineEdit&)> send;
    } cases[] = {
        {"a key clicked on the widget", [](QLineEdit& e) { QTest::keyClick(&e, Qt::Key_A); }},
        {"a key clicked on the window", [](QLineEdit& e) { QTest::keyClick(e.window()->windowHandle(), Qt::Key_A); }},
        {"a shortcut's key on the widget", [](QLineEdit& e) { QTest::keyClick(&e, Qt::Key_F2); }},
        {"a shortcut's key on the window", [](QLineEdit& e) { QTest::keyClick(e.window()->windowHandle(), Qt::Key_F2); }},
    };
    // One mode object covers every case of the loop.
    TouchOnly touchOnly;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        EXPECT_NONFATAL_FAILURE(c.send(*first), "touch-only: the key");
        EXPECT_EQ(first->text(), "");
        EXPECT_EQ(shortcutsRun, 0);
    }
}

TEST_F(TouchOnlyMode, TheOnScreenKeysTypeAndMoveTheFocus)
{
    TouchOnly touchOnly;
    TypeOn(*keys, "ab");
    // Taps on the keys for "ab" arrive in the field as upper case.
    EXPECT_EQ(first->text(), "AB");
    Tap(*keys->KeyButton(NextKey));
    EXPECT_TRUE(second->hasFocus()) << "the Tab key did not move the focus";
    TypeOn(*keys, "c");
    EXPECT_EQ(second->text(), "C");
}

TEST_F(TouchOnlyMode, KeysPassOnceTheModeEnds)
{
    {
        TouchOnly touchOnly;
    }
    // With the mode's scope already ended, the same key click from QTest reaches the field as a
    // lower-case letter.
    QTest::keyClick(first, Qt::Key_A);
    EXPECT_EQ(first->text(), "a");
}

} // namespace
