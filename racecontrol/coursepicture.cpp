/*
 * Builds the main window's course picture: a panel with a label that scales its pixmap, placed in
 * a row of the body layout at the small size. A mouse release on the label is caught by the event
 * filter. The filter emits tapped and hands Toggle to Dispatch. Toggle flips large_ and then does
 * one of two things. It either moves the panel onto the window at the large size, raised at the
 * top-left, or returns it to the body and re-adds it to its home row at the small size. Load and
 * ShowPlaceholder change only the pixmap, so the picture stays the same across toggles.
 */
#include "racecontrol/coursepicture.h"

#include "platform/os/dispatch.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/widgets.h"
#include "shared/log.h"

#include <QBoxLayout>
#include <QEvent>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPixmap>

namespace {
// The two fixed panel sizes; the label stretches its pixmap to fill whichever one is set.
constexpr QSize kSmall(215, 146);
constexpr QSize kLarge(1260, 700);
}

TCoursePicture::TCoursePicture(QWidget& window, QWidget& body, QBoxLayout& home)
    : QObject(&window), window_(window), body_(body), home_(home)
{
    panel_ = new platform::TPanel(&body);
    panel_->setObjectName(QStringLiteral("PnlCourse"));
    auto* layout = new QVBoxLayout(panel_);
    layout->setContentsMargins(0, 0, 0, 0);
    picture_ = new QLabel(panel_);
    picture_->setObjectName(QStringLiteral("CourseMimic"));
    picture_->setScaledContents(true);
    layout->addWidget(picture_);
    panel_->setFixedSize(kSmall);
    // The filter watches the label, not the panel, so only a tap on the picture itself toggles.
    picture_->installEventFilter(this);
    home.addWidget(panel_);
}

void TCoursePicture::Load(const QString& file)
{
    // A missing file is told to the officer, while a file that exists but cannot be decoded is
    // only logged. In both cases the current pixmap stays.
    if (!QFile::exists(file)) {
        platform::ShowMessage(QStringLiteral("Cannot load Course Mimic file \"") + file + QStringLiteral("\""));
        return;
    }
    QPixmap pix;
    if (!pix.load(file)) {
        LogMsg(QStringLiteral("*** Cannot load course picture ") + file, 1);
        return;
    }
    picture_->setPixmap(pix);
}

void TCoursePicture::ShowPlaceholder(const QImage& image)
{
    if (!image.isNull())
        picture_->setPixmap(QPixmap::fromImage(image));
}

void TCoursePicture::Toggle()
{
    large_ = !large_;
    if (large_) {
        // setParent hides the widget, so the panel must be shown again and raised above the
        // window's other children.
        panel_->setParent(&window_);
        panel_->setFixedSize(kLarge);
        panel_->move(10, 10);
        panel_->show();
        panel_->raise();
    } else {
        // Back into its place in the layout, beside the commands it was lying over.
        panel_->setParent(&body_);
        panel_->setFixedSize(kSmall);
        home_.addWidget(panel_);
        panel_->show();
    }
}

bool TCoursePicture::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == picture_ && e->type() == QEvent::MouseButtonRelease) {
        Q_EMIT tapped();
        // Toggle is handed to Dispatch instead of being called while the label's event is still
        // being filtered.
        platform::Dispatch(&window_, [this] { Toggle(); });
        // True consumes the release, so the label gets nothing more from it.
        return true;
    }
    return QObject::eventFilter(watched, e);
}
