/*
 * Builds the modal Gate Line dialog that asks for the marks of a start, gate or finish line, and
 * OpenGateDialog drives it. The gate type is set, Prepare fills the combos and shows the checkbox
 * that suits the type, and FocusFirstChoice places the focus. After OK, the close query checks the
 * From and To choices and keeps them in a TGateMarkInfo, which the caller writes into the model.
 */
#include "course/coursegatemarkfrm.h"
#include "platform/ui/buttons.h"

#include "platform/ui/dialogs.h"

namespace {
constexpr int TouchHeight = platform::MinTouchHeight;

QComboBox* MarkCombo(QWidget* parent, const char* name, const QRect& r)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setGeometry(r);
    c->setMaxVisibleItems(12);
    return c;
}
} // namespace

TGateMarkForm::TGateMarkForm(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("GateMarkForm"));
    SetCaption(QStringLiteral("Gate Line"));
    LblGateMarkTitle = new QLabel(this);
    LblGateMarkTitle->setObjectName(QStringLiteral("LblGateMarkTitle"));
    LblGateMarkTitle->setGeometry(12, 8, 440, 24);
    QFont bold = LblGateMarkTitle->font();
    bold.setBold(true);
    bold.setPointSize(11);
    LblGateMarkTitle->setFont(bold);
    auto* prompt = new QLabel(QStringLiteral("This will add a dotted line between the chosen Marks"), this);
    prompt->setGeometry(12, 34, 440, 20);
    cboxWantCentreMark = new QCheckBox(QStringLiteral("Click to add a centre Mark (split-Line)?"), this);
    cboxWantCentreMark->setObjectName(QStringLiteral("cboxWantCentreMark"));
    cboxWantCentreMark->setGeometry(12, 58, 440, TouchHeight);
    // This box shares its place with the centre-mark box; Prepare shows only one of the two for
    // each gate type.
    cboxWantFinishAfter = new QCheckBox(QStringLiteral("Add 'After Mark'"), this);
    cboxWantFinishAfter->setObjectName(QStringLiteral("cboxWantFinishAfter"));
    cboxWantFinishAfter->setGeometry(12, 58, 440, TouchHeight);
    comboMarkFrom = MarkCombo(this, "comboMarkFrom", {12, 108, 100, TouchHeight});
    comboMarkSplit = MarkCombo(this, "comboMarkSplit", {124, 108, 100, TouchHeight});
    comboMarkTo = MarkCombo(this, "comboMarkTo", {236, 108, 100, TouchHeight});
    lblAfter = new QLabel(QStringLiteral("After"), this);
    lblAfter->setObjectName(QStringLiteral("lblAfter"));
    lblAfter->setGeometry(348, 88, 100, 18);
    comboMarkAfter = MarkCombo(this, "comboMarkAfter", {348, 108, 100, TouchHeight});
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnOK->setGeometry(236, 166, 100, TouchHeight);
    btnCancel = new QPushButton(QStringLiteral("CANCEL"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(348, 166, 100, TouchHeight);
    setFixedSize(460, 220);

    // Each checkbox shows or hides its own combo. Prepare unchecks both and hides those combos, so
    // every showing starts with them hidden.
    connect(cboxWantCentreMark, &QCheckBox::toggled, comboMarkSplit, &QWidget::setVisible);
    connect(cboxWantFinishAfter, &QCheckBox::toggled, this, [this](bool on) {
        comboMarkAfter->setVisible(on);
        lblAfter->setVisible(on);
    });
    connect(btnOK, &QPushButton::clicked, this, [this] { SetModalResult(platform::mrOk); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(platform::mrCancel); });
}

QString TGateMarkForm::GateMarkTitle(TGateName g)
{
    const char* kind = g == TGateName::Start ? "Start" : g == TGateName::Gate ? "Gate" : "Finish";
    return QStringLiteral("Create a ") + kind + " line between two Marks";
}

void TGateMarkForm::SetComboMarkNames()
{
    fMarkNames.clear();
    for (const QString& n : CourseListItems())
        if (!n.isEmpty())
            fMarkNames << n;
    // The combos are filled only while From holds fewer than two names, so once filled they keep
    // their lists and the officer's last choices across showings. fMarkNames is rebuilt on every
    // call, without the empty course-list entries.
    if (comboMarkFrom->count() < 2) {
        for (QComboBox* c : {comboMarkFrom, comboMarkSplit, comboMarkTo, comboMarkAfter}) {
            c->clear();
            c->addItems(fMarkNames);
        }
        comboMarkFrom->setCurrentIndex(0);
        comboMarkTo->setCurrentIndex(0);
        comboMarkSplit->setCurrentIndex(0);
        // After starts with no selection (index -1).
        comboMarkAfter->setCurrentIndex(-1);
    }
}

void TGateMarkForm::TakeMarks(const TGateMarkInfo& gate)
{
    SetComboMarkNames();
    // A name not in the list (indexOf gives -1) falls back to the first name through max with 0.
    // Names are looked up upper-cased.
    comboMarkFrom->setCurrentIndex(std::max(int(fMarkNames.indexOf(gate.MarkFrom.toUpper())), 0));
    comboMarkTo->setCurrentIndex(std::max(int(fMarkNames.indexOf(gate.MarkTo.toUpper())), 0));
}

void TGateMarkForm::Prepare()
{
    SetComboMarkNames();
    LblGateMarkTitle->setText(GateMarkTitle(fGateType));
    cboxWantCentreMark->setChecked(false);
    cboxWantFinishAfter->setChecked(false);
    cboxWantCentreMark->setVisible(fGateType != TGateName::Finish);
    cboxWantFinishAfter->setVisible(fGateType == TGateName::Finish);
    comboMarkSplit->hide();
    comboMarkAfter->hide();
    lblAfter->hide();
}

void TGateMarkForm::FocusFirstChoice()
{
    // With a From mark already chosen, OK takes the focus so the officer can accept at once.
    if (!comboMarkFrom->currentText().isEmpty())
        btnOK->setFocus();
    else
        comboMarkFrom->setFocus();
}

bool TGateMarkForm::FormCloseQuery()
{
    if (ModalResult() != platform::mrOk)
        return true;   // Cancel always closes
    QString msg;
    const QString from = comboMarkFrom->currentText(), to = comboMarkTo->currentText();
    // Each missing choice adds to one message; with both empty it reads "Please choose a valid
    // `From` Mark, `To` Mark ". A "-" entry counts as no choice, and returning false keeps the
    // dialog open.
    if (from.isEmpty() || from == "-")
        msg = QStringLiteral("`From` Mark");
    if (to.isEmpty() || to == "-")
        msg += QStringLiteral(", `To` Mark ");
    if (!msg.isEmpty()) {
        platform::ShowMessage(QStringLiteral("Please choose a valid ") + msg);
        return false;
    }
    // The info is rebuilt from empty, so a split or after mark from an earlier use does not
    // survive once its box is unchecked.
    fGateMarkInfo = TGateMarkInfo{};
    fGateMarkInfo.GateType = fGateType;
    fGateMarkInfo.MarkFrom = from;
    fGateMarkInfo.MarkTo = to;
    fGateMarkInfo.WantCentreMark = cboxWantCentreMark->isChecked();
    fGateMarkInfo.MarkSplit = fGateMarkInfo.WantCentreMark ? comboMarkSplit->currentText() : QString();
    fGateMarkInfo.WantFinishAfter = cboxWantFinishAfter->isChecked();
    fGateMarkInfo.MarkAfter = fGateMarkInfo.WantFinishAfter ? comboMarkAfter->currentText() : QString();
    return true;
}

bool OpenGateDialog(TCourseModel& model, TGateMarkForm& dialog, TGateName g)
{
    // The model enters course creation before the dialog opens and stays in that mode on cancel,
    // leaving the gate as it was. On OK the gate is replaced and gatesChanged is emitted.
    model.SetCourseMode(TCourseModeActions::CreateCourse);
    dialog.SetGateType(g);
    dialog.Prepare();
    dialog.FocusFirstChoice();
    if (dialog.ShowModal() != platform::mrOk)
        return false;
    model.Gate(g) = dialog.GateMarkInfo();
    Q_EMIT model.gatesChanged();
    return true;
}
