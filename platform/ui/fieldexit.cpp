#include "platform/ui/fieldexit.h"

#include <QApplication>
#include <QWidget>

namespace platform {

namespace {

// Calls `moved` for every focus move between two widgets of `field`'s shown window, saying whether
// the focus came from `field` and whether it went into it.
void OnMoveWithinWindow(QWidget& field, std::function<void(bool fromField, bool toField, QWidget& now)> moved)
{
    QWidget* const f = &field;
    QObject::connect(qApp, &QApplication::focusChanged, f, [f, moved = std::move(moved)](QWidget* old, QWidget* now) {
        auto within = [f](const QWidget* w) { return w && (w == f || f->isAncestorOf(w)); };
        if (old && now && old->window() == f->window() && now->window() == f->window() && f->window()->isVisible())
            moved(within(old), within(now), *now);
    });
}

} // namespace

void OnFieldLeft(QWidget& field, std::function<void(QWidget& next)> left)
{
    OnMoveWithinWindow(field, [left = std::move(left)](bool fromField, bool toField, QWidget& now) {
        if (fromField && !toField)
            left(now);
    });
}

void OnFieldEntered(QWidget& field, std::function<void()> entered)
{
    OnMoveWithinWindow(field, [entered = std::move(entered)](bool fromField, bool toField, QWidget&) {
        if (!fromField && toField)
            entered();
    });
}

} // namespace platform
