/*
 * Finds text too small to read and touch targets too small to press in a window as it is shown,
 * returning one line of text per problem. Each measure function checks one kind of widget and
 * appends its findings to the shared list. The size a text needs, from font metrics or a laid-out
 * text document, is compared with the part of the widget its parents leave in view.
 * UnreadableTextsAndSmallTargets runs every measure over the widgets that are shown, and
 * MeasuredAsShown shows the window first and hides it afterwards.
 */
#include "tests/support/legibility.h"

#include "tests/support/pictures.h"

#include "platform/ui/buttons.h"

#include <QAbstractButton>
#include <QApplication>
#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QTextBlock>
#include <QTextDocument>
#include <QWidget>

#include <algorithm>

namespace testsupport {
namespace {

// A push button's frame (its border) on each side of its text.
constexpr int ButtonPadding = 2;

// Whether the window shows `w`: it and its parents visible, and some of it inside every parent.
bool shown(const QWidget& w, const QWidget& window)
{
    // A widget of zero width or height counts as not shown, even when it is visible.
    if (!w.isVisible() || w.width() <= 0 || w.height() <= 0)
        return false;
    // Walks up to the window, or to the first widget with no parent; a widget placed wholly
    // outside any parent's rectangle, such as a row scrolled out of view, is not shown.
    for (const QWidget* p = &w; p != &window && p->parentWidget(); p = p->parentWidget()) {
        const QRect inParent = p->parentWidget()->rect().intersected(QRect(p->mapTo(p->parentWidget(), QPoint()), p->size()));
        if (inParent.isEmpty())
            return false;
    }
    return true;
}

// The part of `w` (in its own coordinates) that its parents leave in view.
QRect visiblePart(const QWidget& w, const QWidget& window)
{
    // Each parent's rectangle, mapped into w's coordinates, clips r: a label 200 px wide at x=150
    // in a parent 300 px wide keeps 0..149, a width of 150.
    QRect r = w.rect();
    for (const QWidget* p = &w; p != &window && p->parentWidget(); p = p->parentWidget()) {
        const QWidget* parent = p->parentWidget();
        const QRect parentInW(w.mapFrom(parent, QPoint()), parent->size());
        r = r.intersected(parentInW);
    }
    return r;
}

// Labels a finding with the object name, or the class name when it has none, and shows line breaks
// in the text as '|' so each finding stays on one line.
QString describe(const QWidget& w, const QString& text)
{
    QString name = w.objectName();
    if (name.isEmpty())
        name = QString::fromLatin1(w.metaObject()->className());
    return QStringLiteral("%1 \"%2\"").arg(name, QString(text).replace(QLatin1Char('\n'), QLatin1Char('|')));
}

QString sizeText(QSize need, QSize room)
{
    return QStringLiteral("needs %1x%2, has %3x%4").arg(need.width()).arg(need.height()).arg(room.width()).arg(room.height());
}

// AutoText counts as rich only when Qt guesses that it looks like markup.
bool isRich(const QString& text, Qt::TextFormat format)
{
    return format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text));
}

// The size the text takes in `font`, wrapped at `wrapWidth` when that is given.
QSize textSize(const QString& text, const QFont& font, Qt::TextFormat format, int wrapWidth)
{
    // Rich text is laid out with no document margin; with a wrap width the width is set first, so
    // the height returned is that of the wrapped text.
    if (isRich(text, format)) {
        QTextDocument doc;
        doc.setDocumentMargin(0);
        doc.setDefaultFont(font);
        doc.setHtml(text);
        if (wrapWidth > 0) {
            doc.setTextWidth(wrapWidth);
            return QSize(qCeil(doc.idealWidth()), qCeil(doc.size().height()));
        }
        return QSize(qCeil(doc.idealWidth()), qCeil(doc.size().height()));
    }
    const QFontMetrics fm(font);
    const int flags = Qt::TextShowMnemonic | (wrapWidth > 0 ? Qt::TextWordWrap : 0);
    // Plain text is measured in a box far larger than any widget, so only the wrap width limits
    // it; a mnemonic '&' is not counted as a character.
    return fm.boundingRect(QRect(0, 0, wrapWidth > 0 ? wrapWidth : 100000, 100000), flags, text).size();
}

// The pixel size of the smallest type `text` shows in `font`: a rich text's own sizes count too.
int smallestPx(const QString& text, const QFont& font, Qt::TextFormat format)
{
    // The first fragment with visible text replaces the default size rather than being compared
    // with it, so a rich text all in 16 px spans with a 12 px default gives 16.
    int least = QFontInfo(font).pixelSize();
    if (!isRich(text, format))
        return least;
    QTextDocument doc;
    doc.setDefaultFont(font);
    doc.setHtml(text);
    bool seen = false;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment part = it.fragment();
            if (!part.isValid() || part.text().trimmed().isEmpty())
                continue;
            // Fragment fonts are resolved against the default so properties a span leaves unset
            // take the default's.
            const int px = QFontInfo(part.charFormat().font().resolve(doc.defaultFont())).pixelSize();
            least = seen ? std::min(least, px) : px;
            seen = true;
        }
    return least;
}

// A text under the rules' least size.
void measureTextSize(const QWidget& w, const QString& text, const QFont& font, Qt::TextFormat format, TextRules rules,
                     QStringList& out)
{
    // A minTextPx of zero or less turns the size check off; blank text is never measured.
    if (rules.minTextPx <= 0 || text.trimmed().isEmpty())
        return;
    const int px = smallestPx(text, font, format);
    if (px < rules.minTextPx)
        out << describe(w, text) + QStringLiteral(" text %1 px, under %2 px").arg(px).arg(rules.minTextPx);
}

void measureLabel(const QLabel& l, const QWidget& window, TextRules rules, QStringList& out)
{
    // Labels that show a pixmap are skipped.
    if (l.text().trimmed().isEmpty() || !l.pixmap().isNull())
        return;
    measureTextSize(l, l.text(), l.font(), l.textFormat(), rules, out);
    // Room is the contents rectangle clipped to what is in view, less the margin on every side.
    QRect room = l.contentsRect().intersected(visiblePart(l, window));
    const int margin = l.margin();
    int indent = l.indent();
    // A negative indent means Qt's default: half the width of an 'x' when the label has a frame,
    // otherwise none.
    if (indent < 0)
        indent = l.frameWidth() > 0 ? QFontMetrics(l.font()).horizontalAdvance(QLatin1Char('x')) / 2 : 0;
    room.adjust(margin, margin, -margin, -margin);
    if (l.alignment() & (Qt::AlignLeft | Qt::AlignRight))
        room.setWidth(room.width() - indent);
    // Wrapped labels are measured at the room's width, so too much text shows up as a height over
    // the room's height.
    const QSize need = textSize(l.text(), l.font(), l.textFormat(), l.wordWrap() ? room.width() : 0);
    if (need.width() > room.width() || need.height() > room.height())
        out << describe(l, l.text()) + QStringLiteral(" cut: ") + sizeText(need, room.size());
}

void measureButton(const QAbstractButton& b, const QWidget& window, TextRules rules, QStringList& out)
{
    const QRect room = visiblePart(b, window);
    // The height is checked before the blank-text return, so buttons without text are still held
    // to the touch height.
    if (b.height() < platform::MinTouchHeight)
        out << describe(b, b.text()) + QStringLiteral(" under %1 px high: %2 px").arg(platform::MinTouchHeight).arg(b.height());
    if (b.text().trimmed().isEmpty())
        return;
    measureTextSize(b, b.text(), b.font(), Qt::PlainText, rules, out);
    QSize need;
    // For other buttons the need is text plus icon plus frame: text 60x14 with a 16 px icon gives
    // 60+16+2=78, then 82x18.
    if (qobject_cast<const QCheckBox*>(&b) || qobject_cast<const QRadioButton*>(&b)) {
        need = b.sizeHint();   // indicator, spacing and text as the style lays them out
    } else {
        need = textSize(b.text(), b.font(), Qt::PlainText, 0);
        if (!b.icon().isNull())
            need.rwidth() += b.iconSize().width() + ButtonPadding;
        need += QSize(2 * ButtonPadding, 2 * ButtonPadding);
    }
    if (need.width() > room.width() || need.height() > room.height())
        out << describe(b, b.text()) + QStringLiteral(" cut: ") + sizeText(need, room.size());
}

void measureHeader(const QHeaderView& h, const QWidget& window, TextRules rules, QStringList& out)
{
    const QAbstractItemModel* model = h.model();
    // Only horizontal headers with a model are measured.
    if (!model || h.orientation() != Qt::Horizontal)
        return;
    const QRect inView = visiblePart(h, window);
    const int margin = h.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &h);
    const int arrow = h.style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, &h);
    for (int s = 0; s < h.count(); ++s) {
        // Hidden sections and those 1 px wide or less are skipped, as are sections outside the
        // visible part.
        if (h.isSectionHidden(s) || h.sectionSize(s) <= 1)
            continue;
        const QString text = model->headerData(s, Qt::Horizontal, Qt::DisplayRole).toString();
        const QRect section(h.sectionViewportPosition(s), 0, h.sectionSize(s), h.height());
        if (text.trimmed().isEmpty() || !section.intersects(inView))
            continue;
        QFont font = h.font();
        const QVariant f = model->headerData(s, Qt::Horizontal, Qt::FontRole);
        // A font the model gives for the section replaces the header's own font.
        if (f.canConvert<QFont>())
            font = f.value<QFont>();
        measureTextSize(h, text, font, Qt::PlainText, rules, out);
        // The room loses the margin on both sides, and the sorted column also loses the arrow and
        // one more margin.
        QSize room = section.size() - QSize(2 * margin, 0);
        if (h.isSortIndicatorShown() && h.sortIndicatorSection() == s)
            room.rwidth() -= arrow + margin;
        const bool wraps = h.defaultAlignment() & Qt::TextWordWrap;
        const QSize need = textSize(text, font, Qt::PlainText, wraps ? room.width() : 0);
        if (need.width() > room.width() || need.height() > room.height())
            out << describe(h, text) + QStringLiteral(" column cut: ") + sizeText(need, room);
    }
}

// A grid without a sideways scroll bar cuts the columns that do not fit across it.
void measureColumnsAcross(const QTableView& t, QStringList& out)
{
    const int need = t.horizontalHeader()->length();
    // Only grids whose horizontal scroll bar is always off are checked, and one pixel over the
    // viewport's width is allowed.
    if (t.horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff && need > t.viewport()->width() + 1)
        out << describe(t, QString()) + QStringLiteral(" columns need %1 px across, the grid shows %2").arg(need).arg(t.viewport()->width());
}

void measureDropDown(QComboBox& c, TextRules rules, QStringList& out)
{
    measureTextSize(c, c.currentText(), c.font(), Qt::PlainText, rules, out);
    if (c.height() < platform::MinTouchHeight)
        out << describe(c, c.currentText()) + QStringLiteral(" under %1 px high: %2 px").arg(platform::MinTouchHeight).arg(c.height());
    if (c.count() == 0)
        return;
    // The first row's height stands for the height of every row in the drop-down list; polishing
    // first lets the style's sizes apply.
    QAbstractItemView* list = c.view();
    list->ensurePolished();
    const int row = list->sizeHintForRow(0);
    if (row < platform::MinTouchHeight)
        out << describe(c, c.itemText(0)) + QStringLiteral(" list items under %1 px: %2 px").arg(platform::MinTouchHeight).arg(row);
}

void measureCalendar(QCalendarWidget& cal, QStringList& out)
{
    // The first table view inside the calendar is taken as its grid of days, and the last row's
    // height is checked.
    auto* days = cal.findChild<QTableView*>();
    if (!days)
        return;
    // Six weeks of days below the row of week-day names.
    const int dayRow = days->rowHeight(days->model()->rowCount() - 1);
    if (dayRow < platform::MinTouchHeight)
        out << describe(cal, QString()) + QStringLiteral(" day cells under %1 px: %2 px").arg(platform::MinTouchHeight).arg(dayRow);
}

} // namespace

QStringList UnreadableTextsAndSmallTargets(QWidget& window, TextRules rules)
{
    QStringList out;
    for (QLabel* l : window.findChildren<QLabel*>())
        if (shown(*l, window))
            measureLabel(*l, window, rules, out);
    for (QAbstractButton* b : window.findChildren<QAbstractButton*>())
        if (shown(*b, window) && !b->inherits("QTableCornerButton"))
            measureButton(*b, window, rules, out);
    for (QLineEdit* e : window.findChildren<QLineEdit*>())
        if (shown(*e, window) && !e->parentWidget()->inherits("QComboBox"))
            measureTextSize(*e, e->text(), e->font(), Qt::PlainText, rules, out);
    for (QHeaderView* h : window.findChildren<QHeaderView*>())
        if (shown(*h, window))
            measureHeader(*h, window, rules, out);
    for (QTableView* t : window.findChildren<QTableView*>())
        if (shown(*t, window) && !t->parentWidget()->inherits("QCalendarWidget"))
            measureColumnsAcross(*t, out);
    for (QComboBox* c : window.findChildren<QComboBox*>())
        if (shown(*c, window))
            measureDropDown(*c, rules, out);
    QList<QCalendarWidget*> calendars = window.findChildren<QCalendarWidget*>();
    // findChildren does not return the window itself, so a window that is a calendar is added
    // here.
    if (auto* own = qobject_cast<QCalendarWidget*>(&window))
        calendars << own;
    for (QCalendarWidget* c : calendars)
        if (shown(*c, window))
            measureCalendar(*c, out);
    return out;
}

QStringList MeasuredAsShown(QWidget& window, const QString& name, TextRules rules)
{
    // Showing the window and running pending events lays it out before anything is measured; the
    // window is hidden again before the findings are returned.
    window.show();
    QApplication::processEvents();
    KeepPicture(window, "legible-" + name);
    QStringList found = UnreadableTextsAndSmallTargets(window, rules);
    window.hide();
    return found;
}

} // namespace testsupport
