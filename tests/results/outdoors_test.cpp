// The results window at its normal size, read outdoors: nothing a finger must hit is hidden or
// cut off, the finish time of day shows without scrolling sideways, the texts of the rows stand
// out from their colours and the Lap and Finish captions in the cells are large.
// RACEDAY_GRAB_DIR=<folder> saves the window as pictures there.
#include "tests/support/pictures.h"
#include "tests/results/resultsfixture.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QScrollBar>

#include <cmath>

using namespace results;
using restest::ResultsFixture;

namespace {

// Contrast of two colours as the web's accessibility guidelines reckon it (1 to 21).
double luminance(QRgb c)
{
    const auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}
double contrast(QRgb a, QRgb b)
{
    const double x = luminance(a), y = luminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// The text drawn in an area of one background colour `bg`: its strongest contrast against it,
// and the height of its ink (rows holding a pixel that stands out from the background).
struct Ink {
    double contrast = 1.0;
    int height = 0;
};
Ink inkIn(const QImage& img, const QRect& area, QRgb bg)
{
    Ink ink;
    int top = -1, bottom = -1;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const double c = contrast(img.pixel(x, y), bg);
            ink.contrast = std::max(ink.contrast, c);
            if (c >= 2.0) {
                top = top < 0 ? y : top;
                bottom = y;
            }
        }
    ink.height = top < 0 ? 0 : bottom - top + 1;
    return ink;
}

// The text in a cell, `inset` pixels inside its edges, against the colour at that inner corner.
Ink cellInk(const QImage& img, const QRect& cell, int inset)
{
    const QRect area = cell.adjusted(inset, inset, -inset, -inset);
    return inkIn(img, area, img.pixel(area.topLeft()));
}

// The ink height of a text drawn in the font at 16 pixels.
int inkHeightAt16Px(const QString& text, QFont font)
{
    font.setPixelSize(16);
    QImage img(200, 40, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(img.rect(), Qt::AlignCenter, text);
    p.end();
    return inkIn(img, img.rect(), qRgb(255, 255, 255)).height;
}

class ResultsOutdoorsTest : public ResultsFixture {
protected:
    // The window as the main window shows it, at its normal size.
    void showAtNormalSize()
    {
        open();
        win->resize(1228, 697);
        win->show();
        QCoreApplication::processEvents();
    }
    void grab(const QString& name)
    {
        testsupport::KeepPicture(*win, name);
    }
    void TearDown() override
    {
        if (win)
            win->hide();
        ResultsFixture::TearDown();
    }
    QRect cellRect(const QString& helm, int col)
    {
        return ui().Grid().visualRect(win->View()->mapFromSource(win->Model()->index(rowOf(helm), col)));
    }
};

} // namespace

TEST_F(ResultsOutdoorsTest, EveryButtonShowsWholeAtTheNormalSize)
{
    // A finished race shows the most: start times, the finish display, Print Results.
    struct Case { const char* name; bool automatic; int status; bool flightStarted; };
    const Case cases[] = {
        {"finished", true, rsFinished, false},
        {"running", true, rsStarted, true},
        {"manual-ready", false, rsReady, false},
    };
    dm1->Settings.ShowPrintSaveButtons = true;
    dm1->Settings.ShowResultsScoreAndPublishButton = true;
    addEntry("101", "Ann", "A", 1, "1");
    addEntry("102", "Bob", "A", 1, "DNF");
    addEntry("103", "Cat", "B", 2);
    for (const Case& c : cases) {
        setRace(c.automatic, c.status);
        dm1->RaceModel.FlightHasStarted = c.flightStarted;
        showAtNormalSize();
        grab(QStringLiteral("results-") + c.name);
        std::vector<QAbstractButton*> shown;
        for (QAbstractButton* b : win->findChildren<QAbstractButton*>())
            if (b->isVisible() && !ui().Grid().isAncestorOf(b))
                shown.push_back(b);
        ASSERT_GT(shown.size(), 20u) << c.name;
        const auto inWindow = [this](QWidget* w) { return QRect(w->mapTo(win.get(), QPoint(0, 0)), w->size()); };
        for (QAbstractButton* b : shown) {
            const QRect r = inWindow(b);
            // Not cut off by any panel it stands in.
            for (QWidget* p = b->parentWidget(); p; p = p->parentWidget())
                EXPECT_TRUE(inWindow(p).contains(r))
                    << c.name << ": " << b->objectName().toStdString() << " \"" << b->text().toStdString()
                    << "\" cut off by " << p->objectName().toStdString();
            // Not covered by another button.
            for (QAbstractButton* other : shown) {
                if (other == b)
                    continue;
                EXPECT_FALSE(inWindow(other).intersects(r))
                    << c.name << ": \"" << b->text().toStdString() << "\" under \"" << other->text().toStdString() << "\"";
            }
        }
        win->hide();
    }
}

TEST_F(ResultsOutdoorsTest, FinishTimeOfDayShowsWithoutScrollingSideways)
{
    addEntry("101", "Ann", "A", 1, "1");
    setRace(true, rsFinished);
    showAtNormalSize();
    TResultsGrid* grid = &ui().Grid();
    ASSERT_EQ(grid->horizontalScrollBar()->value(), 0);
    for (int col : {int(cFinishDisplay), int(cFinishTime)}) {
        const QRect cell = cellRect("Ann", col);
        EXPECT_GE(cell.left(), 0) << col;
        EXPECT_LE(cell.right(), grid->viewport()->width()) << col;
    }
    // The helm column gave the room, and still holds a name.
    EXPECT_GE(grid->columnWidth(cHelmName), 120);
}

TEST_F(ResultsOutdoorsTest, RowTextsAndButtonCaptionsReadOutdoors)
{
    addEntry("101", "Ann", "A", 1, "1");
    addEntry("102", "Bob", "A", 1, "DNF");
    addEntry("103", "Cat", "B", 2);
    setRace(true, rsFinished);
    showAtNormalSize();
    win->SelectRow(rowOf("Cat"));   // the rows looked at keep their own colours
    QCoreApplication::processEvents();
    grab("results-finished-rows");
    TResultsGrid* grid = &ui().Grid();
    const QImage img = grid->viewport()->grab().toImage();
    const QFont font = grid->font();
    // Rows with a number and with a code: every text at least 4.5:1 against the row's grey.
    for (const char* helm : {"Ann", "Bob"}) {
        for (int col : {int(cSailNumber), int(cHelmName), int(cLapBtn), int(cFinishBtn), int(cPosition)})
            EXPECT_GE(cellInk(img, cellRect(helm, col), 2).contrast, 4.5) << helm << " column " << col;
        // The locked buttons' captions are as large as 16-pixel text.
        EXPECT_GE(cellInk(img, cellRect(helm, cLapBtn), 2).height, inkHeightAt16Px("Lap 0", font) - 1) << helm;
        EXPECT_GE(cellInk(img, cellRect(helm, cFinishBtn), 2).height, inkHeightAt16Px("Finish", font) - 1) << helm;
    }

    // A running race: the buttons a finger presses carry the same large captions.
    setRace(true, rsStarted);
    dm1->RaceModel.FlightHasStarted = true;
    open();
    win->SelectRow(rowOf("Ann"));
    QCoreApplication::processEvents();
    grab("results-running-rows");
    const QImage live = grid->viewport()->grab().toImage();
    for (int col : {int(cLapBtn), int(cFinishBtn)}) {
        // Inside the button's frame, against its face.
        const Ink ink = cellInk(live, cellRect("Cat", col), 6);
        EXPECT_GE(ink.height, inkHeightAt16Px(col == cLapBtn ? "Lap 0" : "Finish", font) - 1) << col;
        EXPECT_GE(ink.contrast, 4.5) << col;
    }
}
