/*
 * Builds two modal touch dialogs and the functions that run them. The colour form lays the fixed
 * palette out as 64-pixel swatch buttons, four per row; a tap stores that swatch's colour and
 * accepts, and Cancel rejects. The number form shows a digits-only field above on-screen keys,
 * with OK and Cancel. AskNumber and ChooseCourseColour create their form parented to the active
 * window and run it through dialogs().showModal. They copy the result out only when the form was
 * accepted; otherwise the caller's value stays as it was.
 */
#include "course/coursesettingsdialogs.h"

#include "platform/ui/buttons.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formkeys.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace platform;

namespace {
// Swatches are 64 pixels square, 4 to a row; prompts use a 16-pixel font.
constexpr int SwatchSide = 64;
constexpr int SwatchesAcross = 4;
constexpr int PromptPixels = 16;

QLabel* Prompt(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setPixelSize(PromptPixels);
    l->setFont(f);
    return l;
}

QPushButton* TouchButton(const QString& caption, const char* name, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    // With auto-default off, Enter does not press a button merely because it has focus; only a
    // button set as default answers Enter.
    b->setAutoDefault(false);
    b->setMinimumSize(120, MinTouchHeight);
    return b;
}
} // namespace

// chosen_ starts as the offered colour, so Chosen() still returns it after Cancel.
TCourseColourForm::TCourseColourForm(TColor offered, QWidget* parent) : QDialog(parent), chosen_(offered)
{
    setObjectName(QStringLiteral("CourseColourForm"));
    setWindowTitle(QStringLiteral("Course Colour"));
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(Prompt(QStringLiteral("Tap the course's colour"), this));
    auto* grid = new QGridLayout;
    grid->setSpacing(8);
    const std::vector<TColor>& colours = Colours();
    for (std::size_t i = 0; i < colours.size(); ++i) {
        auto* swatch = new QPushButton(this);
        swatch->setObjectName(QStringLiteral("Swatch%1").arg(i));
        swatch->setAutoDefault(false);
        swatch->setFixedSize(SwatchSide, SwatchSide);
        // Only a swatch equal to the offered colour gets the 5-pixel black border, and the others
        // a 1-pixel grey one; an offered colour outside the palette marks none.
        const bool marked = colours[i] == offered;
        swatch->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: %2px solid %3; }")
                                  .arg(ColorToHtml(colours[i]))
                                  .arg(marked ? 5 : 1)
                                  .arg(marked ? QStringLiteral("#000000") : QStringLiteral("#808080")));
        const TColor c = colours[i];
        // c is captured by value, so each swatch's lambda keeps its own colour.
        connect(swatch, &QPushButton::clicked, this, [this, c] {
            chosen_ = c;
            accept();
        });
        // Index i goes to row i / 4 and column i % 4; for example, swatch 9 (clTeal) lands in row
        // 2, column 1 of the 4 × 4 grid.
        grid->addWidget(swatch, int(i) / SwatchesAcross, int(i) % SwatchesAcross);
        swatches_.push_back(swatch);
    }
    lay->addLayout(grid);
    auto* row = new QHBoxLayout;
    row->addStretch();
    cancel_ = TouchButton(QStringLiteral("Cancel"), "btnCancel", this);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(cancel_);
    lay->addLayout(row);
}

const std::vector<TColor>& TCourseColourForm::Colours()
{
    // This is a function-local static built on the first call, so the reference returned stays
    // valid for the program's life.
    static const std::vector<TColor> colours = {clRed,    clYellow, clLime, clAqua,   clBlue,  clFuchsia,
                                                clMaroon, clOlive,  clGreen, clTeal,  clNavy, clPurple,
                                                clBlack,  clGray,   clSilver, clWhite};
    return colours;
}

TNumberPadForm::TNumberPadForm(const QString& caption, const QString& prompt, const QString& value, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("NumberPadForm"));
    setWindowTitle(caption);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(Prompt(prompt, this));
    field_ = new QLineEdit(value, this);
    field_->setObjectName(QStringLiteral("Field"));
    field_->setMinimumHeight(MinTouchHeight);
    // The validator accepts at most four digits (0 to 9999) while typing, but the initial value is
    // shown as given.
    field_->setValidator(new QIntValidator(0, 9999, field_));   // digits: the number pad
    // With the entry selected, the first key replaces it.
    field_->selectAll();
    lay->addWidget(field_);
    lay->addWidget(new TFormKeys(this));
    auto* row = new QHBoxLayout;
    row->addStretch();
    ok_ = TouchButton(QStringLiteral("OK"), "btnOK", this);
    // Enter in the field accepts through OK.
    ok_->setDefault(true);
    auto* cancel = TouchButton(QStringLiteral("Cancel"), "btnCancel", this);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(ok_);
    row->addWidget(cancel);
    lay->addLayout(row);
}

bool AskNumber(const QString& caption, const QString& prompt, QString& value)
{
    TNumberPadForm form(caption, prompt, value, QApplication::activeWindow());
    // Any result other than Accepted leaves value untouched.
    if (dialogs().showModal(form) != QDialog::Accepted)
        return false;
    // OK does not wait for the validator, so an empty field comes back as an empty string.
    value = form.Field()->text();
    return true;
}

bool ChooseCourseColour(TColor offered, TColor& chosen)
{
    TCourseColourForm form(offered, QApplication::activeWindow());
    if (dialogs().showModal(form) != QDialog::Accepted)
        return false;
    chosen = form.Chosen();
    return true;
}
