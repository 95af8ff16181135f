#pragma once
// TGateMarkForm: the dialog in which the officer chooses the marks of the start, THRU or finish
// line (with a centre mark for a split start line, an after-mark for the finish).
#include "course/core/coursemodel.h"
#include "platform/ui/form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

class TGateMarkForm : public platform::TForm {
    Q_OBJECT
public:
    explicit TGateMarkForm(QWidget* parent = nullptr);

    TGateName GateType() const { return fGateType; }
    void SetGateType(TGateName g) { fGateType = g; }
    const TGateMarkInfo& GateMarkInfo() const { return fGateMarkInfo; }

    static QString GateMarkTitle(TGateName g);
    void SetComboMarkNames();
    // A loaded course's line: its from and to marks become the choices shown next time.
    void TakeMarks(const TGateMarkInfo& gate);
    // Made ready for a showing (the design's FormShow).
    void Prepare();
    // The focus on OK when a From mark is chosen already, else on the From choice.
    void FocusFirstChoice();

protected:
    void FormShow() override { Prepare(); }
    bool FormCloseQuery() override;

private:
    // The controls, each with its object name.
    QLabel* LblGateMarkTitle = nullptr;
    QCheckBox* cboxWantCentreMark = nullptr;
    QCheckBox* cboxWantFinishAfter = nullptr;
    QComboBox* comboMarkFrom = nullptr;
    QComboBox* comboMarkSplit = nullptr;
    QComboBox* comboMarkTo = nullptr;
    QComboBox* comboMarkAfter = nullptr;
    QLabel* lblAfter = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    TGateName fGateType = TGateName::Start;
    TGateMarkInfo fGateMarkInfo;
    QStringList fMarkNames;
};

// Opens the dialog for a gate; on OK the model's gate takes the chosen marks (points still to be
// computed). True when OK was pressed.
bool OpenGateDialog(TCourseModel& model, TGateMarkForm& dialog, TGateName g);
