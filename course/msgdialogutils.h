#pragma once
// The course designer's message dialogs, enlarged for a touch screen: a larger message in a wider
// box and taller buttons. They go through the program's dialog service, so tests answer them.
#include "course/core/coursetypes.h"
#include "platform/ui/dialogs.h"

#include <QDialog>
#include <QString>
#include <vector>

class QLabel;
class QPushButton;

// The box itself: an icon ("Image"), the message ("Message") and the buttons, as a standard
// message box lays them out before it is enlarged.
class TBigMessageDlg : public QDialog {
    Q_OBJECT
public:
    TBigMessageDlg(const QString& text, platform::DlgType type, int buttons, int defaultButton,
                   QWidget* parent = nullptr);

    // Widens the message and the box and raises the buttons (done once, before showing).
    void Enlarge();

private:
    void layOut();

    // The controls, each with its object name ("Image", "Message", a button by its caption).
    QLabel* Image = nullptr;
    QLabel* Message = nullptr;
    std::vector<QPushButton*> Buttons;
};

// Shows an enlarged message box above the active window; returns the modal result.
int ShowBigMessageDlg(const QString& text, platform::DlgType type, int buttons, int defaultButton);
void ShowErrorDlg(const QString& text);
void ShowNoticeDlg(const QString& text);
// Yes or No (platform::mrYes / mrNo).
int AskYesNoDlg(const QString& text, int defaultButton = platform::mbYes);
// What the course's model, drawing or data module tells the officer, in the box of its kind: a
// plain message box, or the large error or notice box.
void ShowCourseNotice(TCourseNotice kind, const QString& text);
