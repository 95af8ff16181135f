#include "platform/os/environment.h"

#include <QDebug>
#include <QProcess>

#include <QSysInfo>

#include <cstdio>

namespace platform {

QString GetEnvironmentVariable(const QString& name)
{
    return qEnvironmentVariable(name.toLocal8Bit().constData());
}

QString UserName()
{
    QString s = GetEnvironmentVariable(QStringLiteral("USERNAME"));
    if (s.isEmpty())
        s = GetEnvironmentVariable(QStringLiteral("USER"));
    return s;
}

QString ComputerName()
{
    QString s = GetEnvironmentVariable(QStringLiteral("COMPUTERNAME"));
    if (s.isEmpty())
        s = QSysInfo::machineHostName();
    return s;
}

void OutputDebugString(const QString& text)
{
    // Through Qt's message handler (standard error by default), so a program that installs its
    // own handler, such as a benchmark keeping its output to its figures, decides where it goes.
    qDebug().noquote() << text;
}

bool StartProgram(const QString& commandLine)
{
    const QStringList parts = QProcess::splitCommand(commandLine);
    if (parts.isEmpty())
        return false;
    return QProcess::startDetached(parts.first(), parts.mid(1));
}

} // namespace platform
