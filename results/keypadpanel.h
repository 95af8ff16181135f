#pragma once
// The left panel of the results window (PnlLeft): how many boats the grid shows and how many are
// signed on, the search keypad (digits for the sail number, Lap, Finish, the row keys) with the
// cell editor's number pad over it while a cell is edited, and Refresh, which stands out while the
// rows shown are out of date. A key pressed goes to the window as a code.
#include "platform/ui/widgets.h"

class QLabel;
namespace platform {
class TSmoothButton;
class TTouchKeypad;
}

// The key codes of the keypad and of the window's keys.
namespace vk {
constexpr int Back = 8, PageUp = 33, PageDown = 34, End = 35, Home = 36, Left = 37, Up = 38, Right = 39, Down = 40;
constexpr int Next = 106, Lap = 107, Subtract = 109, ShowAll = 110, Prev = 111, Match3 = 119, Finish = 151;
}

namespace results {

class TCellKeys;

class TKeypadPanel : public platform::TPanel {
    Q_OBJECT
public:
    explicit TKeypadPanel(QWidget* parent);

    platform::TTouchKeypad& Keypad() const { return *ASTkbd; }
    TCellKeys& CellKeys() const { return *CellKeys_; }
    // "Showing <shown> of <all>" (marked while the search hides rows) and the boats signed on.
    void ShowCounts(int shown, int all, int signedOn);
    void HideCounts();
    void SetRefreshOutOfDate(bool outOfDate);

Q_SIGNALS:
    // A key of the search keypad: a digit's character or a vk:: code.
    void keyPressed(int code);
    void refreshPressed();

private:
    QLabel* lblNumRecs = nullptr;
    QLabel* lblNumSignedOn = nullptr;
    platform::TTouchKeypad* ASTkbd = nullptr;
    TCellKeys* CellKeys_ = nullptr;
    platform::TSmoothButton* btnResults_Refresh = nullptr;
};

} // namespace results
