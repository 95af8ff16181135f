#include "platform/ui/fieldexit.h"

#include <QApplication>
#include <QWidget>

namespace platform {

void OnFieldLeft(QWidget& field, std::function<void(QWidget& next)> left)
{
    QWidget* const f = &field;
    QObject::connect(qApp, &QApplication::focusChanged, f, [f, left = std::move(left)](QWidget* old, QWidget* now) {
        auto within = [f](const QWidget* w) { return w && (w == f || f->isAncestorOf(w)); };
        if (within(old) && now && !within(now) && now->window() == f->window() && f->window()->isVisible())
            left(*now);
    });
}

} // namespace platform
