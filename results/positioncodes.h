#pragma once
// The position-code buttons of the results window (PnlSailorStates): DNS, DNF, OCS and DUTY for
// the selected boat, each with its meaning beside it; the code the boat has is shown marked. A
// press goes to the window as the code.
#include "platform/ui/widgets.h"

#include <array>

namespace platform {
class TSmoothButton;
}

namespace results {

class TPositionCodes : public platform::TPanel {
    Q_OBJECT
public:
    explicit TPositionCodes(QWidget* parent);

    // Marks the button of the code `position` holds (none when it holds no code).
    void ShowMarked(const QString& position);

Q_SIGNALS:
    void codePressed(const QString& code);

private:
    std::array<platform::TSmoothButton*, 4> codeButtons_{};   // btnDNS, btnDNF, btnOCS, btnDUTY
};

} // namespace results
