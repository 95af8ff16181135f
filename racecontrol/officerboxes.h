#pragma once
// The message boxes in which the race officer reads what Kestrel's core reports. While the race
// engine is busy (a race second, an action that changes the race) a box would let further seconds
// run under it: every box asked for meanwhile, by the core or by a window, is held and shown after
// the engine is done, in the order asked; a question asked meanwhile counts as answered by its
// first button (OK, Yes).
#include "platform/ui/dialogs.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class TRaceEngine;

namespace kestrel {

class TOfficerBoxes final : public QObject {
public:
    explicit TOfficerBoxes(TRaceEngine& engine, QObject* parent = nullptr);
    ~TOfficerBoxes() override;
    TOfficerBoxes(const TOfficerBoxes&) = delete;
    TOfficerBoxes& operator=(const TOfficerBoxes&) = delete;

    // A box with the text and OK, now or after the engine is done; nothing waits for its OK.
    static void Show(const QString& text);
    // The same as an error box.
    static void ShowError(const QString& text);

private:
    void hold();
    void release();

    QStringList held_;
    platform::DialogService* previous_ = nullptr;
    std::unique_ptr<platform::DialogService> holding_;
};

} // namespace kestrel
