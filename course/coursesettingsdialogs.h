#pragma once
// The designer's settings asked by touch: the course's colour chosen from swatches a finger can
// hit, and a number typed on a number pad. Both are shown through the program's dialog service,
// so tests answer them.
#include "platform/image/colors.h"

#include <QDialog>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;

// The course's colour: a tap on a swatch chooses it (the dialog is accepted), Cancel keeps the
// colour as it was. The swatch of the colour offered first is marked.
class TCourseColourForm : public QDialog {
    Q_OBJECT
public:
    TCourseColourForm(platform::TColor offered, QWidget* parent = nullptr);

    platform::TColor Chosen() const { return chosen_; }
    // The colours offered, in the order of their swatches.
    static const std::vector<platform::TColor>& Colours();
    // Each swatch (named "Swatch<n>", n from 0) in the order of Colours(), and Cancel.
    const std::vector<QPushButton*>& Swatches() const { return swatches_; }
    QPushButton* CancelButton() const { return cancel_; }

private:
    std::vector<QPushButton*> swatches_;
    QPushButton* cancel_ = nullptr;
    platform::TColor chosen_;
};

// A whole number typed on the number pad below its field, with OK and Cancel.
class TNumberPadForm : public QDialog {
    Q_OBJECT
public:
    TNumberPadForm(const QString& caption, const QString& prompt, const QString& value, QWidget* parent = nullptr);

    QLineEdit* Field() const { return field_; }
    QPushButton* OKButton() const { return ok_; }

private:
    QLineEdit* field_ = nullptr;
    QPushButton* ok_ = nullptr;
};

// The number asked in a TNumberPadForm: true when confirmed, `value` then holds the entry.
bool AskNumber(const QString& caption, const QString& prompt, QString& value);
// The course's colour chosen in a TCourseColourForm: true when a swatch was tapped.
bool ChooseCourseColour(platform::TColor offered, platform::TColor& chosen);
