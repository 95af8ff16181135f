// Plover's dialogs under the window manager: each is closed by its own buttons only, so the
// manager frames it without the title bar that holds its close box.
#include "tests/desktop/bench.h"
#include "tests/support/plover/signondriver.h"
#include "tests/support/plover/ploverfixture.h"

#include "shared/ui/confirm.h"
#include "signon/signonform.h"
#include "signon/sodialogs.h"

#include <QProcess>
#include <QWidget>

using namespace desktop;

namespace {

// The frame the manager gives the window, as another client reads it: "left, right, top, bottom";
// empty until the manager has framed it.
QString FrameExtents(QWidget& w)
{
    QProcess xprop;
    xprop.start("xprop", {"-id", QString::number(w.winId()), "-notype", "_NET_FRAME_EXTENTS"});
    if (!xprop.waitForFinished(int(Bound.count())))
        return {};
    const QString out = QString::fromLocal8Bit(xprop.readAllStandardOutput());
    return out.contains('=') ? out.section('=', 1).trimmed() : QString();
}

class PloverDialogsOnTheScreen : public plovertest::PloverFixture {};

} // namespace

TEST_F(PloverDialogsOnTheScreen, HaveNoCloseBox)
{
    createApp("[Installation]\nDATADIR=data\n");
    plover::TSignOn& signOn = app->signOn();
    plover::TSOConfirm confirm;
    plover::THelmNameDlg helmName;
    const struct {
        const char* name;
        QWidget* dialog;
    } dialogs[] = {
        {"details form", plovertest::SignOnDriver(signOn).SOAddDetails()},
        {"race picker", plovertest::SignOnDriver(signOn).MultiSignInFrm()},
        {"confirmation", &confirm},
        {"helm name", &helmName},
        {"message", &plover::SoShowMsg()},
    };
    for (const auto& d : dialogs) {
        SCOPED_TRACE(d.name);
        d.dialog->show();
        QStringList frame;
        ASSERT_TRUE(WaitUntil([&] { return (frame = FrameExtents(*d.dialog).split(", ")).size() == 4; }))
            << OnScreen().toStdString();
        // No title bar: the frame is as deep at the top as at the sides.
        EXPECT_EQ(frame[2], frame[0]) << frame.join(", ").toStdString();
        d.dialog->hide();
    }
}
