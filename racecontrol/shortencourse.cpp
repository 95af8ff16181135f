#include "racecontrol/shortencourse.h"

#include "platform/ui/application.h"
#include "platform/ui/buttons.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

using namespace platform;

TShortenCourseWin::TShortenCourseWin(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("ShortenCourseWin"));
    SetCaption(QStringLiteral("Shorten Course"));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Select Flight for Shorten Course (or ALL)"), this));
    ShortenListBox = new QListWidget(this);
    for (const char* item : {"ALL", "Item 1", "Item 2"}) {
        auto* it = new QListWidgetItem(QString::fromLatin1(item), ShortenListBox);
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        it->setCheckState(Qt::Unchecked);
    }
    layout->addWidget(ShortenListBox);
    cbShortFlightNum = new QComboBox(this);
    cbShortFlightNum->addItem(QStringLiteral("ALL"));
    layout->addWidget(cbShortFlightNum);
    layout->addWidget(new QLabel(QStringLiteral("Shorten Course: Please confirm or Cancel"), this));
    auto* buttons = new QHBoxLayout;
    btnOK = new TButton(QStringLiteral("OK"), this);
    btnOK->ModalResult = mrOk;
    btnCancel = new TButton(QStringLiteral("Cancel"), this);
    btnCancel->ModalResult = mrCancel;
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    ConnectGuarded(ShortenListBox, &QListWidget::itemChanged, this, [this] {
        if (QListWidgetItem* it = ShortenListBox->currentItem())
            ShortenListBoxClick(ShortenListBox->row(it));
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

bool ShowShortenCourseWin()
{
    TShortenCourseWin win;
    return win.ShowModal() == mrOk;   // closed any other way counts as Cancel
}
