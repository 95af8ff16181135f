/*
 * Builds the banner label and its toggle button on the design surface. SetLines renders the lines
 * twice: as a rich-text table shown in the label, and as FONT-tag HTML kept for Html(). A click on
 * the button is forwarded as toggleTapped. ShowBanner changes the visibility and the button
 * caption together, and an event filter turns a tap on the label into tapped.
 */
#include "course/coursebanner.h"

#include "course/designercontrols.h"

#include <QEvent>
#include <QPushButton>

namespace {
constexpr int Left = 558;
} // namespace

TCourseBanner::TCourseBanner(QWidget* surface)
    : QLabel(surface),
      btnAddMessage(designer::Button(QStringLiteral("Add a Message"), "btnAddMessage", surface,
                                     {420, 567, 130, designer::TouchHeight}))
{
    setObjectName(QStringLiteral("pnlBannerMsg"));
    setTextFormat(Qt::RichText);
    setGeometry(Left, 66, 284, 50);   // clear of Race Info OK
    // The banner starts with the default message, 50 pixels high, and hidden until it is asked
    // for.
    SetLines({MessageLine(DefaultMessage())}, 50);
    hide();
    // The filter is installed on the label itself, so eventFilter sees the label's own presses.
    installEventFilter(this);
    connect(btnAddMessage, &QPushButton::clicked, this, &TCourseBanner::toggleTapped);
}

TCourseBanner::TLine TCourseBanner::MessageLine(const QString& text)
{
    // Messages of 20 or more characters get size 16, shorter ones size 20; for example, "Course is
    // Updated" has 17 characters and gets 20.
    return {text, text.size() >= 20 ? 16 : 20, QStringLiteral("#FFFFFF"), QStringLiteral("#C00000")};
}

void TCourseBanner::SetLines(const std::vector<TLine>& lines, int height)
{
    // Both renderings escape the text, so markup characters in a message show as plain text.
    QString dialect, shown = QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"4\">");
    for (const auto& l : lines) {
        dialect += QStringLiteral("<FONT %1size=\"%2\" color=\"%3\" bgcolor=\"%4\"><P align=\"center\"><b>%5</b></P></FONT>")
                       .arg(l.Arial ? QStringLiteral("face=\"Arial\" ") : QString())
                       .arg(l.Size)
                       .arg(l.Colour, l.Background, l.Text.toHtmlEscaped());
        shown += QStringLiteral("<tr><td align=\"center\" bgcolor=\"%1\"><span style=\"%2font-size:%3pt; color:%4;\"><b>%5</b></span></td></tr>")
                     .arg(l.Background, l.Arial ? QStringLiteral("font-family:Arial; ") : QString())
                     .arg(l.Size)
                     .arg(l.Colour, l.Text.toHtmlEscaped());
    }
    html_ = dialect;
    setText(shown + "</table>");
    // Only the height changes; the width set in the constructor is kept.
    resize(width(), height);
}

void TCourseBanner::PlaceBelow(int y)
{
    // The banner goes two pixels below `y`, and raise puts it above any sibling that covers that
    // spot.
    move(Left, y + 1 + 1);
    raise();
}

void TCourseBanner::ShowBanner(bool on)
{
    setVisible(on);
    btnAddMessage->setText(on ? QStringLiteral("Hide Message") : QStringLiteral("Add a Message"));
}

// Shown uses isVisibleTo, so the toggle still works while the surface itself is hidden.
void TCourseBanner::Toggle() { ShowBanner(!Shown()); }

void TCourseBanner::ShowForPicture() { btnAddMessage->hide(); }

void TCourseBanner::ShowForDesigning() { btnAddMessage->show(); }

bool TCourseBanner::eventFilter(QObject* watched, QEvent* e)
{
    // The banner takes the whole tap, its press too: it is never the window's press held for its
    // menu.
    if (watched == this && (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonRelease)) {
        if (e->type() == QEvent::MouseButtonRelease)
            Q_EMIT tapped();
        // Both press and release are consumed, so neither reaches the label or its parents; tapped
        // fires only on release.
        return true;
    }
    return QLabel::eventFilter(watched, e);
}
