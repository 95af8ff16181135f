/*
 * Lays a number pad over a results grid cell and feeds its keys into the cell's line editor. Open
 * points the pad's keyboard at an editor, watches that editor so that the pad hides when it hides,
 * and places the pad over the given sibling widget. handIn acts only on Clear, OK and Cancel: OK
 * and Cancel become Return and Escape presses on the editor, and the other keys are left to the
 * keyboard, whose target is the editor.
 */
#include "results/cellkeys.h"

#include "platform/image/colors.h"
#include "platform/ui/touchkeyboard.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

namespace results {

TCellKeys::TCellKeys(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CellKeys"));
    setAutoFillBackground(true);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    Keys = new platform::TTouchKeyboard(this);
    Keys->setObjectName(QStringLiteral("CellKeysPad"));
    const QString grey = platform::ColorToString(platform::clMedGray);
    QString error;
    // There are five rows: three of digits, then Clear, 0 and backspace, then Cancel and OK at one
    // and a half widths. The keys are numbered in this order, which ClearKey through OKKey rely on
    // (9 is Clear, 12 is Cancel, 13 is OK).
    const bool built = Keys->SetLayout(QStringLiteral(R"(
row
key 7
key 8
key 9
row
key 4
key 5
key 6
row
key 1
key 2
key 3
row
key Clear value=0 color=%1
key 0
key BkSpc value=8 special=backspace color=%1
row
key Cancel width=1.5 value=0 color=%1
key OK width=1.5 value=0 color=%2
)").arg(grey, platform::ColorToString(0x80FF80)),
                                       &error);
    // A layout that fails to parse stops debug builds with the parser's message.
    Q_ASSERT_X(built, "TCellKeys", qPrintable(error));
    Keys->OnKeyClick = [this](int key) { handIn(key); };
    lay->addWidget(Keys);
    hide();
}

void TCellKeys::Open(QLineEdit* editor, QWidget* place)
{
    // An earlier editor is unhooked first, so that its hiding or destruction no longer affects the
    // pad.
    if (editor_) {
        editor_->removeEventFilter(this);
        disconnect(editor_, nullptr, this, nullptr);
    }
    editor_ = editor;
    Keys->SetTarget(editor);
    // The grid hides an editor it closes and deletes it later.
    editor->installEventFilter(this);
    connect(editor, &QObject::destroyed, this, [this] {
        if (!editor_)
            hide();
    });
    // place must share the pad's parent, because its geometry is given in that parent's
    // coordinates.
    setGeometry(place->geometry());
    raise();
    show();
}

bool TCellKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == editor_ && event->type() == QEvent::Hide)
        hide();
    return QWidget::eventFilter(watched, event);
}

void TCellKeys::handIn(int key)
{
    if (!editor_)
        return;
    // Clear empties the editor at once and sends no key.
    if (key == ClearKey) {
        editor_->clear();
        return;
    }
    // Every key other than OK and Cancel is ignored here.
    if (key != OKKey && key != CancelKey)
        return;
    // The grid's editor takes Enter and Escape as a keyboard's: the entry is checked and taken,
    // or dropped.
    QKeyEvent press(QEvent::KeyPress, key == OKKey ? Qt::Key_Return : Qt::Key_Escape, Qt::NoModifier);
    // sendEvent delivers synchronously, so the editor's own Return or Escape handling has run
    // before handIn returns.
    QApplication::sendEvent(editor_, &press);
}

} // namespace results
