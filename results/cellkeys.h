#pragma once
// The number pad of the results grid's cell editor. While a finish time, a lap time or a position
// is being corrected it lies over the sail-number keypad and types into the cell: OK hands the
// entry in as Enter does, Cancel drops it as Escape does. It goes when the editor goes.
#include <QLineEdit>
#include <QPointer>
#include <QWidget>


namespace platform {
class TTouchKeyboard;
}

namespace results {

class TCellKeys : public QWidget {
    Q_OBJECT
public:
    explicit TCellKeys(QWidget* parent);

    // Shows the pad over `place` (a sibling: the same parent), typing into `editor` until the
    // editor is destroyed.
    void Open(QLineEdit* editor, QWidget* place);
    QLineEdit* Editor() const { return editor_; }

    platform::TTouchKeyboard* Keys = nullptr;
    // Keys 0..8 are the digits 7 8 9 / 4 5 6 / 1 2 3.
    static constexpr int ClearKey = 9;
    static constexpr int ZeroKey = 10;
    static constexpr int BackKey = 11;
    static constexpr int CancelKey = 12;
    static constexpr int OKKey = 13;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void handIn(int key);
    QPointer<QLineEdit> editor_;
};

} // namespace results
