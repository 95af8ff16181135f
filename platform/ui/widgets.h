#pragma once
#include "platform/image/colors.h"

#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QString>
#include <QTime>
#include <QWidget>
#include <functional>

namespace platform {

// LED-style clock. Its time value is a whole number of seconds (0 and up) shown in the format:
// "-nn:ss" (counting down: minutes and seconds with a minus), "nnn:ss" (counting up: three-digit
// minutes) or "hh:mm:ss". Value is the numeric value the design keeps beside the time.
class TLEDLabel : public QLabel {
    Q_OBJECT
public:
    explicit TLEDLabel(QWidget* parent = nullptr);

    QString TimeFormat() const { return format_; }
    void SetTimeFormat(const QString& format);
    int TimeSecs() const { return secs_; }
    void SetTimeSecs(int secs);        // negative is shown as 0
    QTime Time() const;
    void SetTime(const QTime& t);
    double Value = 0;
    int Tag = 0;

    // The text shown for the current time and format.
    QString Text() const;

    static QString Format(int secs, const QString& format);

private:
    void refresh();
    QString format_ = QStringLiteral("hh:mm:ss");
    int secs_ = 0;
};

// A lamp: a coloured circle (the design's round shape). Tag carries the lamp's sequence state.
class TLampShape : public QWidget {
    Q_OBJECT
public:
    explicit TLampShape(QWidget* parent = nullptr);
    TColor BrushColor() const { return brush_; }
    void SetBrushColor(TColor c);
    TColor PenColor() const { return pen_; }
    void SetPenColor(TColor c);
    int Tag = 0;
    QSize sizeHint() const override { return {32, 32}; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    TColor brush_ = clSilver;
    TColor pen_ = clBlack;
};

// A panel: a framed area with an optional centred caption and a background colour.
class TPanel : public QFrame {
    Q_OBJECT
public:
    explicit TPanel(QWidget* parent = nullptr);
    QString Caption() const;
    void SetCaption(const QString& caption);
    TColor Color() const { return color_; }
    void SetColor(TColor c);
    int Tag = 0;

private:
    QLabel* caption_ = nullptr;
    TColor color_ = clBtnFace;
};

// Progress bar with the design's Position, Max and Step.
class TProgressBar : public QProgressBar {
    Q_OBJECT
public:
    explicit TProgressBar(QWidget* parent = nullptr);
    int Position() const { return value(); }
    void SetPosition(int p);
    int Max() const { return maximum(); }
    void SetMax(int m) { setMaximum(m); }
    int Min() const { return minimum(); }
    void SetMin(int m) { setMinimum(m); }
    int Step = 10;
    void StepIt();                     // Position + Step, wrapping to Min past Max as the design's bar does
    void StepBy(int delta);            // Position + delta, held within Min..Max
};

} // namespace platform
