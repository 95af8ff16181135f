#include "course/coursekeys.h"

#include "platform/ui/formkeys.h"
#include "platform/ui/touchkeyboard.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace {
constexpr int Margin = 4;
constexpr int DoneWidth = 96;
// The lake between the mark park and the course list, where the tray sits.
constexpr int LakeLeft = 50, LakeRight = 1034;
} // namespace

TCourseKeys::TCourseKeys(QWidget* designer, QWidget* surface)
    : QFrame(designer), designer_(designer), surface_(surface)
{
    setObjectName(QStringLiteral("CourseKeys"));
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    setStyleSheet(QStringLiteral("TCourseKeys { background: #d8d8d8; border: 1px solid #606060; }"));
    // The keys type into the designer's focused field, whose window the keys are part of.
    Keys = new platform::TFormKeys(designer);
    Keys->setParent(this);
    btnDone = new QPushButton(QStringLiteral("Done"), this);
    btnDone->setObjectName(QStringLiteral("btnKeysDone"));
    btnDone->setFocusPolicy(Qt::NoFocus);   // the field keeps the focus until Done is tapped
    btnDone->setFixedSize(DoneWidth, platform::TTouchKeyboard::MinKeyHeight);
    connect(btnDone, &QPushButton::clicked, this, [this] { Done(); });
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(Margin, Margin, Margin, Margin);
    row->setSpacing(Margin);
    row->addWidget(Keys, 1);
    row->addWidget(btnDone, 0, Qt::AlignBottom);
    Keys->show();
    hide();
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { focusMoved(now); });
}

bool TCourseKeys::TakesText(const QWidget* w)
{
    const QLineEdit* edit = platform::TTouchKeyboard::TypedEdit(const_cast<QWidget*>(w));
    return edit && !edit->isReadOnly() && edit->isEnabled();
}

void TCourseKeys::focusMoved(QWidget* now)
{
    if (now && (now == this || isAncestorOf(now)))
        return;
    if (now && designer_->isAncestorOf(now) && TakesText(now)) {
        place();
        show();
        raise();
    } else if (!now || designer_->isAncestorOf(now) || now == designer_) {
        hide();   // the focus left the fields (a box of its own leaves the keys where they are)
    }
}

void TCourseKeys::place()
{
    // One size for both kinds of keys, so the tray does not jump between fields.
    const int width = platform::TFormKeys::LettersWidth + DoneWidth + 3 * Margin;
    const int height = Keys->height() + 2 * Margin;
    const QPoint at = surface_->mapTo(designer_, QPoint((LakeLeft + LakeRight - width) / 2,
                                                        surface_->height() - height - Margin));
    setGeometry(QRect(at, QSize(width, height)));
}

void TCourseKeys::Done()
{
    if (QWidget* field = QApplication::focusWidget(); field && designer_->isAncestorOf(field))
        field->clearFocus();
    hide();
}
