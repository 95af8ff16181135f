#include "signon/racestate.h"

#include <QLabel>
#include <QListWidget>

namespace plover {

namespace {
void paint(QLabel* l, const QColor& bg, const QColor& fg)
{
    QPalette p = l->palette();
    p.setColor(QPalette::Window, bg);
    p.setColor(QPalette::WindowText, fg);
    l->setPalette(p);
    l->setAutoFillBackground(true);
}
} // namespace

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
        item->setData(Qt::UserRole, item->text());
        item->setSizeHint(QSize(0, 44));
        if (!have || text.isEmpty())
            item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
    }
    list->show();
}

void ShowFlightEvent(QListWidget* list, int state)
{
    auto in = [state](int lo, int hi) { return state >= lo && state <= hi; };
    const int k = state % 10;
    auto mark = [list](int i, bool started, const QString& note) {
        QListWidgetItem* item = list->item(i);
        if (!item)
            return;
        const QString base = item->data(Qt::UserRole).toString();
        item->setText(note.isEmpty() ? base : base + "  - " + note);
        item->setFlags(started ? item->flags() & ~Qt::ItemIsEnabled : item->flags() | Qt::ItemIsEnabled);
        list->scrollToItem(item);
    };
    if (in(41, 49))
        mark(k - 1, true, "Flight " + QString::number(k) + " has STARTED");
    else if (in(51, 59))
        mark(k - 1, false, "Flight " + QString::number(k) + " is RECALLED");
    else if (in(21, 29) || in(71, 99))
        for (int i = 0; i < list->count(); ++i)
            if (!list->item(i)->data(Qt::UserRole).toString().endsWith("Start info?"))
                mark(i, false, QString());
}

} // namespace plover
