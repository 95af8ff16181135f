#pragma once
#include <QObject>

class QSocketNotifier;

namespace platform {

// SIGTERM (the system shutting down) and SIGINT (Ctrl+C) turned into a Qt signal on the UI
// thread, so the program can run its own shut-down instead of ending where it stands. While an
// object lives it owns the handlers of both signals; the previous handlers come back when it
// goes. One at a time.
class StopSignals : public QObject {
    Q_OBJECT
public:
    explicit StopSignals(QObject* parent = nullptr);
    ~StopSignals() override;
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // False when the handlers could not be installed (the signals then keep their default action).
    bool Installed() const { return installed_; }
    // "SIGTERM" or "SIGINT".
    static QString Name(int sig);

Q_SIGNALS:
    // A stop was asked; emitted once per signal received, on the UI thread.
    void stopRequested(int sig);

private:
    void readPending();
    bool installed_ = false;
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace platform
