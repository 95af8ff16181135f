#pragma once
#include <QString>

class QWidget;

namespace platform {

// Modal results with the values the design's forms use.
enum ModalResult : int {
    mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5,
    mrYes = 6, mrNo = 7, mrClose = 8, mrAll = 12, mrNoToAll = 13, mrYesToAll = 14,
};

enum class DlgType { Warning, Error, Information, Confirmation, Custom };

// Buttons of a message box, combined with |.
enum DlgButton : int {
    mbYes = 1, mbNo = 2, mbOK = 4, mbCancel = 8, mbAbort = 16, mbRetry = 32, mbIgnore = 64, mbAll = 128,
};

// Every message box, input box and modal showing of a form goes through the installed service,
// so a test can answer them by script. No test ever waits for a person.
class DialogService {
public:
    virtual ~DialogService() = default;
    // A message box; returns the ModalResult of the button chosen.
    virtual int messageDlg(const QString& text, DlgType type, int buttons, const QString& caption = {}) = 0;
    // Shows a form modally and returns its modal result.
    virtual int showModal(QWidget& form) = 0;
    // An input box; false when cancelled. `masked` hides the typed characters.
    virtual bool inputQuery(const QString& caption, const QString& prompt, QString& value, bool masked = false) = 0;
    // A message box the caller built with a look of its own (a form whose modal result is the
    // ModalResult of the button chosen). `text`, `type` and `buttons` describe it to a service that
    // answers by script or runs unattended, which answers it like messageDlg without showing it.
    virtual int customMessageDlg(QWidget& box, const QString& text, DlgType type, int buttons)
    {
        (void)box;
        return messageDlg(text, type, buttons);
    }
    // A notice: a box with OK that nothing waits for. The caller goes on at once (a signal it
    // sounds, a write it makes) while the box stays on the screen, above every window and taking
    // the taps, until its OK. A service that answers by script answers it like a box with OK.
    virtual void notice(const QString& text, DlgType type) { (void)messageDlg(text, type, mbOK); }
};

DialogService& dialogs();
// Installs a service; nullptr restores the real one. The caller keeps ownership.
void setDialogService(DialogService* service);

// The design's ShowMessage: an information box with OK.
inline void ShowMessage(const QString& text) { dialogs().messageDlg(text, DlgType::Information, mbOK); }
// What happened, told without holding up the caller: the box waits for its OK, the caller does not.
inline void ShowNotice(const QString& text, DlgType type = DlgType::Information) { dialogs().notice(text, type); }
inline int MessageDlg(const QString& text, DlgType type, int buttons) { return dialogs().messageDlg(text, type, buttons); }
// The design's InputQuery: true when confirmed, `value` then holds the entry.
inline bool InputQuery(const QString& caption, const QString& prompt, QString& value, bool masked = false)
{
    return dialogs().inputQuery(caption, prompt, value, masked);
}

} // namespace platform
