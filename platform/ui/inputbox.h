#pragma once
// The input box of the touch stations: a prompt, one edit and the on-screen keys that type into
// it, with OK and Cancel a finger can hit. Nobody at a touch station has a keyboard to hand.
#include <QDialog>

class QLabel;
class QLineEdit;

namespace platform {

class TButton;
class TTouchKeyboard;

class TTouchInputBox : public QDialog {
    Q_OBJECT
public:
    TTouchInputBox(const QString& caption, const QString& prompt, bool masked, QWidget* parent = nullptr);

    QLabel* Prompt = nullptr;
    QLineEdit* Edit = nullptr;
    TTouchKeyboard* Keys = nullptr;
    TButton* BtnOK = nullptr;
    TButton* BtnCancel = nullptr;
    // The keyboard's own keys beside the letters and digits.
    static constexpr int ClearKey = 58;
    static constexpr int OKKey = 60;
};

} // namespace platform
