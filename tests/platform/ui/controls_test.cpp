// Edit masks, the HTML dialect, colours and the LED clock.
#include "platform/ui/application.h"
#include "platform/image/colors.h"
#include "platform/ui/htmlabel.h"
#include "platform/ui/maskedit.h"
#include "platform/ui/widgets.h"

#include "platform/ui/buttons.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/inputbox.h"
#include "platform/ui/touchkeyboard.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTimer>
#include <algorithm>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// Each row gives a design mask, the Qt mask it becomes and whether literals are saved. Design 0 (a
// required digit) becomes Qt 9, and design 9 (optional) becomes Qt 0. L, l, A, a, C, c become A,
// a, N, n, X, x. The leading ! is dropped and <> becomes !. A design _ becomes a space literal,
// and Qt mask letters used as literals get a backslash. The middle field 1 or 0 sets saveLiterals,
// with saved as the default, and the blank character defaults to _.
TEST(Mask, DesignMasksTranslateToQtMasks)
{
    const struct {
        const char* design;
        const char* qt;
        bool saveLiterals;
    } cases[] = {
        {"!90:00:00;1;_", "09:99:99;_", true},    // time of a finish: first digit optional
        {"!99:00:00;1;_", "00:99:99;_", true},
        {"!00:00:00;1;_", "99:99:99;_", true},
        {"!90:00;1;_", "09:99;_", true},
        {"999;0;_", "000;_", false},              // the value dialog: optional digits
        {"9;0; ", "0; ", false},
        {"LLl;1;*", "AAa;*", true},
        {"AaCc", "NnXx;_", true},
        {">LL<ll<>L", ">AA<aa!A;_", true},
        {"0_0", "9 9;_", true},                   // "_" is a blank in the text
        {"\\N00-DX", "\\N99-\\D\\X;_", true},      // the design's literals that Qt would read as mask characters
        {"(000) 000-0000;1;_", "(999) 999-9999;_", true},
    };
    for (const auto& c : cases) {
        const QtMask m = DesignMaskToQt(QString::fromUtf8(c.design));
        EXPECT_EQ(m.mask, QString::fromUtf8(c.qt)) << c.design;
        EXPECT_EQ(m.saveLiterals, c.saveLiterals) << c.design;
    }
    // An empty design mask gives an empty Qt mask, which Qt treats as no mask.
    EXPECT_TRUE(DesignMaskToQt(QString()).mask.isEmpty());
}

TEST(Mask, TheTimeEditGivesTheDesignsTexts)
{
    TMaskEdit ed;
    ed.SetEditMask(QStringLiteral("!90:00:00;1;_"));
    // With an empty time mask, Text keeps the colons and shows each digit place as a space.
    EXPECT_EQ(ed.Text(), QStringLiteral("  :  :  ")) << "an empty time mask (trimmed \":  :\")";
    EXPECT_THROW(ed.ValidateEdit(), EDBEditError) << "required digits missing";

    // Six digits fill the six digit places in order, and the mask supplies the colons.
    ed.SetText(QStringLiteral("123456"));
    EXPECT_EQ(ed.Text(), QStringLiteral("12:34:56"));
    EXPECT_NO_THROW(ed.ValidateEdit());

    ed.SetText(QStringLiteral("1234"));
    // Four digits leave the seconds blank, and the missing required seconds make ValidateEdit
    // throw.
    EXPECT_EQ(ed.EditText(), QStringLiteral("12:34:  "));
    EXPECT_THROW(ed.ValidateEdit(), EDBEditError);

    TMaskEdit digits;
    digits.SetEditMask(QStringLiteral("999;0;_"));
    digits.SetText(QStringLiteral("42"));
    // The result is trimmed because two digits sit in a three-place field whose unused place stays
    // blank.
    EXPECT_EQ(digits.Text().trimmed(), QStringLiteral("42"));
    EXPECT_NO_THROW(digits.ValidateEdit()) << "optional digits may stay empty";

    TMaskEdit literals;
    literals.SetEditMask(QStringLiteral("00:00;0;_"));
    literals.SetText(QStringLiteral("1234"));
    // With the middle field 0, Text leaves out the colon while EditText still shows it.
    EXPECT_EQ(literals.Text(), QStringLiteral("1234")) << "literals not saved";
    EXPECT_EQ(literals.EditText(), QStringLiteral("12:34"));
}

// A tap anywhere on a masked entry selects the whole of it: the digits typed next replace it from
// its first position, never only the part after the finger (which gave a wrong but valid time).
TEST(Mask, ATapSelectsTheWholeEntrySoTheDigitsTypedReplaceIt)
{
    // Each row gives the shown text, where the tap lands, the keys typed and the edit text after
    // them. In the third row a tap at 0.05 of 200 px lands on the hours; the whole entry is
    // selected, and the single 1 replaces it, leaving the other places blank.
    const struct {
        const char* where;
        const char* mask;
        const char* shown;
        double at;   // where the finger lands, as a part of the entry's width
        const char* typed;
        const char* after;
    } cases[] = {
        {"a time, tapped on its minutes", "!90:00:00;1;_", "00:00:00", 0.45, "070500", "07:05:00"},
        {"a time, tapped after its seconds", "!90:00:00;1;_", "12:30:00", 0.95, "0705", "07:05:  "},
        {"a time, tapped on its hours", "!90:00:00;1;_", "12:30:00", 0.05, "1", "1 :  :  "},
        {"a lap time, tapped on its seconds", "!99:00:00;1;_", "00:10:00", 0.8, "001545", "00:15:45"},
        {"a number, tapped after its digits", "999;0;_", "42", 0.9, "7", "7  "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        QWidget window;
        auto* ed = new TMaskEdit(&window);
        ed->SetEditMask(QString::fromLatin1(c.mask));
        ed->SetText(QString::fromLatin1(c.shown));
        // A fixed width of 200 px turns each at value into a pixel position, so 0.45 gives x = 90.
        ed->setFixedWidth(200);
        window.show();
        // The window is made active and the editor focused so that QTest's clicks and keys reach
        // it.
        QApplication::setActiveWindow(&window);
        ed->setFocus();
        QTest::mouseClick(ed, Qt::LeftButton, {}, QPoint(int(ed->width() * c.at), ed->height() / 2));
        // Wherever the tap lands, it must select the full displayed text, literals included.
        EXPECT_EQ(ed->selectedText().toStdString(), ed->displayText().toStdString());
        QTest::keyClicks(ed, QString::fromLatin1(c.typed));
        EXPECT_EQ(ed->EditText().toStdString(), c.after);
    }
}

// A list into which a time may also be typed takes a tap as every time box does: the whole time is
// selected, a second tap (inside that selection) too, and the digits typed replace it.
TEST(Mask, ATappedTimeListSelectsItsTimeAsAMaskedBoxDoes)
{
    QWidget window;
    auto* list = new QComboBox(&window);
    list->setEditable(true);
    list->addItems({QStringLiteral("10:00:00"), QStringLiteral("20:00:00")});
    list->setCurrentIndex(0);
    list->setFixedWidth(200);
    QLineEdit& line = *list->lineEdit();
    // The editable combo box's line edit gets the same tap behaviour as TMaskEdit.
    SelectAllOnTap(line);
    window.show();
    QApplication::setActiveWindow(&window);
    // The first tap lands after the text and the second inside the selection the first one made;
    // both leave the whole time selected.
    for (double at : {0.9, 0.3}) {
        QTest::mouseClick(&line, Qt::LeftButton, {}, QPoint(int(line.width() * at), line.height() / 2));
        EXPECT_EQ(line.selectedText().toStdString(), "10:00:00") << "tapped at " << at;
    }
    QTest::keyClicks(&line, QStringLiteral("19:45:00"));
    // Typing replaces the selected time, so the current text is exactly what was typed.
    EXPECT_EQ(list->currentText().toStdString(), "19:45:00");
}

TEST(Mask, LeavingAnIncompleteEditRaisesTheEditErrorThroughTheDispatcher)
{
    std::vector<std::string> caught;
    bool wasEditError = false;
    // The handler records each exception routed through the dispatcher and whether it was an
    // EDBEditError.
    SetExceptionHandler([&](QObject*, const std::exception& e) {
        caught.push_back(e.what());
        wasEditError = dynamic_cast<const EDBEditError*>(&e) != nullptr;
    });
    QWidget window;
    auto* ed = new TMaskEdit(&window);
    auto* next = new QLineEdit(&window);
    ed->SetEditMask(QStringLiteral("!90:00:00;1;_"));
    // Two digits leave the minutes and seconds empty, so the time is incomplete when focus leaves.
    ed->SetText(QStringLiteral("12"));
    ed->setModified(true);   // typed by the user
    window.show();
    QApplication::setActiveWindow(&window);
    ed->setFocus();
    QCoreApplication::processEvents();
    // Moving focus to the plain line edit is what triggers validation; the events are then
    // processed so it runs before the checks.
    next->setFocus();   // the user moves on
    QCoreApplication::processEvents();
    // The handler is cleared here because it captures caught and wasEditError by reference, and
    // both end with this test.
    SetExceptionHandler({});
    // The single exception shows that the focus change raised the edit error once.
    ASSERT_EQ(caught.size(), 1u);
    EXPECT_TRUE(wasEditError);
}

// Renders the converted HTML and reads the format of the first character of `word`.
QTextCharFormat formatOf(const QString& html, const QString& word)
{
    QTextDocument doc;
    doc.setHtml(HtmlToQt(html));
    const QTextCursor found = doc.find(word);
    QTextCursor c(&doc);
    // QTextCursor::charFormat gives the format of the character before the cursor, so one past the
    // match start reads the word's first character.
    c.setPosition(found.selectionStart() + 1);
    return c.charFormat();
}

TEST(Html, TheDialectsFontTagRendersAsTheTextsMeanIt)
{
    // An eight-digit colour is read by its lowest six digits: green, and fully opaque.
    const QTextCharFormat online = formatOf(
        QStringLiteral("<P align=\"center\"><i><FONT color=\"#0000FF00\">\"SignOn\" pc is online</FONT></i></P>"),
        QStringLiteral("online"));
    // #0000FF00 keeps its lowest six digits, 00FF00, read as red, green, blue, which gives pure
    // green; the top two digits do not make it transparent.
    EXPECT_EQ(online.foreground().color(), QColor(0, 255, 0));
    EXPECT_TRUE(online.fontItalic());

    // size is in points (not HTML's 1..7), also around paragraphs.
    const QTextCharFormat note = formatOf(
        QStringLiteral("<P align=\"center\"><FONT size=\"12\">( Note: There are<B> 3</B> Flights in this race)</FONT></P>"),
        QStringLiteral("Flights"));
    EXPECT_EQ(note.fontPointSize(), 12.0);
    const QTextCharFormat wait = formatOf(
        QStringLiteral("<FONT size=\"11\"><hr /><br /><br /><p align=\"center\">Scoring</p></FONT>"), QStringLiteral("Scoring"));
    // Here the FONT tag wraps a paragraph, and its size still reaches the paragraph's text.
    EXPECT_EQ(wait.fontPointSize(), 11.0);

    // A colour given by its TColor name, clRed, is also understood.
    EXPECT_EQ(formatOf(QStringLiteral("<FONT color=\"clRed\">NO</FONT> races"), QStringLiteral("NO")).foreground().color(),
              QColor(255, 0, 0));
    // In a FONT colour, #RRGGBB keeps HTML's red, green, blue order.
    EXPECT_EQ(formatOf(QStringLiteral("<B><FONT color=\"#FF0080\">Pursuit</FONT></B>"), QStringLiteral("Pursuit")).foreground().color(),
              QColor(0xFF, 0x00, 0x80));
    EXPECT_TRUE(formatOf(QStringLiteral("<U>under</U>"), QStringLiteral("under")).fontUnderline());
}

TEST(Html, UserTextEscapedIntoATextShowsAsItStandsInPlainAndMarkedUpTexts)
{
    const QString helm = QStringLiteral("<b>BIG</b> & Co");
    // PlainInHtml escapes the tags and the ampersand, so the name shows literally and its <b> does
    // not make anything bold.
    const QString escaped = PlainInHtml(helm);
    const QString texts[] = {
        QStringLiteral("Undo Finish for : 101 : ") + escaped + QStringLiteral(" ?"),
        QStringLiteral("Cannot remove ") + escaped + QStringLiteral("\n\rfrom the list"),
        QStringLiteral("<U><I>These boats have missing information!</I></U><BR>- Solo 101, ") + escaped + QStringLiteral(":"),
    };
    // The first two texts are plain, the second with a \n\r break; the third is already markup
    // with <BR>. The escaped name must come through HtmlToQt in each.
    for (const QString& text : texts) {
        QTextDocument doc;
        doc.setHtml(HtmlToQt(text));
        EXPECT_TRUE(doc.toPlainText().contains(helm)) << text.toStdString() << " shows " << doc.toPlainText().toStdString();
        // BIG at normal weight proves the name's <b> stayed text.
        EXPECT_EQ(formatOf(text, QStringLiteral("BIG")).fontWeight(), QFont::Normal) << text.toStdString();
    }
}

TEST(Html, PlainTextKeepsItsLineBreaksAndIsEscaped)
{
    // Text with no tags is treated as plain: the \n\r pair becomes one <br> and & becomes &amp;.
    EXPECT_EQ(HtmlToQt(QStringLiteral("one\n\rtwo & three")), QStringLiteral("one<br>two &amp; three"));
    THTMLabel label;
    label.SetHTMLText(QStringLiteral("<B>x</B>"));
    // HTMLText returns the text as it was set, not the converted form.
    EXPECT_EQ(label.HTMLText(), QStringLiteral("<B>x</B>"));
}

TEST(Colours, TColorIsBBGGRR)
{
    // TColor holds blue in the high byte and red in the low byte, so 0x4040FF is red FF, green 40,
    // blue 40.
    EXPECT_EQ(ToQColor(clRed), QColor(255, 0, 0));
    EXPECT_EQ(ToQColor(0x30D030), QColor(0x30, 0xD0, 0x30));
    EXPECT_EQ(ToQColor(0x4040FF), QColor(0xFF, 0x40, 0x40));
    // Going back, QColor(FF,88,66) packs as blue 66, green 88, red FF, which is 0x6688FF.
    EXPECT_EQ(FromQColor(QColor(0xFF, 0x88, 0x66)), 0x6688FF);
    bool ok = false;
    EXPECT_EQ(StringToColor(QStringLiteral("clNavy"), &ok), 0x800000);
    EXPECT_TRUE(ok);
    // $ marks a hex TColor, here 0000FF, which is red. A plain number is decimal: 10551295 is
    // 0xA0FFFF, which is blue A0, green FF, red FF.
    EXPECT_EQ(StringToColor(QStringLiteral("$0000FF")), clRed);
    EXPECT_EQ(StringToColor(QStringLiteral("10551295")), RGB(255, 255, 160));
    // An unknown name sets ok to false.
    StringToColor(QStringLiteral("pink"), &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(ColorToString(clLime), QStringLiteral("clLime"));
    // A colour with a name is written by its name; any other colour as $ followed by eight hex
    // digits.
    EXPECT_EQ(ColorToString(0x339933), QStringLiteral("$00339933"));
    // ColorToHtml writes red, green, blue in lower case, so 0x3333FF becomes #ff3333.
    EXPECT_EQ(ColorToHtml(0x3333FF), QStringLiteral("#ff3333"));
}

TEST(SmoothButton, SetUpWhileAFingerHoldsItIsDrawnUp)
{
    // Race control's General RECALL: its press draws the race state again, which sets the button up
    // while the finger still holds it, and its release disables it. It must not keep the pressed
    // face into the next race.
    TSmoothButton b(QStringLiteral("General RECALL"));
    b.resize(200, 60);
    b.SetColor(clWhite);
    b.SetColorDown(clRed);
    b.OnMouseDown = [&](QObject*) { b.SetDown(false); };
    b.OnMouseUp = [&](QObject*) { b.setEnabled(false); };
    const QPointF p(100, 30);
    QMouseEvent press(QEvent::MouseButtonPress, p, b.mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, p, b.mapToGlobal(p), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&b, &press);
    QCoreApplication::sendEvent(&b, &release);
    // After both events the button is up, and its style sheet carries the up colour, white, rather
    // than the down colour, red.
    EXPECT_FALSE(b.Down());
    EXPECT_TRUE(b.styleSheet().contains(QStringLiteral("background-color:") + ColorToHtml(clWhite))) << b.styleSheet().toStdString();
    // Enabling the button again must not bring back the pressed face.
    b.setEnabled(true);   // the next race
    EXPECT_TRUE(b.styleSheet().contains(QStringLiteral("background-color:") + ColorToHtml(clWhite))) << b.styleSheet().toStdString();
}


TEST(SmoothButton, StatusBoxAndBadgeShowWhatTheyAreGivenOnceTheyShow)
{
    // The box and the badge are made when they first show: a caption or colour given while hidden,
    // or changed while shown, is what shows, in its corner.
    TSmoothButton b(QStringLiteral("START"));
    b.resize(200, 60);
    b.show();
    // Only labels that would show with the button are counted, since hidden labels remain its
    // children.
    auto shownLabels = [&] {
        QList<QLabel*> shown;
        for (QLabel* l : b.findChildren<QLabel*>())
            if (l->isVisibleTo(&b))
                shown << l;
        return shown;
    };
    // The caption and colour are given while the status box is hidden, so nothing shows yet.
    b.SetStatusVisible(false);
    b.SetStatusCaption(QStringLiteral("Ready"));
    b.SetStatusColor(clRed);
    EXPECT_TRUE(shownLabels().isEmpty());
    b.SetStatusVisible(true);
    ASSERT_EQ(shownLabels().size(), 1);
    QLabel* status = shownLabels().front();
    EXPECT_EQ(status->text(), QStringLiteral("Ready"));
    EXPECT_TRUE(status->styleSheet().contains(QStringLiteral("background:") + ColorToHtml(clRed)));
    // The width is kept to show that a longer caption widens the box.
    const int narrow = status->width();
    b.SetStatusCaption(QStringLiteral("Running late"));
    EXPECT_EQ(status->text(), QStringLiteral("Running late"));
    EXPECT_GT(status->width(), narrow);
    // QRect::right is inclusive, so right equal to width - 5 leaves columns width-4 to width-1
    // free.
    EXPECT_EQ(status->geometry().right(), b.width() - 5) << "top right, 4 px in";
    EXPECT_EQ(status->y(), 2);

    b.SetBadge(QStringLiteral("3"), clGreen);
    ASSERT_EQ(shownLabels().size(), 2);
    // Of the two shown labels, the badge is whichever one is not the status box.
    QLabel* badge = shownLabels().front() == status ? shownLabels().back() : shownLabels().front();
    EXPECT_EQ(badge->text(), QStringLiteral("3"));
    // A bottom-right corner at width - 3, height - 3 likewise leaves two free columns and two free
    // rows.
    EXPECT_EQ(badge->geometry().bottomRight(), QPoint(b.width() - 3, b.height() - 3)) << "bottom right, 2 px in";
    // After a resize, both labels are placed again from the new size.
    b.resize(300, 80);
    EXPECT_EQ(status->geometry().right(), b.width() - 5) << "placed again for the new size";
    EXPECT_EQ(badge->geometry().bottomRight(), QPoint(b.width() - 3, b.height() - 3));

    // An empty badge text and an empty caption hide both labels.
    b.SetBadge(QString());
    b.SetStatusCaption(QString());
    EXPECT_TRUE(shownLabels().isEmpty());
}
TEST(Led, FormatsTable)
{
    // Each row gives seconds, a format and the expected text. nn counts whole minutes without
    // wrapping at the hour, padded to the number of n's, so 6000 s gives 100. hh:mm:ss splits 3725
    // into 1 h, 2 min and 5 s. A leading - is written as it stands. Negative seconds show as zero.
    const struct {
        int secs;
        const char* format;
        const char* text;
    } cases[] = {
        {540, "-nn:ss", "-09:00"}, {20, "-nn:ss", "-00:20"}, {0, "nnn:ss", "000:00"},
        {61, "nnn:ss", "001:01"},  {6000, "nnn:ss", "100:00"}, {3725, "hh:mm:ss", "01:02:05"},
        {-5, "hh:mm:ss", "00:00:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TLEDLabel::Format(c.secs, QString::fromUtf8(c.format)), QString::fromUtf8(c.text))
            << c.secs << " " << c.format;
    TLEDLabel led;
    led.SetTimeFormat(QStringLiteral("-nn:ss"));
    // 0:09:00 is 540 s, the first row's value, so the label shows -09:00.
    led.SetTime(QTime(0, 9, 0));
    EXPECT_EQ(led.text(), QStringLiteral("-09:00"));
}

} // namespace

// Clearing the service and RACEDAY_NONINTERACTIVE makes MessageDlg build and run a real
// QMessageBox.
TEST(MessageBoxes, ButtonsAreTouchSized)
{
    // The real box (not the scripted service): its buttons are looked at while it is open.
    const QByteArray before = qgetenv("RACEDAY_NONINTERACTIVE");
    qunsetenv("RACEDAY_NONINTERACTIVE");
    platform::setDialogService(nullptr);
    // smallest starts above any real height, so the first button sets it.
    int smallest = 1000;
    // A zero timer fires once the box's own event loop is running and the box is shown; clicking
    // No ends that loop.
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                for (QAbstractButton* b : box->buttons())
                    smallest = std::min(smallest, b->height());
                box->button(QMessageBox::No)->click();
            }
        }
    });
    const int result = platform::MessageDlg("Start anyway?", platform::DlgType::Confirmation,
                                            platform::mbYes | platform::mbNo);
    qputenv("RACEDAY_NONINTERACTIVE", before);
    // MessageDlg returns the answer of the clicked button, No.
    EXPECT_EQ(result, platform::mrNo);
    EXPECT_GE(smallest, 44);
}

TEST(MessageBoxes, ALongListFitsTheScreenWithItsButtonsInView)
{
    // The real box: a list of a hundred boats is scrolled inside it; the box stays on the screen.
    const QByteArray before = qgetenv("RACEDAY_NONINTERACTIVE");
    qunsetenv("RACEDAY_NONINTERACTIVE");
    platform::setDialogService(nullptr);
    QRect box, inside, ok, screen;
    bool scrolls = false;
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible()) {
                screen = b->screen()->availableGeometry();
                box = b->frameGeometry();
                inside = b->rect();
                QAbstractButton* button = b->button(QMessageBox::Ok);
                // The button's origin is mapped into the box so that its rectangle can be compared
                // with the box's own rect.
                ok = QRect(button->mapTo(b, QPoint(0, 0)), button->size());
                if (auto* area = b->findChild<QScrollArea*>())
                    scrolls = area->verticalScrollBar()->maximum() > 0;
                button->click();
            }
    });
    // A hundred lines make the text far taller than the screen.
    QStringList lines;
    for (int i = 1; i <= 100; ++i)
        lines << QStringLiteral("Boat %1 (Helm %1): no finish time").arg(i);
    platform::ShowMessage(QStringLiteral("These boats have missing information!<BR>") + lines.join(QStringLiteral("<BR>")));
    qputenv("RACEDAY_NONINTERACTIVE", before);
    // An invalid box rectangle would mean the timer never found the box.
    ASSERT_TRUE(box.isValid());
    EXPECT_LE(box.height(), screen.height()) << box.height() << " on " << screen.height();
    EXPECT_LE(box.width(), screen.width());
    EXPECT_TRUE(inside.contains(ok)) << "OK out of the box";
    EXPECT_TRUE(scrolls);
}

TEST(MessageBoxes, AHelmsNameEscapedIntoTheTextShowsAsItStands)
{
    // The real box (not the scripted service): what it shows is read while it is open.
    const QByteArray before = qgetenv("RACEDAY_NONINTERACTIVE");
    qunsetenv("RACEDAY_NONINTERACTIVE");
    platform::setDialogService(nullptr);
    QString shown;
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                // The text is read the way the box shows it, as plain text or as rendered markup,
                // so the check sees what a user sees.
                QTextDocument doc;
                if (box->textFormat() == Qt::PlainText)
                    doc.setPlainText(box->text());
                else
                    doc.setHtml(box->text());
                shown = doc.toPlainText();
                box->button(QMessageBox::Ok)->click();
            }
    });
    platform::ShowMessage(QStringLiteral("Cannot remove ") + PlainInHtml(QStringLiteral("<b>BIG</b> & Co")) +
                          QStringLiteral(" from the list"));
    qputenv("RACEDAY_NONINTERACTIVE", before);
    // The tags show as they stand, not as bold.
    EXPECT_EQ(shown, "Cannot remove <b>BIG</b> & Co from the list");
}

TEST(MessageBoxes, TheInputBoxBringsItsOwnKeysAndEveryTargetIsAFingerHigh)
{
    // The real box, typed into by its own keys while it is open.
    const QByteArray before = qgetenv("RACEDAY_NONINTERACTIVE");
    qunsetenv("RACEDAY_NONINTERACTIVE");
    platform::setDialogService(nullptr);
    // keys counts the visible buttons, and smallest takes the lowest height among them and the
    // edit.
    int smallest = 1000, keys = 0;
    QLineEdit::EchoMode echo = QLineEdit::Normal;
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<TTouchInputBox*>(w);
            if (!box || !box->isVisible())
                continue;
            // The final true passed to InputQuery asks for hidden entry, which shows as the
            // Password echo mode.
            echo = box->Edit->echoMode();
            smallest = std::min(smallest, box->Edit->height());
            for (QAbstractButton* b : box->findChildren<QAbstractButton*>()) {
                if (b->isVisibleTo(box)) {
                    smallest = std::min(smallest, b->height());
                    ++keys;
                }
            }
            // "9" "9" Clear "4" "3" then the keyboard's OK
            for (int i : {8, 8, TTouchInputBox::ClearKey, 3, 2, TTouchInputBox::OKKey})
                box->Keys->PressKey(i);
        }
    });
    QString typed = QStringLiteral("old");
    const bool ok = platform::InputQuery("Access code", "Please enter the access code", typed, true);
    qputenv("RACEDAY_NONINTERACTIVE", before);
    EXPECT_TRUE(ok);
    // After 9 9, Clear empties the edit, and 4 then 3 leave "43" in place of the starting "old".
    EXPECT_EQ(typed, "43");
    EXPECT_EQ(echo, QLineEdit::Password);
    // More than 40 visible buttons show that the full key set is part of the box.
    EXPECT_GT(keys, 40);
    EXPECT_GE(smallest, platform::MinTouchHeight);
}

TEST(TouchSizes, DropDownItemsAreAFingerHighWhateverTheFont)
{
    QWidget window;
    auto* list = new QComboBox(&window);
    // An 11 px font would make the rows shorter than a finger on its own.
    QFont small = list->font();
    small.setPixelSize(11);
    list->setFont(small);
    list->addItems({"Laser", "Topper", "GP 14"});
    // ApplyTouchSizes runs after the font change, and each row's hint must still reach
    // MinTouchHeight.
    platform::ApplyTouchSizes(&window);
    for (int i = 0; i < list->count(); ++i)
        EXPECT_GE(list->view()->sizeHintForRow(i), platform::MinTouchHeight) << i;
}

// A drop-down with more items than the screen holds, opened with its last item chosen: the list
// fits the screen, shows its items whole, and its first item is in reach by a scroll bar a finger
// drags with arrows a finger high.
TEST(TouchSizes, ALongDropDownListFitsTheScreenAndEveryItemIsInReach)
{
    QWidget window;
    window.resize(300, 200);
    auto* list = new QComboBox(&window);
    list->setGeometry(10, 10, 72, platform::MinTouchHeight);
    // A dash, the letters A to S and SHORE make 21 items.
    QStringList items{"-"};
    for (char c = 'A'; c <= 'T'; ++c)
        items << (c == 'T' ? QStringLiteral("SHORE") : QString(QChar(c)));
    list->addItems(items);
    platform::ApplyTouchSizes(&window);
    window.show();
    // Choosing the last item opens the popup scrolled to the end, with the first item out of view.
    list->setCurrentIndex(list->count() - 1);
    list->showPopup();
    QApplication::processEvents();
    QAbstractItemView* view = list->view();
    QWidget* popup = view->window();
    ASSERT_TRUE(popup->isVisible());
    const QRect screen = list->screen()->availableGeometry();
    // If the list were not longer than the screen, the popup could fit without scrolling and the
    // checks below would prove nothing.
    ASSERT_LT(screen.height(), list->count() * platform::MinTouchHeight) << "the list must be longer than the screen";
    EXPECT_TRUE(screen.contains(popup->geometry())) << "the list goes off the screen";
    for (int i = 0; i < list->count(); ++i)
        EXPECT_GE(view->sizeHintForRow(i), platform::MinTouchHeight) << i;
    // The viewport must be at least as wide as the widest item so that no text is clipped.
    EXPECT_GE(view->viewport()->width(), view->sizeHintForColumn(0)) << "items cut off";

    // The first item is not in view: the scroll bar reaches it.
    const QModelIndex first = list->model()->index(0, 0);
    ASSERT_FALSE(view->viewport()->rect().contains(view->visualRect(first)));
    QScrollBar* bar = view->verticalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    EXPECT_GE(bar->width(), platform::MinTouchHeight);
    // The option is filled from the bar's own state so that the style returns the arrow rectangles
    // as drawn.
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = Qt::Vertical;
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = option.sliderValue = bar->value();
    option.pageStep = bar->pageStep();
    option.singleStep = bar->singleStep();
    option.subControls = QStyle::SC_All;
    for (const auto arrow : {QStyle::SC_ScrollBarSubLine, QStyle::SC_ScrollBarAddLine}) {
        const QRect r = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, arrow, bar);
        EXPECT_GE(r.height(), platform::MinTouchHeight) << arrow;
    }
    // Moving the bar to its minimum brings the first item into view.
    bar->setValue(bar->minimum());
    EXPECT_TRUE(view->viewport()->rect().contains(view->visualRect(first)));
    list->hidePopup();
}

// A drop-down in the middle of the screen whose list is longer than either side holds: the list
// opens right below or above it, inside the screen, and every row it shows is shown whole (a row
// cut through at the screen's edge takes a finger's tap meant for the one beside it).
TEST(TouchSizes, AListLongerThanEitherSideOpensBesideItsDropDownWithWholeRows)
{
    QWidget window;
    auto* list = new QComboBox(&window);
    QStringList items;
    // The items are the 21 single letters A to U.
    for (char c = 'A'; c <= 'U'; ++c)
        items << QString(QChar(c));
    list->addItems(items);
    platform::ApplyTouchSizes(&window);
    const QRect screen = window.screen()->availableGeometry();
    // The window spans the screen's height and the drop-down sits at its middle, so each side
    // holds about half the screen.
    window.setGeometry(screen.x(), screen.y(), 200, screen.height());
    list->setGeometry(10, screen.height() / 2 - platform::MinTouchHeight / 2, 72, platform::MinTouchHeight);
    window.show();
    const int rowHeight = list->view()->sizeHintForRow(0);
    // The rows the popup would show, capped by maxVisibleItems, must need more than half the
    // screen.
    ASSERT_GT(std::min(list->count(), list->maxVisibleItems()) * rowHeight, screen.height() / 2)
        << "the list must be longer than either side";
    list->showPopup();
    QApplication::processEvents();
    QAbstractItemView* view = list->view();
    const QRect popup = view->window()->geometry();
    const QRect at(list->mapToGlobal(QPoint(0, 0)), list->size());
    EXPECT_TRUE(screen.contains(popup));
    // bottom() is inclusive, so a popup placed right beside the drop-down starts at at.bottom() +
    // 1 below it or ends at at.top() - 1 above it.
    EXPECT_TRUE(popup.top() == at.bottom() + 1 || popup.bottom() == at.top() - 1);
    const QRect shown = view->viewport()->rect();
    // At least four rows stay in view.
    EXPECT_GE(shown.height(), 4 * rowHeight);
    for (int i = 0; i < list->count(); ++i) {
        const QRect r = view->visualRect(list->model()->index(i, 0));
        // Only rows that touch the viewport are checked, and each of them must lie wholly inside
        // it.
        if (r.intersects(shown))
            EXPECT_TRUE(shown.contains(r)) << list->itemText(i).toStdString() << " is cut";
    }
    list->hidePopup();
}

TEST(TouchKeyboard, TypesIntoTheFocusedEditListOrMemoAndKeepsItsTargetOnAButton)
{
    QWidget window;
    auto* edit = new QLineEdit(&window);
    auto* list = new QComboBox(&window);
    list->setEditable(true);
    auto* memo = new QPlainTextEdit("Weather:", &window);
    auto* button = new QPushButton("OK", &window);
    auto* keys = new TTouchKeyboard(&window);
    keys->SetKeyboardType(TTouchKeyboard::ktQWERTY);
    // The keyboard follows focus in the window and types into the last text widget that held it.
    keys->FollowFocus(&window);
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    // The cursor goes to the end so that typing appends after "Weather:".
    memo->moveCursor(QTextCursor::End);
    struct Step {
        QWidget* focus;
        int key;            // 15 "Q", 29 "A", 55 Space, 12 backspace
        QString edit, list, memo;
    } steps[] = {
        {edit, 15, "Q", "", "Weather:"},
        {list, 29, "Q", "A", "Weather:"},
        {button, 29, "Q", "AA", "Weather:"},   // a button takes no typing: the list it came from does
        {edit, 15, "QQ", "AA", "Weather:"},
        {memo, 55, "QQ", "AA", "Weather: "},
        {memo, 15, "QQ", "AA", "Weather: Q"},
        {button, 12, "QQ", "AA", "Weather: "},
        {memo, 12, "QQ", "AA", "Weather:"},
    };
    // In each step the focus moves, one key is pressed and all three texts are checked. A focused
    // button leaves the target unchanged, which is why the backspace pressed on the button removes
    // the memo's Q.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.memo.toStdString());
        s.focus->setFocus();
        keys->PressKey(s.key);
        EXPECT_EQ(edit->text(), s.edit);
        EXPECT_EQ(list->currentText(), s.list);
        EXPECT_EQ(memo->toPlainText(), s.memo);
    }
}

TEST(TouchKeyboard, ItsKeysAreMadeWhenItFirstShowsWithTheChangesMadeBefore)
{
    QWidget window;
    auto* keys = new TTouchKeyboard(&window);
    keys->setGeometry(0, 0, 720, 250);
    keys->SetKeyboardType(TTouchKeyboard::ktQWERTY);
    // Captions, colours and widths set before the first show must be kept until the buttons are
    // made.
    keys->SetKeyCaption(60, "OK", 0, TTouchKeyboard::Special::None, 0x80FF80);
    // An empty caption with clNone hides key 59.
    keys->SetKeyCaption(59, QString(), 0, TTouchKeyboard::Special::None, platform::clNone);
    keys->SetKeyWidth(55, 4.0);
    // a form built with its keys and never opened makes none of their buttons
    EXPECT_TRUE(keys->findChildren<platform::TSmoothButton*>().isEmpty());
    window.show();
    // Showing the window makes one TSmoothButton for each key.
    ASSERT_EQ(keys->findChildren<platform::TSmoothButton*>().size(), keys->KeyCount());
    EXPECT_EQ(keys->KeyButton(60)->Caption(), "OK");
    EXPECT_EQ(keys->KeyButton(60)->Color(), platform::TColor(0x80FF80));
    EXPECT_FALSE(keys->KeyButton(59)->isVisible());
    const platform::TSmoothButton& space = *keys->KeyButton(55);
    EXPECT_TRUE(space.isVisible());
    EXPECT_GE(space.height(), TTouchKeyboard::MinKeyHeight);
    EXPECT_TRUE(keys->rect().contains(space.geometry()));
    EXPECT_GT(space.width(), 3 * keys->KeyButton(56)->width());   // the width given before: four keys
}

TEST(TouchKeyboard, ATabKeyMovesTheFocusOnAndTypesNothing)
{
    QWidget window;
    auto* first = new QLineEdit(&window);
    auto* list = new QComboBox(&window);
    list->setEditable(true);
    auto* last = new QLineEdit(&window);
    auto* keys = new TTouchKeyboard(&window);
    QString error;
    // The layout has a single row: key 0 is the tab key "->", with "<-" on shift, and key 1 types
    // A.
    ASSERT_TRUE(keys->SetLayout("row\nkey \"->\" value=9 shift=\"<-\"\nkey A\n", &error)) << error.toStdString();
    keys->FollowFocus(&window);
    window.show();
    QApplication::setActiveWindow(&window);
    first->setFocus();
    // From first, the tab key moves focus to the list, A goes there, a second tab moves to last
    // and A goes there, so first stays empty.
    keys->PressKey(0);   // "->" (a layout's tab key)
    keys->PressKey(1);
    keys->PressKey(0);
    keys->PressKey(1);
    EXPECT_EQ(first->text(), "");
    EXPECT_EQ(list->currentText(), "A");
    EXPECT_EQ(last->text(), "A");
    // Focus ends on last, the widget after the list.
    EXPECT_TRUE(last->hasFocus());
}
