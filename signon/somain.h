#pragma once
#include "platform/ui/form.h"

class QLabel;
namespace platform {
class TButton;
}

namespace plover {

// Plover's front window. Its Tag holds the start-up result (1 or more: on line). For now a plain
// window with the station's name and the race it signs on for.
class TSoMain : public platform::TForm {
    Q_OBJECT
public:
    explicit TSoMain(QWidget* parent = nullptr);

    // The program's exit code: 15000 when race control closed the station (message 9), else 0.
    int ExitCode = 0;
    QLabel* LblTitle = nullptr;
    QLabel* LblRace = nullptr;
    platform::TButton* BtnExit = nullptr;
    // Opens the sign-on window by hand (before race control opens sign-on, or without it).
    platform::TButton* BtnSignOn = nullptr;
    void SetRaceText(const QString& text);

Q_SIGNALS:
    void signOnRequested();
};

extern TSoMain* SoMain;

} // namespace plover
