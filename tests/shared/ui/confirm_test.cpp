// The confirmation form and its routines, answered by the scripted dialog service.
#include "platform/ui/buttons.h"
#include "platform/ui/htmlabel.h"
#include "shared/ui/confirm.h"
#include "tests/support/scripteddialogs.h"

#include <QApplication>
#include <QFontInfo>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <cmath>
#include <gtest/gtest.h>

using namespace platform;

namespace {

struct Seen {
    QString caption, html;
    bool yes = false, no = false, ok = false;
};

// Records what the form shows, then presses the given button.
testsupport::ScriptedDialogs::FormHandler press(const char* buttonName, Seen& seen)
{
    return [buttonName, &seen](QWidget& w) {
        auto& f = static_cast<TProConfirm&>(w);
        seen.caption = f.Caption();
        seen.html = f.HTMLMsg->HTMLText();
        seen.yes = f.BtnYes->isVisibleTo(&f);
        seen.no = f.BtnNo->isVisibleTo(&f);
        seen.ok = f.BtnOK->isVisibleTo(&f);
        w.findChild<TButton*>(QLatin1String(buttonName))->Click();
        return f.ModalResult();
    };
}

TEST(Confirm, YesNoQuestionAnsweredYesOrNo)
{
    testsupport::ScriptedDialogs dialogs;
    Seen seen;
    dialogs.onForm(press("BtnYes", seen));
    EXPECT_TRUE(ConfirmYesNo(QStringLiteral("Change Race Start Time?")));
    EXPECT_EQ(seen.caption, QStringLiteral("Confirm "));
    EXPECT_EQ(seen.html, QStringLiteral("Change Race Start Time?"));
    EXPECT_TRUE(seen.yes && seen.no && !seen.ok);

    dialogs.onForm(press("BtnNo", seen));
    EXPECT_FALSE(ConfirmYesNo(QStringLiteral("Really enable test options?")));
    EXPECT_EQ(dialogs.texts(), (QStringList{QStringLiteral("ProConfirm"), QStringLiteral("ProConfirm")}));
}

TEST(Confirm, ShowOKShowsOnlyOKAndCarriageReturnsBecomeBreaks)
{
    testsupport::ScriptedDialogs dialogs;
    Seen seen;
    dialogs.onForm(press("BtnOK", seen));
    ShowOK(QStringLiteral("This race is ABANDONED\n\rRestart it if necessary"));
    EXPECT_EQ(seen.html, QStringLiteral("This race is ABANDONED\n<BR>Restart it if necessary"));
    EXPECT_TRUE(!seen.yes && !seen.no && seen.ok);

    // The same form asks a Yes/No question afterwards with both buttons back.
    dialogs.onForm(press("BtnYes", seen));
    EXPECT_TRUE(ConfirmYesNo(QStringLiteral("Start anyway? (not recommended!)")));
    EXPECT_TRUE(seen.yes && seen.no && !seen.ok);
}

TEST(Confirm, DoCancelTurnsAnyAnswerIntoCancel)
{
    testsupport::ScriptedDialogs dialogs;
    dialogs.onForm([](QWidget& w) {
        auto& f = static_cast<TProConfirm&>(w);
        f.DoCancel = true;   // a remote close while the question is open
        f.BtnYes->Click();
        return f.ModalResult();
    });
    EXPECT_FALSE(ConfirmYesNo(QStringLiteral("Sign in?")));
    // Each showing starts with DoCancel cleared.
    Seen seen;
    dialogs.onForm(press("BtnYes", seen));
    EXPECT_TRUE(ConfirmYesNo(QStringLiteral("Sign in?")));
}

TEST(Confirm, MessageBackgroundIsMsgColorAndZeroMeansWhite)
{
    testsupport::ScriptedDialogs dialogs;
    TColor shown = clNone;
    auto record = [&](QWidget& w) {
        auto& f = static_cast<TProConfirm&>(w);
        shown = f.HTMLMsg->Color();
        f.BtnYes->Click();
        return f.ModalResult();
    };
    ProConfirm().MsgColor = 0;
    dialogs.onForm(record);
    ConfirmYesNo(QStringLiteral("x"));
    EXPECT_EQ(shown, clWhite);
    ProConfirm().MsgColor = 0x6060FF;
    dialogs.onForm(record);
    ConfirmYesNo(QStringLiteral("x"));
    EXPECT_EQ(shown, 0x6060FF);
    ProConfirm().MsgColor = clWhite;
}

TEST(Confirm, TheFormIsSizedFromTheFontsRealPixelHeight)
{
    TProConfirm& f = ProConfirm();
    const int px = f.MsgFontPixelHeight();
    ASSERT_GT(px, 0);
    const int line = static_cast<int>(std::nearbyint(1.5 * px));
    const int perChar = static_cast<int>(std::nearbyint(0.7 * QFontInfo(f.HTMLMsg->font()).pointSizeF()));

    // One line: 40 characters whatever its length; never narrower than 550 or lower than 200.
    f.FitConfirm(QString(120, QLatin1Char('x')));
    EXPECT_EQ(f.width(), std::max(550, 40 * perChar));
    EXPECT_EQ(f.height(), 200);

    // Twelve lines grow the form by a line height each (a negative font height would shrink it).
    QString twelve;
    for (int i = 0; i < 11; ++i)
        twelve += QStringLiteral("line\r");
    twelve += QStringLiteral("last");
    f.FitConfirm(twelve);
    const int heightFor12 = f.height();
    f.FitConfirm(twelve + QStringLiteral("\rone more"));
    EXPECT_EQ(f.height() - heightFor12, line);
    EXPECT_GT(heightFor12, 200);

    // Width counts lines ended by a carriage return (+1); the last line is not measured. The
    // form is never wider than the screen (less the window's frame).
    const int widest = f.screen()->availableGeometry().width() - 48;
    f.FitConfirm(QString(100, QLatin1Char('y')) + QStringLiteral("\rshort"));
    EXPECT_EQ(f.width(), std::min(widest, std::max(550, 101 * perChar)));
    f.FitConfirm(QStringLiteral("short\r") + QString(100, QLatin1Char('y')));
    EXPECT_EQ(f.width(), std::max(550, 40 * perChar));
}

TEST(Confirm, MsgBoxIsAPlainBoxWithOK)
{
    testsupport::ScriptedDialogs dialogs;
    EXPECT_TRUE(MsgBox(QStringLiteral("Warning Grid Row <> ARow")));
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].text, QStringLiteral("Warning Grid Row <> ARow"));
    EXPECT_EQ(dialogs.shown()[0].buttons, mbOK);
}

} // namespace

TEST(Confirm, ALongListScrollsInsideTheFormWithItsButtonsInView)
{
    // Finish Race's list of boats lacking results: a line each, more than the screen holds.
    TProConfirm& f = ProConfirm();
    QString text = QStringLiteral("<U><I>These boats have missing information!</I></U>\r\r");
    for (int i = 1; i <= 60; ++i)
        text += QStringLiteral("Boat %1: no finish time\r").arg(i);
    f.FitConfirm(text);
    f.Msg = ConfirmHtml(text);
    f.BtnYes->hide();
    f.BtnNo->hide();
    f.BtnOK->show();
    f.show();
    f.DoActivate();
    QApplication::processEvents();
    const QRect screen = f.screen()->availableGeometry();
    EXPECT_LE(f.frameGeometry().height(), screen.height());
    EXPECT_LE(f.frameGeometry().width(), screen.width());
    EXPECT_TRUE(screen.contains(f.frameGeometry())) << "the form reaches past the screen";
    EXPECT_TRUE(f.rect().contains(QRect(f.BtnOK->mapTo(&f, QPoint(0, 0)), f.BtnOK->size()))) << "OK out of view";
    EXPECT_GT(f.MsgScroll->verticalScrollBar()->maximum(), 0) << "the list does not scroll";
    f.hide();
}
