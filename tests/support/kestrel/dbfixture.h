#pragma once
// Helpers shared by the database tests: the connection section of a test database, a log file in a
// temporary program folder and connected TDBConnections.
#include "kestrelcore/dbconnections.h"
#include "shared/appdir.h"
#include "shared/log.h"
#include "tests/support/dbsupport.h"
#include "tests/support/tempfolder.h"
#include "tests/support/testdatabase.h"

#include <QFile>
#include <memory>

namespace dbtest {

// The connection section of the test database as name=value lines.
inline QStringList SettingsFor(const testsupport::TestDatabase& db)
{
    QStringList lines = db.iniSection().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    lines.removeFirst();   // the [section] line
    return lines;
}

// The program's log written into a temporary program folder at level 4 for the test's lifetime.
class LogCapture {
public:
    LogCapture()
    {
        previousDir_ = AppDir();
        previousLevel_ = LogLevel();
        SetAppDir(folder_.path());
        Log().ResetFileName();
        SetLogLevel(4);
    }
    ~LogCapture()
    {
        SetLogLevel(previousLevel_);
        SetAppDir(previousDir_);
        Log().ResetFileName();
    }
    QString text() const
    {
        QFile f(Log().PlannedFileName());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll());
    }

private:
    testsupport::TempProgramFolder folder_;
    QString previousDir_;
    int previousLevel_ = 0;
};

// TDBConnections connected to a test database, with no real pauses.
inline void ConnectBoth(TDBConnections& c, const testsupport::TestDatabase& db)
{
    c.SetPause(TPause::None());
    c.DB1.setParams(testsupport::ConnectionParamsFor(db));
    c.DB1.open();
    c.DB2.setParams(testsupport::ConnectionParamsFor(db));
    c.DB2.open();
}

} // namespace dbtest
