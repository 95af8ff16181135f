/*
 * Helpers for placing and showing the station's pop-ups. PopupPos works out where a window goes
 * below a control, or below a grid's selected row, kept on the screen. PopupPosNearControl reads
 * those measures from live widgets. The confirm functions size and place the shared ProConfirm
 * box, ask through ShowConfirmModal and log the reply, and the help functions give the single
 * sign-on text.
 */
#include "signon/utils.h"
#include "signon/sodialogs.h"

#include "platform/ui/dialogs.h"
#include "shared/ui/confirm.h"
#include "signon/core/dm3.h"
#include "shared/log.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTableWidget>
#include <QWidget>

namespace plover {

QPoint PopupPos(const QPoint& controlTopLeft, bool converted, const GridRowPlace* gridRow, const QSize& window,
                const QSize& screen, int offset, int gap)
{
    QPoint p = controlTopLeft;
    if (converted && gridRow) {
        const int h = gridRow->rowHeight;
        // For example, a grid at y 400 with 20-pixel rows, row 5 selected, row 2 at the top and
        // gap 4 gives 400 + 4·20 + 4 = 484, just below the selected row.
        p.ry() += (gridRow->selectedRow - gridRow->topRow + 1) * h + gap;
        if (p.y() + window.height() > screen.height())
            p.ry() -= window.height() + h + 2 * gap;
    } else {
        p.ry() += gap;
    }
    // The clamps below keep the window 5 pixels inside the screen. The offset is added only after
    // them.
    if (p.y() + window.height() > screen.height())
        p.setY(p.y() - window.height() - 5);
    if (p.x() + window.width() > screen.width())
        p.setX(screen.width() - window.width() - 5);
    if (p.y() < 0)
        p.setY(5);
    if (p.x() < 0)
        p.setX(5);
    return {p.x() + offset, p.y()};
}

QPoint PopupPosNearControl(const QWidget* control, const QWidget* window, int offset, int gap)
{
    // With no screen at all, a 1024×768 screen is assumed.
    const QScreen* screen = control && control->screen() ? control->screen() : QGuiApplication::primaryScreen();
    const QSize screenSize = screen ? screen->geometry().size() : QSize(1024, 768);
    const QSize size = window ? window->size() : QSize();
    if (!control)
        return PopupPos({}, false, nullptr, size, screenSize, offset, gap);
    const QPoint topLeft = control->mapToGlobal(QPoint(0, 0));
    GridRowPlace row;
    const GridRowPlace* rowPtr = nullptr;
    if (const auto* grid = qobject_cast<const QTableWidget*>(control)) {
        // A grid with no current row, or no visible rows, is measured as if row 0 were selected
        // and at the top.
        const int current = grid->currentRow() < 0 ? 0 : grid->currentRow();
        row.rowHeight = grid->rowHeight(current);
        row.selectedRow = current;
        row.topRow = grid->rowAt(0) < 0 ? 0 : grid->rowAt(0);
        rowPtr = &row;
    }
    // A control that is not a grid passes no row, so PopupPos only adds the gap below its top-left
    // corner.
    return PopupPos(topLeft, true, rowPtr, size, screenSize, offset, gap);
}

void ShowMsg(const QString& text)
{
    SoShowMsg().ShowMessage(text);
}

bool ShowConfirmModal(const QString& message) { return ::ConfirmYesNo(message); }

bool ConfirmYesNoDlg(const QString& message, const QWidget* mainWindow)
{
    TProConfirm& f = ProConfirm();
    f.MsgColor = platform::clWhite;
    f.FitConfirm(message);
    if (mainWindow) {
        const QRect m = mainWindow->frameGeometry();
        // halves truncated toward zero
        f.move(m.left() + (m.width() - f.width()) / 2, m.top() + (m.height() - f.height()) / 2);
    }
    const bool yes = ShowConfirmModal(message);
    // Logged at level 3. ConfirmYesNo adds its own level-1 line for the same reply.
    LogMsg(QStringLiteral("Confirm: ") + message + QStringLiteral(" replied ")
               + (yes ? QStringLiteral("True") : QStringLiteral("False")),
           3);
    return yes;
}

bool ConfirmYesNo(const QString& message, const QWidget* mainWindow)
{
    // An empty message is replaced by a general warning about changing the system.
    const QString text = message.isEmpty()
                             ? QStringLiteral("This will make changes to the system, do not continue unless you are "
                                              "sure you want to do this!<b> Press YES to continue, press NO to exit!</b>")
                             : message;
    const bool yes = ConfirmYesNoDlg(text, mainWindow);
    LogMsg(text + QStringLiteral(" - User says ") + (yes ? QStringLiteral("YES") : QStringLiteral("No")), 1);
    return yes;
}

bool ConfirmAtControl(const QWidget* control, const QString& message, int offset, platform::TColor colour, int gap)
{
    TProConfirm& f = ProConfirm();
    // A colour of 0 means white.
    f.MsgColor = colour == 0 ? platform::clWhite : colour;
    f.FitConfirm(message);
    f.move(PopupPosNearControl(control, &f, offset, gap));
    return ShowConfirmModal(message);
}

QString HelpText(int topic)
{
    (void)topic;   // every Help button of the station explains signing on
    return QStringLiteral(
        "How to sign on:\n"
        "1. Touch Sail Number or Helm and type the first letters on the keyboard.\n"
        "2. Touch your boat in the Boat List, then press Sign IN.\n"
        "To sign off, find your boat the same way and press Sign OUT.\n"
        "Not in the Boat List? Use GUEST Sign In or Manual Sign In.\n\n"
        "For any other help please ask the race officer at race control.");
}

void ShowHelp(int topic)
{
    // The topic is logged even though the text is the same for every topic.
    LogMsg(QStringLiteral("Help shown for topic ") + QString::number(topic), 1);
    platform::ShowMessage(HelpText(topic));
}

} // namespace plover
