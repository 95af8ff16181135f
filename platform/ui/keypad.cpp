/*
 * Builds a grid of TSmoothButton keys laid out left to right and wrapped after every columns_
 * keys. Each key's OnClick forwards the key's code to OnKey when OnKey is set.
 */
#include "platform/ui/keypad.h"

#include "platform/os/dispatch.h"
#include "platform/ui/buttons.h"

#include <QGridLayout>

namespace platform {

TTouchKeypad::TTouchKeypad(QWidget* parent, int columns)
    : QWidget(parent), layout_(new QGridLayout(this)), columns_(columns > 0 ? columns : 3)
{
    layout_->setSpacing(4);
    layout_->setContentsMargins(2, 2, 2, 2);
}

int TTouchKeypad::AddKey(const QString& caption, int keyCode)
{
    const int index = KeyCount();
    auto* b = new TSmoothButton(caption, this);
    b->setFocusPolicy(Qt::NoFocus);     // the focus stays where the keys are typed
    b->Tag = index;
    b->OnClick = [this, keyCode](QObject*) {
        if (OnKey)
            OnKey(keyCode);
    };
    keys_.push_back({b, keyCode});
    // Example with 3 columns: index 4 lands in row 1, column 1. AddDigitKeys puts 1 to 9 in rows 0
    // to 2, then 0 and BkSpc in row 3.
    layout_->addWidget(b, index / columns_, index % columns_);
    return index;
}

TSmoothButton* TTouchKeypad::Key(int index) const
{
    return index >= 0 && index < KeyCount() ? keys_[static_cast<size_t>(index)].button : nullptr;
}

int TTouchKeypad::KeyCode(int index) const
{
    // An index out of range gives code 0.
    return index >= 0 && index < KeyCount() ? keys_[static_cast<size_t>(index)].code : 0;
}

void TTouchKeypad::PressKey(int index)
{
    if (auto* b = Key(index))
        b->Click();
}

void TTouchKeypad::AddDigitKeys()
{
    for (int d = 1; d <= 9; ++d)
        AddKey(QString::number(d), '0' + d);
    AddKey(QStringLiteral("0"), '0');
    AddKey(QStringLiteral("BkSpc"), 8);
}

} // namespace platform
