#pragma once
// The flights' start times of day under the top of the results window (PnlFStartTimes), and the
// warning that sign-on is not open. Its room is kept while it is hidden, so the grid below never
// moves under a finger when the start times appear.
#include "platform/ui/widgets.h"

#include <array>

class QLabel;
class QLineEdit;

namespace results {

class TFlightStarts : public platform::TPanel {
    Q_OBJECT
public:
    explicit TFlightStarts(QWidget* parent);

    // Flight 1..6's start shows `text` (the panel with it); an empty text hides the flight's box.
    void ShowStart(int flight, const QString& text);
    // "WARNING: SignIn is NOT OPEN!"
    void ShowSignInWarning(bool on);
    bool SignInWarningShown() const;
    QString SignInWarning() const;

private:
    // The panel shows while it has a start or the warning to show.
    void showWhenUsed();

    std::array<QLineEdit*, 7> stFS{};       // [1..6]
    std::array<QLabel*, 7> stFSLabel{};     // [1..6]: the flight's number before its box
    QLabel* LblTopPanelWarning = nullptr;
};

} // namespace results
