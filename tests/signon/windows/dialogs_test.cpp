// Plover's questions through the shared confirmation form: the texts, the log lines, the colour
// and the place next to the control that was touched.
#include "tests/support/plover/ploverfixture.h"
#include "tests/support/plover/signondriver.h"

#include "platform/ui/application.h"
#include "platform/ui/buttons.h"
#include "shared/ui/confirm.h"
#include "signon/core/racelist.h"
#include "signon/signonform.h"
#include "signon/sodialogs.h"
#include "signon/utils.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <QPushButton>

using namespace plovertest;
using namespace plover;

TEST_F(PloverFixture, QuestionsAreLoggedWithTheirReplies)
{
    createApp("[Installation]\n");
    QStringList asked;
    // Each scripted handler answers one form, in the order the handlers were given: the first
    // question gets Ok and the second gets Cancel.
    dialogs.onForm([&](QWidget& w) {
        asked << static_cast<TProConfirm&>(w).Msg;
        return platform::mrOk;
    });
    dialogs.onForm([&](QWidget& w) {
        asked << static_cast<TProConfirm&>(w).Msg;
        return platform::mrCancel;
    });
    EXPECT_TRUE(plover::ConfirmYesNo("Sign on for race 2?"));
    // An empty question still opens a form, with the standard warning text checked below, and
    // Cancel makes ConfirmYesNo return false.
    EXPECT_FALSE(plover::ConfirmYesNo(""));
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0], "Sign on for race 2?");
    EXPECT_TRUE(asked[1].startsWith("This will make changes to the system, do not continue unless you are sure"));
    // The log keeps each question and its reply. For the empty question it logs the warning's
    // closing line with the reply No.
    const QString log = logText();
    EXPECT_TRUE(log.contains("Confirm: Sign on for race 2? replied True"));
    EXPECT_TRUE(log.contains("Sign on for race 2? - User says YES"));
    EXPECT_TRUE(log.contains("<b> Press YES to continue, press NO to exit!</b> - User says No"));
}

TEST_F(PloverFixture, TheConfirmButtonsNameWhatTheHelmDoes)
{
    createApp("[Installation]\n");
    // The Yes caption is taken from the question's wording. SIGN IN and SIGN OUT are found inside
    // bold markup, a plain "sign in again" also gives SIGN IN, and anything else gives Yes. The No
    // button always reads Cancel.
    struct Case {
        const char* question;
        const char* yes;
    } cases[] = {
        {"<b> SIGN IN </b>Laser: Bob Goldsmith", "SIGN IN"},
        {" <b>Bob Goldsmith:SIGN OUT </b>?? </b>", "SIGN OUT"},
        {"Please sign in again?", "SIGN IN"},
        {"<b>Bob Goldsmith:</b> Change your details ? ", "Yes"},
    };
    for (const Case& c : cases) {
        // A fresh caption list and a fresh handler are set for each case, so every
        // ConfirmAtControl call answers exactly one form.
        QStringList captions;
        dialogs.onForm([&](QWidget& w) {
            auto& f = static_cast<TProConfirm&>(w);
            captions << f.BtnYes->Caption() << f.BtnNo->Caption();
            return platform::mrOk;
        });
        // With no control given, only the captions are checked here, not the form's position.
        EXPECT_TRUE(ConfirmAtControl(nullptr, c.question, 0, 0, 10));
        EXPECT_EQ(captions, (QStringList{c.yes, "Cancel"})) << c.question;
    }
}

TEST_F(PloverFixture, QuestionAtAControlOpensBelowItAndLeavesPollingAsItWas)
{
    createApp("[Installation]\n");
    // Polling is started first so the test can see whether asking the question leaves it running.
    app->dm3().StartPolling();
    QWidget host;
    host.setGeometry(100, 100, 400, 300);
    auto* button = new QPushButton("Sign on", &host);
    button->setGeometry(20, 20, 120, 50);
    host.show();
    QPoint placed;
    platform::TColor colour = 0;
    dialogs.onForm([&](QWidget& w) {
        // The position and colour are read inside the handler, while the form is up and already
        // placed.
        placed = w.pos();
        colour = static_cast<TProConfirm&>(w).MsgColor;
        return platform::mrOk;
    });
    EXPECT_TRUE(ConfirmAtControl(button, "Sign on?", 0, 0, 10));
    // The expected spot comes from the same placing helper, with the same trailing 0 and 10 that
    // were passed to ConfirmAtControl.
    const QPoint expected = PopupPosNearControl(button, &ProConfirm(), 0, 10);
    EXPECT_EQ(placed, expected);
    EXPECT_EQ(colour, platform::clWhite);   // colour 0 means white
    EXPECT_TRUE(app->dm3().IsPolling());
    // a poll switched off (a reconnect under way) stays off
    app->dm3().StopPolling();
    dialogs.onForm([](QWidget&) { return platform::mrCancel; });
    // Cancel makes the call return false, whatever colour is passed.
    EXPECT_FALSE(ConfirmAtControl(button, "Sign on?", 0, platform::clYellow, 10));
    EXPECT_FALSE(app->dm3().IsPolling());
}

TEST_F(PloverFixture, EveryFieldTheHelmTypesIntoStopsAtItsColumnsWidthAndSaysSo)
{
    // What the helm types goes into a score-sheet column of 150 characters: the field takes no more,
    // and a key (or a pasted text) beyond that is refused with a word instead of a database error
    // at sign-on.
    createApp("[Installation]\n");
    TSOAddDetails& d = *SignOnDriver(app->signOn()).SOAddDetails();
    // These are twelve fields. For the combo-box fields, the test uses the line edit inside each
    // combo.
    QLineEdit* fields[] = {DetailsDriver(d).classTWC()->lineEdit(), DetailsDriver(d).SailnumTWC(),  DetailsDriver(d).HelmTWC()->lineEdit(), DetailsDriver(d).CrewTWC(),
                           DetailsDriver(d).SeriesTWC()->lineEdit(), DetailsDriver(d).classGUEST()->lineEdit(), DetailsDriver(d).SailNumGUEST(), DetailsDriver(d).HelmGUEST(),
                           DetailsDriver(d).CrewGUEST(), DetailsDriver(d).ClubGUEST(), DetailsDriver(d).SeriesGUEST()->lineEdit(), HelmNameDriver(HelmNameDlg()).edRealHelmName()};
    for (QLineEdit* f : fields) {
        // The failure label joins the placeholder with the parent's object name, so each of the
        // twelve fields can be told apart.
        const std::string name = f->placeholderText().toStdString() + "/" + f->parentWidget()->objectName().toStdString();
        f->clear();
        dialogs.clear();
        // The field is filled to one short of the width. The "b" below then fills it exactly
        // without a message, and the "c" after that overflows by one.
        f->insert(QString(kScoreSheetTextWidth - 1, 'a'));
        f->insert("b");   // the last one that fits
        EXPECT_EQ(dialogs.texts(), QStringList{}) << name;
        f->insert("c");
        EXPECT_EQ(f->text().size(), kScoreSheetTextWidth) << name;
        // The refused key leaves the text as it was, still ending in the last character that fit.
        EXPECT_TRUE(f->text().endsWith('b')) << name;
        EXPECT_EQ(dialogs.texts(), QStringList{kTextTooLong}) << name;
        f->clear();
        dialogs.clear();
        // A paste far past the width is cut to the width and raises the message once, not once per
        // extra character.
        f->insert(QString(10000, 'x'));
        EXPECT_EQ(f->text().size(), kScoreSheetTextWidth) << name;
        EXPECT_EQ(dialogs.texts(), QStringList{kTextTooLong}) << name;
    }
}

TEST_F(PloverFixture, TheStationsMessagesShowInItsOwnBoxWithARedExclamationMark)
{
    createApp("[Installation]\n");
    // a service that keeps what the custom box looked like when it was asked
    struct Keeper final : platform::DialogService {
        QString box, bang, text;
        QColor colour;
        int messageDlg(const QString&, platform::DlgType, int, const QString&) override { return platform::mrOk; }
        int showModal(QWidget&) override { return platform::mrOk; }
        bool inputQuery(const QString&, const QString&, QString&, bool) override { return false; }
        int customMessageDlg(QWidget& b, const QString& t, platform::DlgType, int) override
        {
            box = b.objectName();
            text = t;
            if (const auto* l = b.findChild<QLabel*>("bang")) {
                bang = l->text();
                // The box is polished before its palette is read, so any style-sheet colour has
                // been applied to the label.
                b.ensurePolished();
                colour = l->palette().color(QPalette::WindowText);
            }
            return platform::mrOk;
        }
    } keeper;
    // The keeper takes over for this single ShowMsg call. Then the fixture's scripted service is
    // put back for the rest of the test.
    platform::setDialogService(&keeper);
    ShowMsg("Oops: problem loading the list of boats from DB");
    platform::setDialogService(&dialogs);
    EXPECT_EQ(keeper.box, "SoShowMsg");
    EXPECT_EQ(keeper.text, "Oops: problem loading the list of boats from DB");
    EXPECT_EQ(keeper.bang, "!");
    EXPECT_EQ(keeper.colour, QColor(0xB0, 0, 0));
}
