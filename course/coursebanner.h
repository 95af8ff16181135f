#pragma once
// pnlBannerMsg: the banner message over the lake, below the race information (part of the
// published picture), with the button that adds it and hides it again (btnAddMessage, "Add a
// Message" / "Hide Message"). Each of its lines stands on a background of its own; it keeps its
// text also in the system's HTML dialect. A tap on the banner asks for its text again.
#include <QLabel>
#include <vector>

class QPushButton;

class TCourseBanner : public QLabel {
    Q_OBJECT
public:
    explicit TCourseBanner(QWidget* surface);

    struct TLine {
        QString Text;
        int Size;
        QString Colour, Background;
        bool Arial = false;
    };
    // A message line: white on a darker red than the alert line, so the message keeps its
    // contrast; smaller when the message is long.
    static TLine MessageLine(const QString& text);
    // The message the banner has until it is given one, and the one offered when asked.
    static QString DefaultMessage() { return QStringLiteral("Course is Updated"); }
    // The banner's lines, in a banner `height` high.
    void SetLines(const std::vector<TLine>& lines, int height);
    // The banner's text in the system's HTML dialect.
    const QString& Html() const { return html_; }
    // Placed below `y` on the surface, above what lies there.
    void PlaceBelow(int y);
    void ShowBanner(bool on);
    void Toggle();
    // Shown on the surface (while the surface itself may be hidden).
    bool Shown() const { return isVisibleTo(parentWidget()); }
    // Its button left out of the published picture, and back.
    void ShowForPicture();
    void ShowForDesigning();

Q_SIGNALS:
    void tapped();
    void toggleTapped();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QPushButton* btnAddMessage;
    QString html_;
};
