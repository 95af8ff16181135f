#pragma once
#include "platform/ui/dialogs.h"

#include <QStringList>
#include <deque>
#include <functional>

namespace testsupport {

// Answers message boxes, input boxes and modal forms by script, and records every one shown.
// Installed for its lifetime (it restores the service that was installed before it).
class ScriptedDialogs final : public platform::DialogService {
public:
    struct Shown {
        QString text;           // message or prompt, or the form's object name for a modal form
        platform::DlgType type = platform::DlgType::Custom;
        int buttons = 0;
    };
    // A modal form is handed to a handler, which may press its buttons; the result it returns
    // is the modal result. Without a handler, a form returns mrCancel.
    using FormHandler = std::function<int(QWidget& form)>;

    ScriptedDialogs();
    ~ScriptedDialogs() override;
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    // Queue answers in the order the boxes will appear. Unscripted boxes get their first button.
    void answer(int modalResult) { answers_.push_back(modalResult); }
    void answerInput(const QString& text) { inputs_.push_back(text); }   // an input box answered OK
    void cancelInput() { inputs_.push_back(QString()); cancelNextInput_.push_back(true); }
    void onForm(FormHandler h) { forms_.push_back(std::move(h)); }

    const std::vector<Shown>& shown() const { return shown_; }
    QStringList texts() const;
    void clear() { shown_.clear(); answers_.clear(); inputs_.clear(); forms_.clear(); cancelNextInput_.clear(); }

    int messageDlg(const QString& text, platform::DlgType type, int buttons, const QString& caption) override;
    int showModal(QWidget& form) override;
    bool inputQuery(const QString& caption, const QString& prompt, QString& value, bool masked) override;

private:
    std::vector<Shown> shown_;
    std::deque<int> answers_;
    std::deque<QString> inputs_;
    std::deque<bool> cancelNextInput_;
    std::deque<FormHandler> forms_;
    platform::DialogService* previous_;
};

} // namespace testsupport
