/*
 * Holds back the race officer's boxes while the race engine is busy. The engine's busyBegan puts
 * in a service that collects box texts, and busyEnded puts the earlier service back and shows what
 * was collected, oldest first. Refusals and problems from the engine go to Show, so they are held
 * too when they arrive during a busy spell.
 */
#include "racecontrol/officerboxes.h"

#include "kestrelcore/raceengine.h"

namespace kestrel {

namespace {

// Collects the boxes; forms and input boxes still go to the service that was installed.
class HoldingDialogs final : public platform::DialogService {
public:
    HoldingDialogs(platform::DialogService& previous, QStringList& boxes) : previous_(previous), boxes_(boxes) {}
    // The caller gets an answer at once: OK if offered, else Yes if offered, else OK, as though
    // the first button were pressed.
    int messageDlg(const QString& text, platform::DlgType, int buttons, const QString&) override
    {
        boxes_ << text;
        if (buttons & platform::mbOK)
            return platform::mrOk;
        if (buttons & platform::mbYes)
            return platform::mrYes;
        return platform::mrOk;
    }
    int showModal(QWidget& form) override { return previous_.showModal(form); }
    bool inputQuery(const QString& caption, const QString& prompt, QString& value, bool masked) override
    {
        return previous_.inputQuery(caption, prompt, value, masked);
    }

private:
    platform::DialogService& previous_;
    QStringList& boxes_;
};

} // namespace

TOfficerBoxes::TOfficerBoxes(TRaceEngine& engine, QObject* parent) : QObject(parent)
{
    connect(&engine, &TRaceEngine::busyBegan, this, &TOfficerBoxes::hold);
    connect(&engine, &TRaceEngine::busyEnded, this, &TOfficerBoxes::release);
    connect(&engine, &TRaceEngine::actionRefused, this, &TOfficerBoxes::Show);
    connect(&engine, &TRaceEngine::problemFound, this, &TOfficerBoxes::Show);
}

TOfficerBoxes::~TOfficerBoxes()
{
    if (holding_)
        platform::setDialogService(previous_);
}

void TOfficerBoxes::Show(const QString& text) { platform::ShowNotice(text); }

void TOfficerBoxes::ShowError(const QString& text) { platform::ShowNotice(text, platform::DlgType::Error); }

void TOfficerBoxes::hold()
{
    // A second busyBegan before busyEnded keeps the first holder, so previous_ still names the
    // service from before the busy spell.
    if (holding_)
        return;
    previous_ = &platform::dialogs();
    holding_ = std::make_unique<HoldingDialogs>(*previous_, held_);
    platform::setDialogService(holding_.get());
}

void TOfficerBoxes::release()
{
    if (!holding_)
        return;
    // The earlier service goes back before the held texts are shown, so they appear as boxes
    // instead of being collected again.
    platform::setDialogService(previous_);
    holding_.reset();
    while (!held_.isEmpty())
        Show(held_.takeFirst());
}

} // namespace kestrel
