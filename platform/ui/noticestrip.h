#pragma once
// A strip across the top of the window the user is looking at, above any dialog, for a state that
// holds the program for a moment (the database not answering). It takes neither focus nor taps,
// and it moves nothing in the window below it.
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

    // Shows `text` over the active window (the active dialog when one is up); again over the
    // window active now when called while showing.
    void Show(const QString& text);
    void Hide();
    bool Showing() const;
    QString Text() const;

private:
    static QWidget* windowInFront();
    std::unique_ptr<QLabel> label_;
};

} // namespace platform
