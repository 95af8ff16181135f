#pragma once
#include <functional>

class QWidget;

namespace platform {

// Calls `left` when the user moves on from `field` (or a widget inside it, such as an editable
// drop-down's line) to another widget of the same shown window, and hands it that widget. A message
// box, a pop-up list or another window taking the focus is no move on, nor is the focus coming back
// when it closes: a check that raises a box when its field is left cannot bring that box back.
void OnFieldLeft(QWidget& field, std::function<void(QWidget& next)> left);

// Calls `entered` when the user moves into `field` (or a widget inside it) from another widget of
// the same shown window. The focus coming back from a message box, a pop-up or another window is
// no entry.
void OnFieldEntered(QWidget& field, std::function<void()> entered);

} // namespace platform
