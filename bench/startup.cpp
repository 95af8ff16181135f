// Start-up benchmark, on the private test server (RACEDAY_TEST_DB_*), offscreen:
// Kestrel's start-up from creating its windows and data modules to the main window shown (the
// network wait at its minimum, the hardware disabled), against a bare Qt program's start: one
// window shown and one database connection opened. Both run in this process; the median of a few
// runs of each is printed with the ratio. Almost all of Kestrel's time is its designed waits
// (the network wait, 1 s after connecting, 500 ms before the start-up window closes).
#include "bench/benchutil.h"
#include "platform/db/connection.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/form.h"
#include "racecontrol/kestrelapp.h"
#include "racecontrol/mainform.h"
#include "shared/appdir.h"
#include "shared/log.h"
#include "tests/support/dbsupport.h"
#include "tests/support/tempfolder.h"
#include "tests/support/testdatabase.h"

#include <QApplication>
#include <QDialog>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using bench::Clock;
using bench::ms;
using bench::median;

// The start-up window and the control-box check run for real (their own event loops); every
// other box or modal form is answered at once, as an officer clicking OK would.
class BenchDialogs final : public platform::DialogService {
public:
    int messageDlg(const QString&, platform::DlgType, int, const QString&) override { return platform::mrOk; }
    int showModal(QWidget& form) override
    {
        const QString name = form.objectName();
        if (name == QLatin1String("Splash") || name == QLatin1String("ControlBoxForm")) {
            auto* dlg = qobject_cast<QDialog*>(&form);
            return dlg ? dlg->exec() : platform::mrCancel;
        }
        return platform::mrOk;
    }
    bool inputQuery(const QString&, const QString&, QString&, bool) override { return false; }
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const auto server = testsupport::ServerParams::fromEnvironment();
    if (!server.available()) {
        std::fprintf(stderr, "bench_startup: no private server (RACEDAY_TEST_DB_*)\n");
        return 1;
    }
    testsupport::TestDatabase db("bench_startup");
    testsupport::TempProgramFolder folder;
    folder.write("KestrelUIconfig.ini", "[Installation]\nNetworkConnectDelay=1\nDisableHardware=1\nGetDutyNames=0\n"
                                        "LogLevel=0\n" + db.iniSection());
    folder.copyData("no-course.jpg");
    InstallLog(KestrelLogPolicy());
    SetAppDir(folder.path());
    BenchDialogs dialogs;
    platform::setDialogService(&dialogs);

    constexpr int runs = 3;
    std::vector<double> kestrelMs, bareMs;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = Clock::now();
        kestrel::CreateLongLived();
        const int tag = kestrel::StartUp();
        QApplication::processEvents();
        const bool shown = MainForm && MainForm->isVisible();
        kestrelMs.push_back(ms(Clock::now() - t0));
        if (tag <= 0 || !shown)
            std::fprintf(stderr, "run %d: the main window was not shown (Tag %d)\n", i + 1, tag);
        if (MainForm)
            MainForm->hide();
        kestrel::DestroyLongLived();
        Log().ResetFileName();
    }
    for (int i = 0; i < runs; ++i) {
        const auto t0 = Clock::now();
        {
            QWidget w;
            w.resize(1280, 720);
            w.show();
            QApplication::processEvents();
            platform::Connection c("bare");
            c.setParams(testsupport::ConnectionParamsFor(db));
            c.open();
            c.close();
        }
        bareMs.push_back(ms(Clock::now() - t0));
    }
    platform::setDialogService(nullptr);
    const double k = median(kestrelMs), b = median(bareMs);
    std::printf("start-up to main window: kestrel %.1f ms, bare Qt window + one connection %.1f ms, ratio %.1fx\n", k, b,
                b > 0 ? k / b : 0.0);
    return 0;
}
