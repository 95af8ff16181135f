#pragma once
// The controls of the results window and its panels, made alike: each known by its object name
// (tests and the bench find controls by it), buttons at least a finger high and never taking the
// focus from the search box.
#include <QString>

class QLabel;
class QWidget;
namespace platform {
class TPanel;
class TSmoothButton;
}

namespace results {

platform::TSmoothButton* TouchButton(const QString& caption, const char* name, QWidget* parent, bool toggle = false);
platform::TPanel* NamedPanel(const char* name, QWidget* parent);
QLabel* NamedLabel(const QString& text, const char* name, QWidget* parent);

} // namespace results
