#pragma once
#include "platform/image/colors.h"
#include "platform/text/plaintext.h"

#include <QLabel>
#include <QString>
#include <functional>

namespace platform {

// Turns the small HTML dialect of the system's texts into Qt rich text:
// P (align), B, I, U, BR, HR, UL/LI as they stand; FONT color ("#RRGGBB", an 8-digit
// "#00RRGGBB" read as its lowest six digits, or a colour name such as clRed), size (in points,
// not HTML's 1..7), face and bgcolor become a styled span. A plain text with line feeds keeps them.
// Text typed by a user or read from the database is escaped (PlainInHtml) where it is put into a
// text of the dialect, and only there, so that it shows as it stands.
QString HtmlToQt(const QString& html);

// An HTML label (the design's HTML label / static text).
class THTMLabel : public QLabel {
    Q_OBJECT
public:
    explicit THTMLabel(QWidget* parent = nullptr);

    QString HTMLText() const { return html_; }
    void SetHTMLText(const QString& html);

    TColor Color() const { return color_; }
    void SetColor(TColor c);        // background; clNone is transparent

    int Tag = 0;
    std::function<void(QObject* sender)> OnClick;

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    QString html_;
    TColor color_ = clNone;
};

} // namespace platform
