/*
 * Builds the help window and loads its topic pages from data/help in the program folder. ShowTopic
 * records the topic and reads <topic>.html as UTF-8 into the browser. When that file cannot be
 * opened, it logs the fact and shows a notice naming the topic instead. In both cases the window
 * is shown, raised and activated. BindF1 gives a window an F1 shortcut whose action goes through
 * Dispatch.
 */
#include "racecontrol/helpwindow.h"

#include "platform/ui/application.h"
#include "platform/ui/buttons.h"
#include "shared/appdir.h"
#include "shared/log.h"

#include <QFile>
#include <QKeySequence>
#include <QShortcut>
#include <QHBoxLayout>
#include <QTextBrowser>
#include <QVBoxLayout>

using namespace platform;

THelpWindow::THelpWindow(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("HelpWindow"));
    SetCaption(QStringLiteral("Kestrel Help"));
    // Help is read beside the window it explains, which may itself stay on top.
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    auto* layout = new QVBoxLayout(this);
    Page = new QTextBrowser(this);
    Page->setObjectName(QStringLiteral("HelpPage"));
    // Clicking a link does not navigate the browser away from the topic page.
    Page->setOpenLinks(false);
    QFont f = Page->font();
    f.setPointSize(13);
    Page->setFont(f);
    // Dark text on white: readable in sunlight.
    Page->setStyleSheet(QStringLiteral("QTextBrowser { background:white; color:#1a1a1a; }"));
    layout->addWidget(Page, 1);
    auto* buttons = new QHBoxLayout;
    btnClose = new TButton(QStringLiteral("Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setMinimumWidth(140);
    btnClose->OnClick = [this](QObject*) { Close(); };
    buttons->addStretch(1);
    buttons->addWidget(btnClose);
    layout->addLayout(buttons);
    resize(720, 620);
}

QString THelpWindow::PageFile(int topic)
{
    // Example: topic 3 gives AppDir() followed by /data/help/3.html.
    return AppDir() + QStringLiteral("/data/help/") + QString::number(topic) + QStringLiteral(".html");
}

bool THelpWindow::ShowTopic(int topic)
{
    topic_ = topic;
    QFile file(PageFile(topic));
    // found is what the caller gets back, since the window is shown whether or not a page was
    // read.
    const bool found = file.open(QIODevice::ReadOnly);
    if (found) {
        Page->setHtml(QString::fromUtf8(file.readAll()));
    } else {
        LogMsg(QStringLiteral("Help topic ") + QString::number(topic) + QStringLiteral(" has no page ") + PageFile(topic), 1);
        Page->setHtml(QStringLiteral("<h2>No help page</h2><p>There is no help page for this window yet (topic %1).</p>"
                                     "<p>The help pages are kept in the folder <b>data/help</b> beside Kestrel.</p>")
                          .arg(topic));
    }
    Show();
    raise();
    activateWindow();
    return found;
}

void BindF1(QWidget* window, std::function<void()> help)
{
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), window);
    // WindowShortcut: F1 fires while focus is anywhere in this window, and not from other windows.
    f1->setContext(Qt::WindowShortcut);
    // The action is moved into the lambda and passed to Dispatch instead of being run directly
    // from the shortcut's signal.
    QObject::connect(f1, &QShortcut::activated, window, [window, help = std::move(help)] { Dispatch(window, help); });
}
