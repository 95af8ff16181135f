#pragma once
#include <functional>

class QWidget;

namespace platform {

// Calls `left` when the user moves on from `field` (or a widget inside it, such as an editable
// drop-down's line) to another widget of the same shown window, and hands it that widget. A message
// box, a pop-up list or another window taking the focus is no move on, nor is the focus coming back
// when it closes: a check that raises a box when its field is left cannot bring that box back.
void OnFieldLeft(QWidget& field, std::function<void(QWidget& next)> left);

} // namespace platform
