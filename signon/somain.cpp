#include "signon/somain.h"

#include "platform/ui/buttons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace plover {

TSoMain* SoMain = nullptr;

TSoMain::TSoMain(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("SoMain"));
    SetCaption(QStringLiteral("Vudu Zu Davodid"));
    resize(1024, 768);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x1F, 0x3A, 0x5F));
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    LblTitle = new QLabel(QStringLiteral("Vudu Zu Davodid - Sign On"), this);
    LblTitle->setObjectName(QStringLiteral("LblTitle"));
    QFont big = LblTitle->font();
    big.setPointSize(28);
    big.setBold(true);
    LblTitle->setFont(big);
    LblTitle->setAlignment(Qt::AlignCenter);
    LblRace = new QLabel(this);
    LblRace->setObjectName(QStringLiteral("LblRace"));
    QFont mid = LblRace->font();
    mid.setPointSize(18);
    LblRace->setFont(mid);
    LblRace->setAlignment(Qt::AlignCenter);
    LblRace->setWordWrap(true);
    layout->addStretch(1);
    layout->addWidget(LblTitle);
    layout->addWidget(LblRace);
    layout->addStretch(2);
    BtnExit = new platform::TButton(QStringLiteral("Exit"), this);
    BtnExit->setObjectName(QStringLiteral("BtnExit"));
    BtnExit->setMinimumSize(140, 48);   // a finger's size
    BtnExit->OnClick = [this](QObject*) { Close(); };
    BtnSignOn = new platform::TButton(QStringLiteral("Sign On"), this);
    BtnSignOn->setObjectName(QStringLiteral("BtnSignOn"));
    BtnSignOn->setMinimumSize(140, 48);
    BtnSignOn->OnClick = [this](QObject*) { Q_EMIT signOnRequested(); };
    auto* row = new QHBoxLayout();
    row->addWidget(BtnSignOn);
    row->addStretch(1);
    row->addWidget(BtnExit);
    layout->addLayout(row);
}

void TSoMain::SetRaceText(const QString& text) { LblRace->setText(text); }

} // namespace plover
