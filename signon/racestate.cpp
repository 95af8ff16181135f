/*
 * Draws and fills the race-state label and the flight list from race control's message ids. A
 * message id is read by its decade, and in the flight decades its units digit picks the flight: 43
 * takes the 41..49 branch with k = 3 and marks the third item started. LoadFlightList builds six
 * items and keeps each item's base text in Qt::UserRole, so ShowFlightEvent can append a note and
 * later strip it again. The progress bar lives in two more item roles that only FlightItemDelegate
 * reads, and PrepareFlightList installs that delegate. The header and footer labels hold rich
 * text, rewritten by the Show and Reset functions as messages arrive.
 */
#include "signon/racestate.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QListWidget>
#include <QApplication>
#include <QFontMetrics>
#include <QStyle>
#include <QTextLayout>
#include <QPainter>
#include <QStyledItemDelegate>

#include "signon/utils.h"

#include <algorithm>
#include <vector>

namespace plover {

namespace {
// Sets the label's background and text colour through its palette. Without autoFillBackground a
// QLabel does not paint its Window colour, so the background colour would not show.
void paint(QLabel* l, const QColor& bg, const QColor& fg)
{
    QPalette p = l->palette();
    p.setColor(QPalette::Window, bg);
    p.setColor(QPalette::WindowText, fg);
    l->setPalette(p);
    l->setAutoFillBackground(true);
}
// Draws a flight item as usual, with its progress bar along the bottom while the bar is shown.
class FlightItemDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // A disabled flight (started, or not sailing) has its own orange fill with dark text: it must
    // stay readable, not greyed out.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        // The base call fills in the text, font and state first. Only a disabled item is
        // recoloured after it.
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.flags() & Qt::ItemIsEnabled)
            return;
        // The style paints this brush as the item's panel in CE_ItemViewItem. The dark text is set
        // in the Disabled group and in the current group, so it is dark whichever group the
        // palette is read in.
        option->backgroundBrush = QColor(0xFF, 0xD0, 0x90);
        option->palette.setColor(QPalette::Disabled, QPalette::Text, QColor(0x20, 0x20, 0x20));
        option->palette.setColor(QPalette::Text, QColor(0x20, 0x20, 0x20));
    }
    // A flight's text is read whole: its name and the note of its start or recall wrap onto
    // further lines of its item, never cut.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Height is the wrapped line count times the line spacing, plus both margins and the bar's
        // room. With a 16 px line spacing, three lines give 48 + 8 + 8 = 64. One line gives 16 +
        // 16 = 32, which is raised to FlightItemHeight, 36.
        const int width = textWidth(option);
        const int lines = int(textLines(option.font, index.data(Qt::DisplayRole).toString(), width).size());
        const int text = lines * QFontMetrics(option.font).lineSpacing();
        // the bar along the bottom keeps its room under the last line
        return QSize(width, std::max(FlightItemHeight, text + 2 * FlightTextMargin + FlightBarRoom));
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        const QString text = opt.text;
        opt.text.clear();   // the fill, selection and focus as the style draws them; the words below
        const QWidget* view = opt.widget;
        (view ? view->style() : QApplication::style())->drawControl(QStyle::CE_ItemViewItem, &opt, painter, view);
        const QFontMetrics fm(opt.font);
        // The same margins that sizeHint takes off the width.
        const QRect area = opt.rect.adjusted(FlightTextMargin, 0, -FlightTextMargin, 0);
        const std::vector<QString> lines = textLines(opt.font, text, area.width());
        const int textHeight = int(lines.size()) * fm.lineSpacing();
        // Centres the text in the height above the bar's room, but never closer to the top than
        // the margin. In a 36 px item with one 16 px line: (36 - 8 - 16) / 2 = 6.
        int y = opt.rect.top() + std::max(FlightTextMargin, (opt.rect.height() - FlightBarRoom - textHeight) / 2);
        painter->save();
        painter->setFont(opt.font);
        // A selected item's words use HighlightedText, so they stay readable on the selection
        // fill.
        painter->setPen(opt.palette.color(opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        for (const QString& line : lines) {
            painter->drawText(QRect(area.left(), y, area.width(), fm.lineSpacing()), Qt::AlignLeft | Qt::AlignVCenter, line);
            y += fm.lineSpacing();
        }
        painter->restore();
        if (!index.data(FlightProgressShownRole).toBool())
            return;
        // drawn here rather than by the style, so the bar looks the same on every station
        const QRect groove(option.rect.left() + 4, option.rect.bottom() - 8, option.rect.width() - 8, 7);
        // The value is clamped to 0..100, so a wrong value can neither overdraw the groove nor
        // draw backwards.
        const int value = qBound(0, index.data(FlightProgressRole).toInt(), 100);
        painter->save();
        painter->setPen(QColor(0x60, 0x60, 0x60));
        painter->setBrush(Qt::white);
        painter->drawRect(groove.adjusted(0, 0, -1, -1));
        // The fill stays inside the one-pixel outline. For a 200 px item the groove is 192 wide
        // with 190 px inside, and 50 % fills 95 px.
        const int fill = (groove.width() - 2) * value / 100;
        if (fill > 0)
            painter->fillRect(QRect(groove.left() + 1, groove.top() + 1, fill, groove.height() - 2), QColor(0x00, 0x60, 0xC0));
        painter->restore();
    }

private:
    int textWidth(const QStyleOptionViewItem& option) const
    {
        // The delegate's parent is the list that PrepareFlightList gave it, so the width is the
        // viewport's width less both margins. Without a view it falls back to the option's rect.
        // It is at least 40 px, so a narrow list still wraps somewhere.
        const auto* view = qobject_cast<const QAbstractItemView*>(parent());
        return std::max(40, (view ? view->viewport()->width() : option.rect.width()) - 2 * FlightTextMargin);
    }
    // `text` broken into lines at blanks to fit `width` (a word wider than the line is broken too).
    static std::vector<QString> textLines(const QFont& font, const QString& text, int width)
    {
        // Each line's text is cut from the original by its start and length, then trimmed of the
        // blank it broke at. When the layout gives no line, one empty line is added, so every item
        // counts at least one line.
        QTextLayout layout(text, font);
        QTextOption wrap;
        wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(wrap);
        std::vector<QString> lines;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            lines.push_back(text.mid(line.textStart(), line.textLength()).trimmed());
        }
        layout.endLayout();
        if (lines.empty())
            lines.emplace_back();
        return lines;
    }
};
} // namespace

// The dynamic_cast check lets this be called again without stacking a second delegate. The list is
// the delegate's parent, which owns it and which textWidth reads.
void PrepareFlightList(QListWidget* list)
{
    if (!dynamic_cast<FlightItemDelegate*>(list->itemDelegate()))
        list->setItemDelegate(new FlightItemDelegate(list));
    // long flight names wrap, never cut; the items follow the list's width
    list->setResizeMode(QListView::Adjust);
    // With no horizontal scrolling, the text wraps to the visible width instead of running off to
    // the side.
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

// A `to` below 0 or past the end becomes the last item, and a negative `from` becomes 0. With six
// items, from 2 and to -1 set items 2..5. On an empty list `to` becomes -1 and nothing is set.
void SetFlightProgress(QListWidget* list, int from, int to, int value, bool shown)
{
    if (to < 0 || to >= list->count())
        to = list->count() - 1;
    for (int i = qMax(0, from); i <= to; ++i) {
        list->item(i)->setData(FlightProgressRole, value);
        list->item(i)->setData(FlightProgressShownRole, shown);
    }
}

void SetAllFlightProgress(QListWidget* list, int value, bool shown) { SetFlightProgress(list, 0, -1, value, shown); }

void ClearFlightProgress(QListWidget* list) { SetAllFlightProgress(list, 0, false); }

// Each '#' in the text becomes ", ". Id 20 returns before anything changes. The branches are
// tested in order. Only ids 2 and 11..99 replace the caption: 3, 4, 5 and 10 recolour the label
// and change its hint around the text already shown. An id in no branch, such as 40, takes the new
// caption but keeps its colours and its old tooltip.
void ShowRaceStateLabel(QLabel* LblRaceState, int state, const QString& text, bool boat)
{
    QString t = text;
    t.replace(QLatin1Char('#'), QStringLiteral(", "));
    t = t.trimmed();
    if (state == 20)
        return;
    if (t.isEmpty() || state == 0 || state == 1) {
        LblRaceState->hide();
        return;
    }
    if (boat)
        t += QStringLiteral("\n (starting signals from boat)");
    // Both bounds inclusive.
    auto in = [state](int lo, int hi) { return state >= lo && state <= hi; };
    // dark text on the light colours, white on the dark ones (readable in sunlight)
    const QColor lime(0, 0xFF, 0), yellow(0xFF, 0xFF, 0), blue(0, 0, 0xFF), purple(0x80, 0, 0x80), red(0xB0, 0, 0);
    QString hint = LblRaceState->toolTip();
    if (state == 2) {
        paint(LblRaceState, blue, Qt::white);
        t = QStringLiteral("Next Race is NOT ready");
        hint = QStringLiteral("Sign-On is Reset");
    } else if (state == 3 || in(21, 29)) {
        paint(LblRaceState, boat ? yellow : lime, Qt::black);
        hint = QStringLiteral("Sign-On is OPEN");
    } else if (state == 4 || in(31, 39)) {
        paint(LblRaceState, lime, Qt::black);
        hint = QStringLiteral("Sign-On is still OPEN");
    } else if (state == 5 || in(41, 49) || in(51, 59)) {
        paint(LblRaceState, yellow, Qt::black);
        hint = QStringLiteral("Sign-On is still OPEN");
    } else if (in(10, 19)) {
        paint(LblRaceState, boat ? yellow : lime, Qt::black);
        hint = QStringLiteral("SignOn will open shortly");
    } else if (in(61, 69)) {
        paint(LblRaceState, yellow, Qt::black);
        hint = QStringLiteral("Sign-On for this race IS CLOSED");
    } else if (in(71, 79)) {
        paint(LblRaceState, purple, Qt::white);
        hint.clear();
    } else if (in(81, 89)) {
        paint(LblRaceState, blue, Qt::white);
        hint.clear();
    } else if (in(91, 99)) {
        paint(LblRaceState, red, Qt::white);
        hint.clear();
    }
    if (in(11, 99) || state == 2)
        LblRaceState->setText(t);
    LblRaceState->setToolTip(hint);
    LblRaceState->show();
}

// Builds six items. Each of the first five takes the text after '=' from its entry, so
// "Flight2=North" shows as "Flight 2: North". A missing entry, an empty text and the sixth item
// read "Start info?" and are disabled.
void LoadFlightList(QListWidget* list, const QStringList& flights)
{
    list->clear();
    for (int k = 1; k <= 6; ++k) {
        QString text;
        bool have = false;
        if (k <= 5 && k - 1 < flights.size()) {
            text = flights[k - 1].section('=', 1);
            have = true;
        }
        auto* item = new QListWidgetItem(have && !text.isEmpty() ? "Flight " + QString::number(k) + ": " + text
                                                                  : "Flight " + QString::number(k) + ": Start info?",
                                         list);
        // The base text, kept so ShowFlightEvent can rebuild the item without an old note.
        // ShowFlightEvent also tests its "Start info?" ending.
        item->setData(Qt::UserRole, item->text());
        if (!have || text.isEmpty())
            item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
    }
    ClearFlightProgress(list);
    list->show();
    list->scrollToTop();
}

void ShowFlightEvent(QListWidget* list, int state)
{
    auto in = [state](int lo, int hi) { return state >= lo && state <= hi; };
    // The units digit is the flight's number, and item k - 1 is its row. For 49, k = 9 has no
    // item, so mark returns without a change.
    const int k = state % 10;
    // A started flight is disabled, taking the delegate's orange fill. A recalled or cleared
    // flight is enabled again.
    auto mark = [list](int i, bool started, const QString& note) {
        QListWidgetItem* item = list->item(i);
        if (!item)
            return;
        const QString base = item->data(Qt::UserRole).toString();
        item->setText(note.isEmpty() ? base : base + "  - " + note);
        item->setFlags(started ? item->flags() & ~Qt::ItemIsEnabled : item->flags() | Qt::ItemIsEnabled);
        list->doItemsLayout();   // a note wraps onto further lines: the item's height follows its text
    };
    if (in(41, 49) || in(51, 59)) {
        mark(k - 1, in(41, 49), "Flight " + QString::number(k) + (in(41, 49) ? " has STARTED" : " is RECALLED"));
        if (QListWidgetItem* item = list->item(k - 1))
            list->scrollToItem(item);
    } else if (in(21, 29) || in(71, 99)) {
        // Items without start info are skipped, so they stay disabled.
        for (int i = 0; i < list->count(); ++i)
            if (!list->item(i)->data(Qt::UserRole).toString().endsWith("Start info?"))
                mark(i, false, QString());
        if (in(71, 99))
            ClearFlightProgress(list);
        // every flight changed: the list is read from the first flight
        list->scrollToTop();
    }
}

void ResetFlightListTexts(QLabel* header, QLabel* footer)
{
    header->setTextFormat(Qt::RichText);
    footer->setTextFormat(Qt::RichText);
    header->setText(QStringLiteral("<span style='color:#0000FF'>Race Details</span>&nbsp;&nbsp;"
                                   "<span style='color:#C00060'>Race Time:&nbsp;&nbsp;</span>"));
    footer->setText(QStringLiteral("<span style='color:#0000FF'>Fleet starting order</span>"));
}

void ShowRaceInFlightList(QLabel* header, QLabel* footer, const QString& raceDisplay)
{
    // Escaped, because the labels show rich text.
    const QString html = "<span style='color:#0000FF'>" + raceDisplay.toHtmlEscaped() + "</span>";
    header->setText(html);
    footer->setText(html);
}

void ShowRaceTime(QLabel* header, int secs)
{
    // #C00060 rather than a bright magenta: the time must stay readable on white in sunlight
    header->setText("<p style='white-space:nowrap'><span style='color:#C00060'>Race Time: " + SecsToTimeStr(secs)
                    + "</span></p>");
}

// Ids outside every branch leave both labels as they are. For 40 the order matters: the footer
// copies the header's text before ShowRaceTime overwrites it.
void ShowFlightListTexts(QLabel* header, QLabel* footer, int state, bool boatStart, int raceSecs)
{
    auto in = [state](int lo, int hi) { return state >= lo && state <= hi; };
    const QString k = QString::number(state % 10);
    auto setFooter = [footer](const QString& text) {
        footer->setText("<span style='color:#0000FF'>" + text + "</span>");
    };
    if (state == 20)
        header->setText(boatStart ? QStringLiteral("<span style='color:#0000FF'>Boat Start !!</span>") : QString());
    else if (state == 40) {
        footer->setText(header->text());
        ShowRaceTime(header, raceSecs);
    } else if (in(21, 29))
        setFooter(QStringLiteral("Sign On is OPEN"));
    else if (in(31, 39))
        setFooter(QStringLiteral("Race has STARTED"));
    else if (in(41, 49))
        setFooter("Flight " + k + " has STARTED");
    else if (in(51, 59))
        setFooter("Flight " + k + " is RECALLED");
    else if (in(61, 69))
        setFooter(QStringLiteral("Race is IN PROGRESS"));
    else if (in(71, 79))
        setFooter(QStringLiteral("Race has been POSTPONED"));
    else if (in(81, 89))
        setFooter(QStringLiteral("Race has FINISHED"));
    else if (in(90, 99))
        setFooter(QStringLiteral("Race has been ABANDONED"));
}

void ShowSignOnMode(QLabel* mode1, QLabel* mode2, bool allRaces)
{
    const QString text = allRaces ? QStringLiteral("Sign on for: this EVENT:") : QStringLiteral("Sign on for: this Race ONLY");
    // dark red, not pure red: readable on white (contrast above 4.5:1)
    const QColor colour = allRaces ? QColor(0x00, 0x80, 0x00) : QColor(0xC0, 0x00, 0x00);
    for (QLabel* l : {mode1, mode2}) {
        l->setText(text);
        paint(l, Qt::white, colour);
        // the label's own rule, over the window's black for every label
        l->setStyleSheet(QStringLiteral("QLabel { color: %1; background: #FFFFFF; }").arg(colour.name()));
        l->show();
    }
}

} // namespace plover
