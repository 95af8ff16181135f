#include "platform/ui/formkeys.h"

#include "platform/ui/buttons.h"
#include "platform/ui/touchkeyboard.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace platform {
namespace {

constexpr const char* KindProperty = "formKeysKind";
constexpr int Rows = 5;   // both kinds of keys lie in five rows
constexpr int Gap = 3;
constexpr int PanelHeight = Rows * (TTouchKeyboard::MinKeyHeight + Gap) + Gap;

// A Qt input mask ("99:99:99;_") that takes digits in every position it asks for.
bool digitsOnlyMask(const QString& mask)
{
    const QString positions = mask.left(mask.lastIndexOf(QLatin1Char(';')) < 0 ? mask.size() : mask.lastIndexOf(QLatin1Char(';')));
    bool digits = false;
    for (int i = 0; i < positions.size(); ++i) {
        const QChar c = positions.at(i);
        if (c == QLatin1Char('\\')) {
            ++i;   // an escaped literal
        } else if (QStringLiteral("09Dd#").contains(c)) {
            digits = true;
        } else if (QStringLiteral("AaNnXxHhBb").contains(c)) {
            return false;
        }
    }
    return digits;
}

QLineEdit* editOf(const QWidget* field)
{
    return TTouchKeyboard::TypedEdit(const_cast<QWidget*>(field));
}

bool typedField(const QWidget* field)
{
    if (const auto* memo = qobject_cast<const QPlainTextEdit*>(field))
        return !memo->isReadOnly();
    const QLineEdit* edit = editOf(field);
    return edit && !edit->isReadOnly();
}

} // namespace

TFormKeys::TFormKeys(QWidget* form) : QWidget(form), form_(form)
{
    setObjectName(QStringLiteral("FormKeys"));
    keys_ = new TTouchKeyboard(this);
    keys_->setObjectName(QStringLiteral("FormKeysKeyboard"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(keys_);
    setFixedHeight(PanelHeight);
    keys_->setFixedHeight(PanelHeight);
    keys_->OnKeyClick = [this](int index) { keyClicked(index); };
    showKeys(Kind::Letters);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (form_ && now && form_->isAncestorOf(now) && typedField(now))
            follow(now);
    });
}

TFormKeys::Kind TFormKeys::KindOf(const QWidget* field)
{
    if (!field)
        return Kind::Letters;
    if (const QVariant kind = field->property(KindProperty); kind.isValid())
        return Kind(kind.toInt());
    const QLineEdit* edit = editOf(field);
    if (!edit)
        return Kind::Letters;
    if (!edit->inputMask().isEmpty())
        return digitsOnlyMask(edit->inputMask()) ? Kind::Digits : Kind::Letters;
    const QValidator* v = edit->validator();
    return qobject_cast<const QIntValidator*>(v) || qobject_cast<const QDoubleValidator*>(v) ? Kind::Digits : Kind::Letters;
}

void TFormKeys::SetKind(QWidget* field, Kind kind)
{
    if (field)
        field->setProperty(KindProperty, int(kind));
}

QList<QWidget*> TFormKeys::fields() const
{
    QList<QWidget*> out;
    if (!form_)
        return out;
    // In the order the focus moves through them.
    for (QWidget* w = form_->nextInFocusChain(); w && w != form_; w = w->nextInFocusChain())
        if (form_->isAncestorOf(w) && !keys_->isAncestorOf(w) && typedField(w)
            && !qobject_cast<const QAbstractSpinBox*>(w->parentWidget()) && !out.contains(w))
            out << w;
    return out;
}

QSize TFormKeys::minimumSizeHint() const
{
    // As wide as the widest keys the form's fields need, so the form is laid out for them.
    bool letters = false;
    for (QWidget* w : fields())
        letters = letters || KindOf(w) == Kind::Letters;
    return {letters ? LettersWidth : PadWidth, PanelHeight};
}

bool TFormKeys::event(QEvent* e)
{
    // Before the form is first laid out: every edit of it a finger high.
    if (e->type() == QEvent::Polish)
        for (QWidget* w : fields())
            if (qobject_cast<QLineEdit*>(w) && w->minimumHeight() < MinTouchHeight)
                w->setMinimumHeight(MinTouchHeight);
    return QWidget::event(e);
}

void TFormKeys::showEvent(QShowEvent* e)
{
    // The keys type into the field with the focus; with none, into the first field, which takes it.
    const QList<QWidget*> typed = fields();
    QWidget* focused = form_ ? form_->focusWidget() : nullptr;
    if (focused && typed.contains(focused))
        follow(focused);
    else if (!typed.isEmpty() && (!focused || !focused->isVisible()))
        typed.first()->setFocus();
    if (!field_ && !typed.isEmpty())
        follow(typed.first());
    QWidget::showEvent(e);
}

void TFormKeys::follow(QWidget* field)
{
    field_ = field;
    if (auto* memo = qobject_cast<QPlainTextEdit*>(field))
        keys_->SetMemoTarget(memo);
    else
        keys_->SetTarget(editOf(field));
    showKeys(KindOf(field));
}

void TFormKeys::showKeys(Kind kind)
{
    const int type = kind == Kind::Digits ? TTouchKeyboard::ktNUMERIC : TTouchKeyboard::ktQWERTY;
    if (keys_->KeyboardType() == type)
        return;
    kind_ = kind;
    keys_->SetKeyboardType(type);
    if (kind == Kind::Letters) {
        keys_->SetKeyCaption(LettersPrev, QStringLiteral("Prev"), 0, TTouchKeyboard::Special::None, clNone);
        keys_->SetKeyCaption(LettersNext, QStringLiteral("Next"), 0, TTouchKeyboard::Special::None, clNone);
        keys_->SetKeyCaption(LettersEnter, QStringLiteral("Enter"), 0, TTouchKeyboard::Special::None, 0x80FF80);
    } else {
        keys_->SetKeyCaption(PadEnter, QStringLiteral("Enter"), 0, TTouchKeyboard::Special::None, 0x80FF80);
    }
    // The number pad keeps its square keys; the letters take the panel's width.
    keys_->setMaximumWidth(kind == Kind::Digits ? PadWidth : QWIDGETSIZE_MAX);
}

void TFormKeys::keyClicked(int index)
{
    QLineEdit* edit = editOf(field_);
    if (kind_ == Kind::Digits) {
        if (index == PadHome && edit)
            edit->home(false);
        else if (index == PadEnd && edit)
            edit->end(false);
        else if (index == PadEnter)
            sendKey(Qt::Key_Return);
    } else if (index == LettersPrev) {
        sendKey(Qt::Key_Backtab);
    } else if (index == LettersNext) {
        sendKey(Qt::Key_Tab);
    } else if (index == LettersEnter) {
        sendKey(Qt::Key_Return);
    }
}

void TFormKeys::sendKey(int key)
{
    // The field with the focus gets the key as a physical key would reach it; a key it does not
    // take goes on to the form (Return to a dialog's default button).
    QWidget* at = QApplication::focusWidget();
    if (!at || !form_ || !form_->isAncestorOf(at))
        at = field_;
    if (!at)
        return;
    const auto mods = key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier;
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(at, &press);
}

} // namespace platform
