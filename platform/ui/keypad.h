#pragma once
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

class QGridLayout;

namespace platform {

class TSmoothButton;

// On-screen keypad: keys addressed by index, each with a caption and the key code it sends.
// A press runs OnKey(code) through the exception dispatcher.
class TTouchKeypad : public QWidget {
    Q_OBJECT
public:
    explicit TTouchKeypad(QWidget* parent = nullptr, int columns = 3);

    // Adds a key; returns its index.
    int AddKey(const QString& caption, int keyCode);
    int KeyCount() const { return static_cast<int>(keys_.size()); }
    TSmoothButton* Key(int index) const;   // nullptr outside the range
    int KeyCode(int index) const;
    // Presses key `index` as a user would.
    void PressKey(int index);

    // The digits 0..9 (codes '0'..'9'), a backspace (8) and the given extra keys.
    void AddDigitKeys();

    std::function<void(int keyCode)> OnKey;

private:
    struct Key_ { TSmoothButton* button; int code; };
    std::vector<Key_> keys_;
    QGridLayout* layout_;
    int columns_;
};

} // namespace platform
