#include "platform/os/environment.h"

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
    const QByteArray line = text.toLocal8Bit() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}

bool StartProgram(const QString& commandLine)
{
    const QStringList parts = QProcess::splitCommand(commandLine);
    if (parts.isEmpty())
        return false;
    return QProcess::startDetached(parts.first(), parts.mid(1));
}

} // namespace platform
