#pragma once
// A strip across the top of the window the user is looking at, for a state that holds the program
// for a moment (the database not answering). It takes neither focus nor taps, and it moves nothing
// in the window below it. It never covers a box: over a box (a modal window) it stands just above
// it, or just below it, where the screen has room, and goes while neither has; a box that opens or
// closes while it shows moves it so.
#include <QObject>
#include <QString>

#include <memory>

class QLabel;
class QWidget;

namespace platform {

class TNoticeStrip : public QObject {
    Q_OBJECT
public:
    static constexpr int kHeight = 48;

    explicit TNoticeStrip(QObject* parent = nullptr);
    ~TNoticeStrip() override;

    // Shows `text` over the active window (beside the box in front when one is up); again over
    // the window active now when called while showing.
    void Show(const QString& text);
    // A window shown modally that is no box but a whole working window (one that fills the screen,
    // with no room beside it): the notice stands over its top, as over any window in front.
    static void StandOver(QWidget& window);
    void Hide();
    bool Showing() const;
    QString Text() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* windowInFront() const;
    // Puts the strip where it belongs now, or hides it where it would cover a box.
    void place();
    std::unique_ptr<QLabel> label_;
    bool wanted_ = false;   // shown until Hide, though out of a box's way for now
};

} // namespace platform
