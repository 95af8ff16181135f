// The designer's enlarged message dialogs and the guided tour's balloons.
#include "course/coursetourfrm.h"
#include "course/msgdialogutils.h"
#include "platform/ui/htmlabel.h"
#include "tests/support/scripteddialogs.h"
#include "tests/support/widgetlookup.h"

#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

using platform::DlgType;

// Enlarge() is called once per dialog, after the dialog is built, and the checks compare sizes
// taken before and after that call.
TEST(BigMessageDlg, EnlargedForTouch)
{
    // Two texts are tried. The short one should end up at the 150-pixel floor and the 245-pixel
    // dialog minimum. The long one should end up at 1.5 times its own plain label width.
    for (const QString& text : {QStringLiteral("OK?"),
                               QStringLiteral("Course is not complete.. Please add some Marks! And a longer line "
                                              "that makes the box wider than its minimum")}) {
        TBigMessageDlg dlg(text, DlgType::Confirmation, platform::mbYes | platform::mbNo, platform::mbYes);
        QLabel& message = testsupport::Child<QLabel>(dlg, "Message");
        // The buttons are collected before Enlarge(), so the height and font checks apply to the
        // same widgets the dialog was built with.
        const QList<QPushButton*> buttons = dlg.findChildren<QPushButton*>();
        const int plainLabel = message.width();
        dlg.Enlarge();
        EXPECT_GE(dlg.width(), 245);
        // For example, a plain label 120 wide must grow to at least 179, which is 180 less one
        // pixel for rounding. A plain label 80 wide gives 119, so the 150 floor applies instead.
        EXPECT_GE(message.width(), std::max(150, int(plainLabel * 1.5) - 1));
        EXPECT_EQ(message.font().pointSize(), 11);
        ASSERT_EQ(buttons.size(), 2);
        for (auto* b : buttons) {
            EXPECT_GE(b->height(), 44);
            EXPECT_EQ(b->font().pointSize(), 11);
            EXPECT_TRUE(dlg.rect().contains(b->geometry())) << "button inside the box";
        }
        // mbYes was passed as the default button, and it is expected to be the first button found.
        EXPECT_TRUE(buttons[0]->isDefault());
        EXPECT_TRUE(dlg.rect().contains(message.geometry()));
        // The label must be at least as tall as its wrapped text needs at the new width, so no
        // line is cut off.
        EXPECT_GE(message.height(), message.heightForWidth(message.width()));
    }
}

TEST(BigMessageDlg, AnsweredThroughTheDialogService)
{
    testsupport::ScriptedDialogs dlg;
    dlg.answer(platform::mrNo);
    EXPECT_EQ(AskYesNoDlg("Keep Previous Course?"), platform::mrNo);
    ShowErrorDlg("Please set the Race Number");
    ShowNoticeDlg("Course is published!");
    // The dialog service records one entry per call, in call order: the question, then the error,
    // then the notice.
    ASSERT_EQ(dlg.shown().size(), 3u);
    EXPECT_EQ(dlg.shown()[0].text, "Keep Previous Course?");
    EXPECT_EQ(dlg.shown()[0].buttons, platform::mbYes | platform::mbNo);
    EXPECT_EQ(dlg.shown()[1].type, DlgType::Error);
    // A notice is recorded as a Confirmation that has only an OK button.
    EXPECT_EQ(dlg.shown()[2].type, DlgType::Confirmation);
    EXPECT_EQ(dlg.shown()[2].buttons, platform::mbOK);
}

TEST(TourBalloon, SizeByLines)
{
    struct Case {
        const char* text;
        QSize size;
    };
    // The size steps by line count: one or two lines give 260x150, three or four give 300x200, and
    // six give 380x230. The third case uses a lower-case <br>, so the break tag is counted
    // regardless of letter case.
    const Case cases[] = {
        {"One line", {260, 150}},
        {"a<BR>b", {260, 150}},
        {"a<BR>b<br>c", {300, 200}},
        {"a<BR>b<BR>c<BR>d", {300, 200}},
        {"a<BR>b<BR>c<BR>d<BR>e<BR>f", {380, 230}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TourBalloonSize(c.text), c.size) << c.text;
}

TEST(TourBalloon, PlacedNearEachScreenEdge)
{
    const QSize screen(1280, 720);
    const QSize target(80, 30);
    struct Case {
        const char* what;
        QPoint p;
        QSize target;
        QSize screen;
        QPoint pos;
        TTourArrow arrow;
        int labelTop;
    };
    // These are one-line balloons, 260x150. Below the target, Pos is (target x + half its width,
    // target y + its height + 5): (100,100) gives (140,135). Above the target, y is p.y - 150 - 2:
    // 700 gives 548. Every expected arrow matches the half of the screen that p lies in. Overflow
    // is pushed back to 0 at the left and top, and to 10 pixels inside the right and bottom edges.
    // For example, x 1100 becomes 1280 - 260 - 10 = 1010.
    const Case cases[] = {
        {"top left: below and right", {100, 100}, target, screen, {140, 135}, TTourArrow::TopLeft, 58},
        {"top right: below and left", {1200, 10}, target, screen, {980, 45}, TTourArrow::TopRight, 58},
        {"bottom left: above and right", {5, 700}, target, screen, {45, 548}, TTourArrow::BottomLeft, 32},
        {"bottom right: above and left", {1100, 600}, target, screen, {880, 448}, TTourArrow::BottomRight, 32},
        {"off the left edge", {-10, 100}, {0, 30}, screen, {0, 135}, TTourArrow::TopLeft, 58},
        {"off the right edge", {600, 100}, {1000, 30}, screen, {1010, 135}, TTourArrow::TopLeft, 58},
        {"off the bottom", {100, 300}, {80, 300}, screen, {140, 560}, TTourArrow::TopLeft, 58},
        {"off the top and right", {100, 150}, target, {400, 200}, {130, 0}, TTourArrow::BottomLeft, 32},
    };
    for (const auto& c : cases) {
        const TTourPlacement pl = PlaceTourBalloon("One line", true, c.p, c.target, c.screen);
        EXPECT_EQ(pl.Pos, c.pos) << c.what;
        EXPECT_EQ(pl.Arrow, c.arrow) << c.what;
        EXPECT_EQ(pl.LabelTop, c.labelTop) << c.what;
    }
    // With no target, a three-line balloon sits at (300,200) and has no arrow.
    const TTourPlacement none = PlaceTourBalloon("a<BR>b<BR>c", false, {}, {}, screen);
    EXPECT_EQ(none.Pos, QPoint(300, 200));
    EXPECT_EQ(none.Size, QSize(300, 200));
    EXPECT_EQ(none.Arrow, TTourArrow::None);
}

TEST(TourBalloon, ShowsOneArrowAndCloses)
{
    QWidget designer;
    designer.resize(1264, 661);
    auto* target = new QPushButton("Race Info OK", &designer);
    target->setObjectName("btnRaceInfoOK");
    target->setGeometry(844, 64, 110, 44);
    TFormTour balloon(&designer);
    balloon.SetUpTourStep(target, {0, 0}, "<B>Race Info</B><BR>two<BR>three");
    auto part = [&balloon](const char* name) -> QWidget& { return testsupport::Child<QWidget>(balloon, name); };
    // The three-line text gives the 300x200 balloon.
    EXPECT_EQ(balloon.size(), QSize(300, 200));
    // The four arrow widgets are all counted, and exactly one may show.
    const int shown = int(part("ArrowTL").isVisibleTo(&balloon)) + int(part("ArrowTR").isVisibleTo(&balloon)) +
                      int(part("ArrowBL").isVisibleTo(&balloon)) + int(part("ArrowBR").isVisibleTo(&balloon));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(testsupport::Child<platform::THTMLabel>(balloon, "HTMLTourMessage").HTMLText(), "<B>Race Info</B><BR>two<BR>three");
    EXPECT_GE(part("btnNext").height(), 44);
    EXPECT_GE(part("btnClose").height(), 44);
    EXPECT_TRUE(balloon.rect().contains(part("btnNext").geometry()));
    EXPECT_TRUE(balloon.windowFlags() & Qt::WindowStaysOnTopHint);
    // Calling SetUpTourStep again on the same balloon without a target moves it to (300,200) and
    // hides the arrows left over from the previous step.
    balloon.SetUpTourStep(nullptr, {}, "plain");
    EXPECT_EQ(balloon.pos(), QPoint(300, 200));
    EXPECT_FALSE(part("ArrowTL").isVisibleTo(&balloon) || part("ArrowBR").isVisibleTo(&balloon));
}

TEST(Tour, ClosedAtStepThreeStillEndsWithTheNotice)
{
    testsupport::ScriptedDialogs dlg;
    QWidget designer;
    // The designer gets children named as tour targets so that steps which look them up find a
    // widget.
    for (const char* name : {"MarkY", "btnFlightInfoOK", "btnPublishCourse"}) {
        auto* w = new QWidget(&designer);
        w->setObjectName(name);
    }
    int steps = 0;
    // Each scripted form handler counts a step. It answers mrOk only for a tour balloon and -1 for
    // any other form.
    auto next = [&](QWidget& form) {
        ++steps;
        return qobject_cast<TFormTour*>(&form) ? int(platform::mrOk) : -1;
    };
    // The scripted handlers are used in order, one per form shown: two Next presses, then a close
    // on the third balloon.
    dlg.onForm(next);
    dlg.onForm(next);
    dlg.onForm([&](QWidget& form) {
        ++steps;
        auto& tour = static_cast<TFormTour&>(form);
        EXPECT_TRUE(testsupport::Child<platform::THTMLabel>(tour, "HTMLTourMessage").HTMLText().startsWith("<B>Flights:</B>"));
        return TourCloseResult;
    });
    TakeTour(&designer);
    // A close ends the balloons at three, yet the closing notice is still shown after them.
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(dlg.texts(), (QStringList{"FormTour", "FormTour", "FormTour",
                                        "Now follow the Help bar steps and create your course!"}));

    dlg.clear();
    TakeTour(&designer);   // unanswered balloons go on: all twelve steps, then the notice
    EXPECT_EQ(dlg.texts().count("FormTour"), 12);
    EXPECT_EQ(dlg.texts().back(), "Now follow the Help bar steps and create your course!");
    EXPECT_EQ(TourSteps().size(), 12u);
}

TEST(Tour, Offer)
{
    testsupport::ScriptedDialogs dlg;
    dlg.answer(platform::mrNo);
    EXPECT_FALSE(OfferTour());
    // With no scripted answer left, OfferTour() gets the first button, Yes, and returns true.
    EXPECT_TRUE(OfferTour());   // unanswered: Yes, the first button
    // The escaped "\\r" puts a backslash and an r into the text, not a carriage return.
    EXPECT_EQ(dlg.texts()[0], "Would you like to take a Tour \\rof the main parts of this app?");
}

// Every step of the tour, pointed at from each quarter of the screen: the balloon's title and its
// text are shown whole, clear of the Next button.
TEST(TourBalloon, EveryStepShowsItsTitleAndTextWhole)
{
    QWidget designer;
    designer.setGeometry(0, 0, 1264, 661);
    auto* target = new QPushButton("target", &designer);
    for (const QPoint at : {QPoint(40, 40), QPoint(1100, 40), QPoint(40, 560), QPoint(1100, 560)}) {
        target->setGeometry(QRect(at, QSize(80, 44)));
        for (std::size_t i = 0; i < TourSteps().size(); ++i) {
            // A new balloon is made for each step so that no size or placement carries over from
            // the previous step.
            TFormTour balloon(&designer);
            balloon.SetUpTourStep(target, {0, 0}, TourSteps()[i].Text);
            const QLabel& text = testsupport::Child<QLabel>(balloon, "HTMLTourMessage");
            const QLabel& title = testsupport::Child<QLabel>(balloon, "lblTourTitle");
            const std::string where = "step " + std::to_string(i + 1) + " at " + std::to_string(at.x()) + "," +
                                      std::to_string(at.y());
            // heightForWidth() at the label's actual width must not exceed its height, which means
            // every wrapped line of the step fits.
            EXPECT_LE(text.heightForWidth(text.width()), text.height()) << where;
            // The title has to fit on one line at its font, so its advance is compared with the
            // title's width.
            EXPECT_LE(title.fontMetrics().horizontalAdvance(title.text()), title.width()) << where;
            EXPECT_LT(text.geometry().bottom(), testsupport::Child<QPushButton>(balloon, "btnNext").y()) << where;
            EXPECT_TRUE(balloon.rect().contains(title.geometry())) << where;
        }
    }
}
