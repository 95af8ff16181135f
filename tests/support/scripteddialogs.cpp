/*
 * Each box or form shown is first recorded in shown_, then answered from the front of its own
 * queue, or by a default when that queue is empty. Construction and destruction swap the installed
 * service, so instances nest like a stack.
 */
#include "tests/support/scripteddialogs.h"

#include <QWidget>

namespace testsupport {

namespace {
platform::DialogService* current = nullptr;

// Returns the result of the first button present in this fixed order. So mbOK|mbCancel gives mrOk,
// mbNo|mbYes gives mrYes, and no buttons at all gives mrOk.
int firstButtonResult(int buttons)
{
    using namespace platform;
    const std::pair<int, int> order[] = {{mbYes, mrYes}, {mbNo, mrNo}, {mbOK, mrOk}, {mbCancel, mrCancel},
                                         {mbAbort, mrAbort}, {mbRetry, mrRetry}, {mbIgnore, mrIgnore}, {mbAll, mrAll}};
    for (auto [b, r] : order)
        if (buttons & b)
            return r;
    return mrOk;
}
} // namespace

ScriptedDialogs::ScriptedDialogs() : previous_(current)
{
    current = this;
    platform::setDialogService(this);
}

ScriptedDialogs::~ScriptedDialogs()
{
    // Reinstates the earlier instance as both current and the installed service, so instances must
    // be destroyed in reverse order of construction.
    current = previous_;
    platform::setDialogService(previous_);
}

QStringList ScriptedDialogs::texts() const
{
    QStringList out;
    for (const auto& s : shown_)
        out << s.text;
    return out;
}

int ScriptedDialogs::messageDlg(const QString& text, platform::DlgType type, int buttons, const QString&)
{
    shown_.push_back({text, type, buttons});
    if (answers_.empty())
        return firstButtonResult(buttons);
    const int r = answers_.front();
    answers_.pop_front();
    return r;
}

int ScriptedDialogs::showModal(QWidget& form)
{
    shown_.push_back({form.objectName(), platform::DlgType::Custom, 0});
    if (forms_.empty())
        return platform::mrCancel;
    auto handler = std::move(forms_.front());
    forms_.pop_front();
    return handler(form);
}

bool ScriptedDialogs::inputQuery(const QString&, const QString& prompt, QString& value, bool)
{
    shown_.push_back({prompt, platform::DlgType::Custom, 0});
    if (inputs_.empty())
        return false;
    const QString text = inputs_.front();
    inputs_.pop_front();
    // cancelInput queues a null string together with a marker. A null answer while a marker
    // remains is returned as a cancel and uses up that marker.
    if (!cancelNextInput_.empty() && text.isNull()) {
        cancelNextInput_.pop_front();
        return false;
    }
    value = text;
    return true;
}

} // namespace testsupport
