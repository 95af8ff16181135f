#pragma once
#include "platform/image/colors.h"
#include "platform/ui/form.h"

#include <QSize>
#include <QString>

class QScrollArea;

namespace platform {
class THTMLabel;
class TButton;
class TPanel;
}

// The program-wide confirmation form: HTML text, Yes/No or OK, shown modally through the dialog
// service. Created once and reused (ProConfirm()).
class TProConfirm : public platform::TForm {
    Q_OBJECT
public:
    explicit TProConfirm(QWidget* parent = nullptr);

    QString Msg;                               // the HTML text, shown at activation
    platform::TColor MsgColor = platform::clWhite;   // 0 also means white
    bool DoCancel = false;                     // closing gives Cancel when set

    platform::THTMLabel* LblQuestion = nullptr;   // the large "?"
    platform::THTMLabel* HTMLMsg = nullptr;
    QScrollArea* MsgScroll = nullptr;          // HTMLMsg, scrolled when taller than the screen allows
    platform::TPanel* PnlButtons = nullptr;
    platform::TButton* BtnYes = nullptr;
    platform::TButton* BtnNo = nullptr;
    platform::TButton* BtnOK = nullptr;

    // The sizing step for a text: lines, width in characters, and the form's size.
    void FitConfirm(const QString& text);
    // The message font's real pixel height (what the height is computed from).
    int MsgFontPixelHeight() const;

protected:
    void FormActivate() override;
    void FormClose() override;

private:
    QSize fitted_;   // the size FitConfirm gave for the message being shown
};

// The form: the one a program's application object created at start-up and made current with
// SetProConfirm, while it lives; else one created on first use and kept.
TProConfirm& ProConfirm();
// The owner's form (nullptr when it goes).
void SetProConfirm(TProConfirm* form);

// Yes/No question through the form; true for Yes.
bool ConfirmYesNo(const QString& text);
// Message with an OK button through the form (the plain OK form).
void ShowOK(const QString& text);
// Plain message box with caption "VUZ Ezudado" and an OK button; true.
bool MsgBox(const QString& text);

// The text as the form shows it: every carriage return replaced by "<BR>".
QString ConfirmHtml(const QString& text);
