// Every kind of box and dialog Kestrel shows, on the real display: each is shown as the program
// shows it, closed by a tap on each of its buttons (after what the officer types on its keys), the
// answer it returns is checked, and the window behind it takes a tap afterwards. A box that does
// not close on its button, or leaves a modal loop behind, fails here. A new kind of box is one
// more row of the table.
#include "tests/desktop/bench.h"
#include "tests/support/widgetlookup.h"

#include "course/msgdialogutils.h"
#include "platform/ui/buttons.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formkeys.h"
#include "platform/ui/inputbox.h"
#include "platform/ui/keypad.h"
#include "platform/ui/maskedit.h"
#include "platform/ui/touchkeyboard.h"
#include "racecontrol/infowindows.h"
#include "racecontrol/officerboxes.h"
#include "racecontrol/racedialogs.h"
#include "shared/ui/confirm.h"
#include "shared/ui/lognotices.h"

#include <QAbstractButton>
#include <QApplication>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <vector>

using namespace desktop;
using namespace platform;

namespace {

using Act = std::function<void(QWidget&)>;

// One way to close a box: what the finger does on it, and the answer the program then gets.
struct Close {
    const char* button;   // the button tapped last (for the trace)
    QString answer;
    Act act;
};

// One kind of box: what it shows (the bench waits for a window showing it), how the program
// shows it (returning the answer as text), and every way to close it.
struct BoxKind {
    const char* what;
    const char* shows;
    std::function<QString()> show;
    std::vector<Close> closes;
};

QString result(int modalResult)
{
    switch (modalResult) {
    case mrOk: return QStringLiteral("OK");
    case mrCancel: return QStringLiteral("Cancel");
    case mrYes: return QStringLiteral("Yes");
    case mrNo: return QStringLiteral("No");
    default: return QStringLiteral("result %1").arg(modalResult);
    }
}

QString yesNo(bool yes) { return yes ? QStringLiteral("Yes") : QStringLiteral("No"); }

bool onKeys(const QWidget* w)
{
    for (; w; w = w->parentWidget())
        if (qobject_cast<const TTouchKeyboard*>(w) || qobject_cast<const TTouchKeypad*>(w))
            return true;
    return false;
}

// The box's own button named `name` (its object name, else its caption); the keys of an
// on-screen keyboard are not the box's buttons.
QAbstractButton* buttonOf(QWidget& box, const QString& name)
{
    const auto buttons = box.findChildren<QAbstractButton*>();
    for (QAbstractButton* b : buttons)
        if (b->isVisible() && b->objectName() == name)
            return b;
    for (QAbstractButton* b : buttons) {
        QString caption = b->text();
        caption.remove('&');
        if (b->isVisible() && !onKeys(b) && caption == name)
            return b;
    }
    return nullptr;
}

// Taps the box's button `name` (after `first`, what the officer does before it).
Act tapOn(const char* name, Act first = {})
{
    return [name, first](QWidget& box) {
        if (first)
            first(box);
        QAbstractButton* b = buttonOf(box, QString::fromLatin1(name));
        if (!b) {
            ADD_FAILURE() << "no button " << name << " on the box\n" << OnScreen().toStdString();
            return;
        }
        Tap(*b);
    };
}

// Taps the keys of a keypad that send these characters.
void typeOnPad(TTouchKeypad& pad, const QString& text)
{
    for (const QChar c : text) {
        int key = -1;
        for (int i = 0; i < pad.KeyCount() && key < 0; ++i)
            if (pad.KeyCode(i) == c.unicode())
                key = i;
        ASSERT_GE(key, 0) << "no key sends '" << QString(c).toStdString() << "'";
        Tap(*pad.Key(key));
    }
}

// The number pad or letters a form shows for its focused field, after a tap on the field.
TTouchKeyboard& keysFor(QWidget& form, QWidget& field)
{
    Tap(field);
    auto* keys = form.findChild<TFormKeys*>();
    EXPECT_TRUE(keys && WaitFor("the keys of " + field.objectName(), [&] { return keys->isVisible() && keys->Field() == &field; }));
    return *keys->Keys();
}

struct Facts final : MessageWinPort {
    int SignOnState() const override { return 0; }
    int NumRaces() const override { return 1; }
    int ThisRaceStatus() const override { return 0; }
};

class KestrelBoxesOnTheScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        setDialogService(nullptr);   // the real boxes
        behind.setWindowTitle(QStringLiteral("Behind the boxes"));
        auto* layout = new QVBoxLayout(&behind);
        button = new TButton(QStringLiteral("Behind"), &behind);
        button->setMinimumSize(200, MinTouchHeight);
        button->OnClick = [this](QObject*) { ++tapsBehind; };
        layout->addWidget(button);
        behind.resize(600, 400);
        behind.show();
        ASSERT_TRUE(WaitFor("the window behind the boxes active", [this] { return behind.isActiveWindow(); }));
    }
    void TearDown() override { CloseModalWindows(); }

    // Shows the box of `kind` once for each way to close it.
    void closeEveryWay(const BoxKind& kind)
    {
        for (const Close& close : kind.closes) {
            SCOPED_TRACE(std::string(kind.what) + ", closed by " + close.button);
            answers.Then(QString::fromLatin1(kind.shows), [&close](QWidget& box) {
                QPointer<QWidget> shown(&box);
                close.act(box);
                if (!WaitFor(QStringLiteral("the box closed by a tap on ") + close.button,
                             [&] { return !shown || !shown->isVisible(); }))
                    shown->hide();
            });
            const QString answer = kind.show();
            EXPECT_TRUE(answers.Done());
            EXPECT_EQ(answer, close.answer);
            EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << OnScreen().toStdString();
            const int before = tapsBehind;
            Tap(*button);
            EXPECT_TRUE(WaitFor("the window behind taking a tap", [&] { return tapsBehind == before + 1; }));
        }
    }

    QWidget behind;
    TButton* button = nullptr;
    int tapsBehind = 0;
    Answers answers;
    TouchOnly touchOnly;
};

} // namespace

TEST_F(KestrelBoxesOnTheScreen, EveryBoxClosesOnEachOfItsButtons)
{
    const QString code = QStringLiteral("4711");
    TpasswdFrm password;
    password.SetAccessCode(code);
    TGetValueDialog value;
    TGetTimeDlg time;
    TRaceOptions options;
    Facts facts;
    TMessageWin message(facts);

    const std::vector<BoxKind> kinds = {
        {"message box with OK", "The box says OK",
         [] { return result(MessageDlg(QStringLiteral("The box says OK"), DlgType::Information, mbOK)); },
         {{"OK", "OK", tapOn("OK")}}},
        {"question box", "Yes or no?",
         [] { return result(MessageDlg(QStringLiteral("Yes or no?"), DlgType::Confirmation, mbYes | mbNo)); },
         {{"Yes", "Yes", tapOn("Yes")}, {"No", "No", tapOn("No")}}},
        {"the plain box", "A plain box",
         [] { return yesNo(MsgBox(QStringLiteral("A plain box"))); }, {{"OK", "Yes", tapOn("OK")}}},
        {"confirmation form, Yes/No", "Confirm this?",
         [] { return yesNo(ConfirmYesNo(QStringLiteral("Confirm this?"))); },
         {{"Yes", "Yes", tapOn("BtnYes")}, {"No", "No", tapOn("BtnNo")}}},
        {"confirmation form, OK", "Read this",
         [] {
             ShowOK(QStringLiteral("Read this"));
             return QStringLiteral("shown");
         },
         {{"OK", "shown", tapOn("BtnOK")}}},
        {"officer box", "The engine reports this",
         [] {
             kestrel::TOfficerBoxes::Show(QStringLiteral("The engine reports this"));
             return QStringLiteral("shown");
         },
         {{"OK", "shown", tapOn("OK")}}},
        {"officer error box", "The engine failed at this",
         [] {
             kestrel::TOfficerBoxes::ShowError(QStringLiteral("The engine failed at this"));
             return QStringLiteral("shown");
         },
         {{"OK", "shown", tapOn("OK")}}},
        {"the log's notice", "The log tells this",
         [] {
             ShowLogNotice({QStringLiteral("The log tells this"), true, false});
             return QStringLiteral("shown");
         },
         {{"OK", "shown", tapOn("OK")}}},
        {"designer's question", "Keep this course?",
         [] { return result(AskYesNoDlg(QStringLiteral("Keep this course?"))); },
         {{"Yes", "Yes", tapOn("Yes")}, {"No", "No", tapOn("No")}}},
        {"designer's error", "The mark is off the lake",
         [] {
             ShowErrorDlg(QStringLiteral("The mark is off the lake"));
             return QStringLiteral("shown");
         },
         {{"OK", "shown", tapOn("OK")}}},
        {"designer's notice", "The course is published",
         [] {
             ShowNoticeDlg(QStringLiteral("The course is published"));
             return QStringLiteral("shown");
         },
         {{"OK", "shown", tapOn("OK")}}},
        {"input box with letters", "Set the Message Text",
         [] {
             QString text = QStringLiteral("Old");
             const bool ok = InputQuery(QStringLiteral("Banner Message"), QStringLiteral("Set the Message Text"), text);
             return yesNo(ok) + ' ' + text;
         },
         {{"OK", "Yes WIND", tapOn("OK", [](QWidget& box) {
               auto& input = static_cast<TTouchInputBox&>(box);
               Tap(*input.Keys->KeyButton(TTouchInputBox::ClearKey));
               TypeOn(*input.Keys, "wind");
           })},
          {"the keys' OK", "Yes GO", [](QWidget& box) {
               auto& input = static_cast<TTouchInputBox&>(box);
               Tap(*input.Keys->KeyButton(TTouchInputBox::ClearKey));
               TypeOn(*input.Keys, "go");
               Tap(*input.Keys->KeyButton(TTouchInputBox::OKKey));
           }},
          {"Cancel", "No Old", tapOn("Cancel")}}},
        {"masked input box", "Enter Menu Password",
         [] {
             QString entry;
             const bool ok = InputQuery(QStringLiteral("PopUp Menu"), QStringLiteral("Enter Menu Password"), entry, true);
             return yesNo(ok) + ' ' + entry;
         },
         {{"OK", "Yes SAIL", tapOn("OK", [](QWidget& box) { TypeOn(*static_cast<TTouchInputBox&>(box).Keys, "sail"); })},
          {"Cancel", "No ", tapOn("Cancel")}}},
        {"access code dialog", "Enter Password:",
         [&password] { return result(password.ShowModal()); },
         {{"OK", "OK", tapOn("BtnOK", [code](QWidget& box) {
               typeOnPad(testsupport::Child<TTouchKeypad>(box, "Keypad"), code);
           })},
          {"Cancel", "Cancel", tapOn("BtnCancel")}}},
        {"value dialog", "How many seconds?",
         [&value] {
             value.SetMin(1);
             value.SetMax(20);
             value.SetDefault(7);
             value.SetcurrentValue(5);
             value.SetPrompt(QStringLiteral("How many seconds?"));
             const int r = value.ShowModal();
             return result(r) + (r == mrOk ? ' ' + QString::number(value.Result()) : QString());
         },
         {{"OK", "OK 12", tapOn("BtnOK", [](QWidget& box) {
               auto& edit = testsupport::Child<TMaskEdit>(box, "MaskEdit1");
               TTouchKeyboard& pad = keysFor(box, edit);
               Tap(*pad.KeyButton(TFormKeys::PadHome));
               TypeOn(pad, "12");
           })},
          {"Use Default, then OK", "OK 7", tapOn("BtnOK", tapOn("BtnUseDefault"))},
          {"Cancel", "Cancel", tapOn("BtnCancel")}}},
        {"start-time dialog", "Set the (expected) Start time for the Race",
         [&time] {
             time.NewTime = QTime(10, 30);
             const int r = time.ShowModal();
             return result(r) + ' ' + time.NewTime.toString(QStringLiteral("hh:mm"));
         },
         {{"OK", "OK 13:45", tapOn("BtnOK", [](QWidget& box) {
               auto& edit = testsupport::Child<TMaskEdit>(box, "mEdStartTime");
               TTouchKeyboard& pad = keysFor(box, edit);
               Tap(*pad.KeyButton(TFormKeys::PadHome));
               TypeOn(pad, "1345");
           })}}},
        {"race options", "Race Options",
         [&options] {
             options.iNumFlights = 2;
             const int r = options.ShowModal();
             return result(r) + ' ' + QString::number(options.Tag);
         },
         {{"OK", "OK 11", tapOn("BtnOK")}, {"Manual, then OK", "OK 22", tapOn("BtnOK", tapOn("sbManual"))}}},
        {"message window", "The wind has dropped",
         [&message] {
             message.LoadMessage(QStringLiteral("Text"), QStringLiteral("The wind has dropped"));
             return result(message.ShowModal());
         },
         {{"OK", "OK", tapOn("BtnOK")}}},
    };
    for (const BoxKind& kind : kinds)
        closeEveryWay(kind);
}

// A race whose start sequence cannot be read is chosen: the reason is told in a box, and Race
// Options opens while it is still on the screen. The box closes by a tap on its own OK with Race
// Options open (which then tells why Auto is not possible and takes Manual), and nothing else is
// shown.
TEST_F(KestrelBoxesOnTheScreen, AReasonBoxClosesByItsOwnOKWithRaceOptionsOpen)
{
    const QString reason = QStringLiteral("Exception loading file  data/flight_times_963Go.csv is 55574528 bytes; "
                                          "a start-sequence file is at most 262144");
    TRaceOptions options;
    options.iNumFlights = 2;
    options.SequenceProblem = QStringLiteral("the file is too large");   // told in words of its own here
    kestrel::TOfficerBoxes::Show(reason);
    QPointer<QWidget> box;
    ASSERT_TRUE(WaitFor("the reason box on the screen", [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && TextsOf(*w).join(' ').contains("55574528 bytes"))
                box = w;
        return !box.isNull();
    }));
    bool optionsOpenWhenClosed = false;
    answers.Then(QStringLiteral("55574528 bytes"), [&](QWidget& shown) {
        EXPECT_EQ(&shown, box.data());
        EXPECT_TRUE(options.isVisible()) << "the box answered before Race Options opened";
        Tap(*buttonOf(shown, QStringLiteral("OK")));
        EXPECT_TRUE(WaitFor("the reason box closed by its OK", [&] { return !box || !box->isVisible(); }));
        optionsOpenWhenClosed = options.isVisible();
    });
    answers.Then(QStringLiteral("AUTO is not possible for this race"), tapOn("BtnOK"));
    EXPECT_EQ(result(options.ShowModal()), "OK");
    EXPECT_TRUE(answers.Done());
    EXPECT_TRUE(optionsOpenWhenClosed);
    EXPECT_EQ(options.Tag, 22);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << OnScreen().toStdString();
    const int before = tapsBehind;
    Tap(*button);
    EXPECT_TRUE(WaitFor("the window behind taking a tap", [&] { return tapsBehind == before + 1; }));
}
