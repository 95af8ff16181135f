#include "racecontrol/shortencourse.h"

#include "platform/ui/application.h"
#include "platform/ui/buttons.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

using namespace platform;

TShortenCourseWin::TShortenCourseWin(const QStringList& flights, QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("ShortenCourseWin"));
    SetCaption(QStringLiteral("Shorten Course"));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Select Flight for Shorten Course (or ALL)"), this));
    ShortenListBox = new QListWidget(this);
    ShortenListBox->setObjectName(QStringLiteral("ShortenListBox"));
    for (const QString& item : QStringList{QStringLiteral("ALL")} + flights) {
        auto* it = new QListWidgetItem(item, ShortenListBox);
        // a row a finger can tick
        it->setSizeHint(QSize(0, platform::MinTouchHeight));
        // The whole row is the tick box's target (a tap anywhere on it ticks or unticks), not
        // only the small box itself.
        it->setFlags(it->flags() & ~Qt::ItemIsUserCheckable);
        it->setCheckState(Qt::Unchecked);
    }
    layout->addWidget(ShortenListBox);
    cbShortFlightNum = new QComboBox(this);
    cbShortFlightNum->setObjectName(QStringLiteral("cbShortFlightNum"));
    cbShortFlightNum->addItem(QStringLiteral("ALL"));
    layout->addWidget(cbShortFlightNum);
    layout->addWidget(new QLabel(QStringLiteral("Shorten Course: Please confirm or Cancel"), this));
    auto* buttons = new QHBoxLayout;
    btnOK = new TButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->ModalResult = mrOk;
    btnCancel = new TButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->ModalResult = mrCancel;
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(ShortenListBox, &QListWidget::itemClicked, this, [](QListWidgetItem* it) {
        it->setCheckState(it->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    });
    // The box that changed decides, not the current row (a tick on a row that is not current
    // would otherwise act on the wrong item).
    connect(ShortenListBox, &QListWidget::itemChanged, this, [this](QListWidgetItem* it) {
        Dispatch(ShortenListBox, [this, it] { ShortenListBoxClick(ShortenListBox->row(it)); });
    });
}

void TShortenCourseWin::ShortenListBoxClick(int index)
{
    QListWidgetItem* clicked = ShortenListBox->item(index);
    if (!clicked || clicked->checkState() != Qt::Checked)
        return;
    const QSignalBlocker block(ShortenListBox);
    if (index == 0) {
        for (int i = 1; i < ShortenListBox->count(); ++i)
            ShortenListBox->item(i)->setCheckState(Qt::Unchecked);
    } else {
        ShortenListBox->item(0)->setCheckState(Qt::Unchecked);
    }
}

bool ShowShortenCourseWin(const QStringList& flights)
{
    TShortenCourseWin win(flights);
    return win.ShowModal() == mrOk;   // closed any other way counts as Cancel
}
