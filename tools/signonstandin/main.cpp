// signonstandin: a scripted sign-on station for a race day without the real one. It answers
// Kestrel's messages in so_info as the sign-on station does.
//
//   signonstandin --host H --port P --database D --user U [--interval MS]
//
// The password comes from the environment variable RACEDAY_DB_PASSWORD (never the command line).
// Each line it logs goes to standard output. It ends when Kestrel tells it to shut down (9).
#include "platform/db/connection.h"
#include "tools/signonstandin/signonstandin.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QTimer>
#include <cstdio>

namespace {
void out(const QString& text)
{
    std::printf("%s %s\n", qPrintable(QDateTime::currentDateTime().toString("hh:mm:ss.zzz")), qPrintable(text));
    std::fflush(stdout);
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser args;
    args.setApplicationDescription("Scripted sign-on station (password from RACEDAY_DB_PASSWORD)");
    args.addHelpOption();
    args.addOptions({
        {"host", "Database server host.", "host", "127.0.0.1"},
        {"port", "Database server port.", "port", "3306"},
        {"database", "Database name.", "name", "racescoring"},
        {"user", "Database user.", "user", "root"},
        {"interval", "Poll interval in milliseconds.", "ms", "760"},
    });
    args.process(app);

    platform::ConnectionParams p;
    p.hostName = args.value("host");
    p.port = args.value("port").toUInt();
    p.database = args.value("database");
    p.userName = args.value("user");
    p.password = qEnvironmentVariable("RACEDAY_DB_PASSWORD");
    int interval = args.value("interval").toInt();
    if (interval < 50 || interval > 10000)
        interval = 760;

    platform::Connection db("SignOnStandIn");
    db.setParams(p);
    if (!db.tryOpen()) {
        out("Cannot connect to the database: " + db.lastError().message());
        return 1;
    }

    SignOnStandIn station(db);
    station.Log = out;
    try {
        station.Announce();
    } catch (const std::exception& e) {
        out(QString("Announce failed: ") + e.what());
    }

    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        try {
            station.Tick();
        } catch (const platform::DbError& e) {
            out("Poll failed: " + e.message());
            if (e.isLostConnection())
                db.tryOpen();
        }
        if (station.ShutDown)
            app.exit(0);
    });
    poll.start(interval);
    return app.exec();
}
