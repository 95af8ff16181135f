/*
 * Four forms the results window uses. Add New Boat checks a boat entered during a race and hands
 * it back through Boat(). DupSails lists boats that share the last three digits of their sail
 * numbers. Set Flight Start Times checks a manual race's flight start times and writes them into
 * the race record. CategoryData loads and shows an event's categories through TDM4. Each form
 * refreshes its fields in FormActivate, and closing with OK runs FormCloseQuery, which keeps the
 * form open while problems remain. Checks that run when the officer leaves a field are skipped
 * when the next field is OK or Cancel, because OK checks everything again and Cancel drops the
 * entry.
 */
#include "results/resultsdialogs.h"

#include "results/core/resultssession.h"

#include "kestrelcore/raceclock.h"
#include "platform/os/environment.h"
#include "platform/ui/buttons.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/fieldexit.h"
#include "platform/ui/formkeys.h"
#include "platform/ui/maskedit.h"
#include "results/core/dm4.h"
#include "results/core/resultssession.h"
#include "shared/boatclass.h"
#include "shared/ui/confirm.h"
#include "shared/log.h"
#include "shared/timeutils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QTableWidget>
#include <QVBoxLayout>

#include <functional>

using namespace results;

namespace {

// Like TouchButton, but 120 pixels wide at least, and it keeps the default focus policy. Without a
// name the object name is empty.
platform::TSmoothButton* button(const QString& caption, QWidget* parent, const char* name = "")
{
    auto* b = new platform::TSmoothButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setMinimumHeight(44);
    b->setMinimumWidth(120);
    return b;
}

template <class W>
W* tall(W* w)
{
    w->setMinimumHeight(44);
    return w;
}

// The control known by its design name.
template <class W>
W* named(W* w, const char* name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

// The list's entry for a typed text (any case); the text itself when the list has none.
QString matchItem(const QComboBox* combo, const QString& text, bool& found)
{
    // MatchFixedString is a whole-text match that ignores case. For example, a typed " smith "
    // with "Smith" in the list returns "Smith" and sets found; with no such entry it returns
    // "smith" and clears found.
    const int i = combo->findText(text.trimmed(), Qt::MatchFixedString);
    found = i >= 0;
    return found ? combo->itemText(i) : text.trimmed();
}

} // namespace

// =============================================================================================
// Add New Boat
// =============================================================================================

TAddNewBoat::TAddNewBoat(results::NewBoatPort& race, QWidget* parent) : platform::TForm(parent), race_(race)
{
    // buildButtons must run before connectFieldChecks, because the handlers set up there compare
    // against btnOK and btnCancel and set their OnClick.
    SetCaption(QStringLiteral("Add New Boat to This Race"));
    auto* v = new QVBoxLayout(this);
    buildFields(*v);
    buildButtons(*v);
    connectFieldChecks();
    resize(780, 640);
}

void TAddNewBoat::buildFields(QVBoxLayout& v)
{
    auto* head = new QHBoxLayout;
    lblEventName = named(new QLabel(this), "lblEventName");
    lblRaceNum = named(new QLabel(this), "lblRaceNum");
    head->addWidget(lblEventName);
    head->addWidget(lblRaceNum);
    v.addLayout(head);
    // Editable with NoInsert: a typed class is never added to the list, so listedClass can still
    // tell a listed class from one that is not.
    boatClass = tall(named(new QComboBox(this), "boatClass"));
    boatClass->setEditable(true);
    boatClass->setInsertPolicy(QComboBox::NoInsert);
    edrcsSailNumber = tall(named(new QLineEdit(this), "edrcsSailNumber"));
    cbHelmNames = tall(named(new QComboBox(this), "cbHelmNames"));
    cbHelmNames->setEditable(true);
    cbHelmNames->setInsertPolicy(QComboBox::NoInsert);
    cbClub = tall(named(new QComboBox(this), "cbClub"));
    cbClub->setEditable(true);
    cbClub->setInsertPolicy(QComboBox::NoInsert);
    edrcsCrewName = tall(named(new QLineEdit(this), "edrcsCrewName"));
    cbSingleHanded = tall(named(new QCheckBox(QStringLiteral("SingleHanded?"), this), "cbSingleHanded"));
    edPrefSeriesName = tall(named(new QLineEdit(this), "edPrefSeriesName"));
    edPrefSeriesName->setReadOnly(true);
    cbSeries = tall(named(new QComboBox(this), "cbSeries"));
    // A hidden list kept in step with cbSeries: the entry at the same index holds that series'
    // flight. The read-only edrcsStartPosition shows the flight to the officer.
    cbStartPos = named(new QComboBox(this), "cbStartPos");
    cbStartPos->setVisible(false);
    edrcsStartPosition = tall(named(new QLineEdit(this), "edrcsStartPosition"));
    edrcsStartPosition->setReadOnly(true);
    // two fields a row, so that the keys fit below them on the screen
    auto* f = new QGridLayout;
    // Form column 0 or 1 maps to grid columns 0/1 or 2/3, caption then field. An empty caption
    // leaves the caption cell empty; cbSingleHanded carries its own text.
    auto place = [&](int row, int col, const char* caption, QWidget* field) {
        if (*caption)
            f->addWidget(new QLabel(QLatin1String(caption), this), row, col * 2);
        f->addWidget(field, row, col * 2 + 1);
    };
    place(0, 0, "Class", boatClass);
    place(0, 1, "Sail No.", edrcsSailNumber);
    place(1, 0, "Helm", cbHelmNames);
    place(1, 1, "Club", cbClub);
    place(2, 0, "Crew Name (optional)", edrcsCrewName);
    place(2, 1, "", cbSingleHanded);
    place(3, 0, "(Preferred Series is):", edPrefSeriesName);
    place(3, 1, "Boat is assigned to Series:", cbSeries);
    place(4, 0, "Flight:", edrcsStartPosition);
    // Only the field columns stretch, so the captions keep their natural width.
    f->setColumnStretch(1, 1);
    f->setColumnStretch(3, 1);
    v.addLayout(f);
    // Each field is chained to the next one in this list. The read-only fields are left out, so
    // Tab skips them. The loop stops one short of the end, so it+1 is always in range.
    const std::initializer_list<QWidget*> order = {boatClass, edrcsSailNumber, cbHelmNames, cbClub, edrcsCrewName, cbSingleHanded, cbSeries};
    for (auto it = order.begin(); it + 1 != order.end(); ++it)
        setTabOrder(*it, *(it + 1));
}

// The note, the keys and Add New Boat | Cancel.
void TAddNewBoat::buildButtons(QVBoxLayout& v)
{
    auto* note = new QLabel(QStringLiteral("N.B. You can change the series ONLY IF the class is eligible for more than ONE series"), this);
    note->setWordWrap(true);
    v.addWidget(note);
    Keys = named(new platform::TFormKeys(this), "Keys");
    v.addWidget(Keys);
    auto* buttons = new QHBoxLayout;
    btnOK = button(QStringLiteral("Add New Boat"), this, "btnOK");
    btnCancel = button(QStringLiteral("Cancel"), this, "btnCancel");
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    v.addLayout(buttons);
}

void TAddNewBoat::connectFieldChecks()
{
    // OK only sets the modal result; the checks of the entries run in FormCloseQuery.
    btnOK->OnClick = [this](QObject*) {
        SetModalResult(platform::mrOk);
    };
    btnCancel->OnClick = [this](QObject*) { SetModalResult(platform::mrCancel); };
    // activated fires when a class is picked from the list; a typed class is taken by the
    // field-left handler below.
    connect(boatClass, &QComboBox::activated, this, [this] { ClassEntered(); });
    // The class is taken when the officer moves on to another field of the form; the form's buttons
    // leave it alone (Cancel drops it, Add New Boat checks it).
    platform::OnFieldLeft(*boatClass, [this](QWidget& next) {
        if (&next != btnOK && &next != btnCancel) {
            // The flag is set only while ClassEntered runs, and the rollback restores it
            // afterwards. ClassEntered may move the focus away from the sail number, and the
            // sail-number handler reads this flag so that the move raises no "Sail No. must not be
            // blank!".
            const QScopedValueRollback checking(classChecking_, true);
            ClassEntered();
        }
    });
    // The sail number belongs to a class: without one the cursor goes back to the class. An empty
    // sail number is said when the officer leaves it for another field (Add New Boat checks it
    // anyway); the class check sending the cursor back to the class is no leaving.
    platform::OnFieldEntered(*edrcsSailNumber, [this] {
        if (boatClass->currentText().trimmed().isEmpty())
            boatClass->setFocus();
    });
    platform::OnFieldLeft(*edrcsSailNumber, [this](QWidget& next) {
        // Nothing is said while there is still no class, since the sail number means nothing
        // without one.
        if (!classChecking_ && &next != btnOK && &next != btnCancel && !boatClass->currentText().trimmed().isEmpty()
            && edrcsSailNumber->text().trimmed().isEmpty())
            platform::ShowMessage(QStringLiteral("Sail No. must not be blank!"));
    });
    connect(cbSeries, &QComboBox::activated, this, &TAddNewBoat::SeriesChosen);
    // When the officer finishes typing, the helm becomes the list's spelling if the list has the
    // name, and ProperName's form of the text otherwise. The club below is treated the same way.
    connect(cbHelmNames->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        bool found = false;
        const QString t = matchItem(cbHelmNames, cbHelmNames->currentText(), found);
        cbHelmNames->setEditText(found ? t : ProperName(t));
    });
    connect(cbClub->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        bool found = false;
        const QString t = matchItem(cbClub, cbClub->currentText(), found);
        cbClub->setEditText(found ? t : ProperName(t));
    });
}

// Read from the fields at the time of the call, so the result is right only once CheckEntries has
// passed. A flight that is empty or not a number gives startPosition 0. The series is taken
// untrimmed.
results::TNewBoat TAddNewBoat::Boat() const
{
    results::TNewBoat boat;
    boat.series = cbSeries->currentText();
    boat.startPosition = edrcsStartPosition->text().toInt();
    boat.boatClass = boatClass->currentText().trimmed();
    boat.sailNumber = edrcsSailNumber->text().trimmed();
    boat.helm = cbHelmNames->currentText().trimmed();
    boat.singleHanded = cbSingleHanded->isChecked();
    boat.crew = edrcsCrewName->text().trimmed();
    boat.club = cbClub->currentText().trimmed();
    return boat;
}

void TAddNewBoat::FormActivate()
{
    platform::OutputDebugString(QStringLiteral("AddNewBoat Form Activate"));
    // The override applies to one boat only: each new activation asks again.
    override_ = false;
    boatClass->clear();
    // The class list is refilled from RaceClasses and sorted on every activation.
    boatClass->addItems(RaceClasses);
    boatClass->model()->sort(0);
    boatClass->setEditText(QString());
    boatClass->setEnabled(true);
    edrcsSailNumber->setEnabled(true);
    // The helm and club lists are filled only when the event differs from the one shown last time.
    // Even then, the helm list is filled only if it holds at most one entry, and the club list
    // only if it is empty.
    if (shownEvent_ != EventName) {
        shownEvent_ = EventName;
        lblEventName->setText(EventName);
        lblRaceNum->setText(QStringLiteral("Race ") + QString::number(RaceNumber));
        if (cbHelmNames->count() <= 1)
            cbHelmNames->addItems(race_.HelmNames());
        if (cbClub->count() == 0)
            cbClub->addItem(QStringLiteral("Tarnwick S.C"));
    }
    cbHelmNames->setEditText(QString());
    edrcsSailNumber->clear();
    cbSingleHanded->setChecked(false);
    edrcsCrewName->clear();
    cbSeries->clear();
    cbStartPos->clear();
    edPrefSeriesName->clear();
    edrcsStartPosition->clear();
    boatClass->setFocus();
}

// The paths through ClassEntered are these. A listed class that may race shows its series, and the
// cursor moves on to the sail number. An empty class is refused, and the cursor goes back. Once an
// override has been given, any class goes straight on to the sail number. Otherwise the officer is
// asked whether to override: yes shows the steps to follow, sets the override, returns the cursor
// to the class and logs it; no leaves the typed text in place.
void TAddNewBoat::ClassEntered()
{
    const QString listed = listedClass();
    // An empty result from listedClass is taken to mean that the typed class is not in the list.
    const bool found = !listed.isEmpty();
    const QString cls = found ? listed : boatClass->currentText().trimmed();
    boatClass->setEditText(cls);
    if (found && race_.ClassCanRace(cls)) {
        showEligibleSeries(cls);
        edrcsSailNumber->setEnabled(true);
        edrcsSailNumber->setFocus();
        return;
    }
    if (cls.isEmpty()) {
        platform::ShowMessage(QStringLiteral("Class must not be empty!"));
        boatClass->setFocus();
        return;
    }
    if (override_) {
        edrcsSailNumber->setFocus();
        return;
    }
    if (ConfirmYesNo(QStringLiteral("This class is not eligible to race.\n\rDo you want to OVERRIDE the settings and let this "
                                    "boat race?"))) {
        platform::ShowMessage(QStringLiteral(
            "1. Select a boat class from the list that will be in the SAME SERIES as the class you wish to add.\n\r2. Fill "
            "in all other details.\n\r3. Finally, change the boat class to the actual one you want to add.\n\r4. (Check "
            "the Series is correct), click OK"));
        override_ = true;
        boatClass->setFocus();
        LogMsg(QStringLiteral("*** ADD NEW BOAT - PRO is OVERRIDING the eligible classes *** (boatclass = ") + cls, 0);
    }
}

// Copies the combo's entries and passes them, with the typed text, to ListedBoatClass.
QString TAddNewBoat::listedClass() const
{
    QStringList listed;
    listed.reserve(boatClass->count());
    for (int i = 0; i < boatClass->count(); ++i)
        listed << boatClass->itemText(i);
    return ListedBoatClass(boatClass->currentText(), listed);
}

void TAddNewBoat::showEligibleSeries(const QString& cls)
{
    if (cls.isEmpty())
        return;
    std::vector<QStringList> rows;
    // A failed lookup and an empty answer are both reported, and both leave the series lists as
    // they were.
    if (!race_.EligibleInfo(cls, rows) || rows.empty()) {
        platform::ShowMessage(QStringLiteral("PROBLEM - no Eligible series for class ") + cls);
        return;
    }
    cbSeries->clear();
    cbStartPos->clear();
    // cesEvent, cesSeries, cesStartPosition, cesClass, cesPreference
    for (const QStringList& r : rows) {
        if (r.size() >= 4 && r[3].compare(cls, Qt::CaseInsensitive) == 0) {
            cbSeries->addItem(r[1]);
            cbStartPos->addItem(r[2].trimmed());
        }
    }
    // The preferred series is the first row's series, whichever class that row is for. value()
    // gives an empty string for a row shorter than two entries.
    edPrefSeriesName->setText(rows.front().value(1));
    // Selects the first series. If no row matched the class, the lists are empty and SeriesChosen
    // does nothing, so the flight field is left unchanged.
    SeriesChosen(0);
}

void TAddNewBoat::SeriesChosen(int index)
{
    // Rejects an index out of range, such as -1 from an empty list.
    if (index < 0 || index >= cbSeries->count())
        return;
    cbSeries->setCurrentIndex(index);
    cbStartPos->setCurrentIndex(index);
    edrcsStartPosition->setText(cbStartPos->currentText());
}

// First brings the fields into their final form: the class in the list's spelling, the helm and
// club matched or put through ProperName, the crew through ProperName, and the flight taken from
// cbStartPos. It then adds one line for each problem and returns "" when there are none.
QString TAddNewBoat::CheckEntries()
{
    const QString listed = listedClass();
    boatClass->setEditText(listed.isEmpty() ? boatClass->currentText().trimmed() : listed);
    bool found = false;
    QString helm = matchItem(cbHelmNames, cbHelmNames->currentText(), found);
    cbHelmNames->setEditText(found ? helm : ProperName(helm));
    const QString club = matchItem(cbClub, cbClub->currentText(), found);
    cbClub->setEditText(found ? club : ProperName(club));
    edrcsCrewName->setText(ProperName(edrcsCrewName->text()));
    edrcsStartPosition->setText(cbStartPos->currentText().trimmed());
    QString problems;
    const QString flight = edrcsStartPosition->text();
    const QString cls = boatClass->currentText().trimmed();
    if (cls.isEmpty())
        problems += QStringLiteral("Boat Class must not be empty!\n\r");
    else if (listed.isEmpty() && !race_.ClassHasYardstick(cls))
        // a class taken by the override that the club does not know: its boat could not be scored
        problems += QStringLiteral("Boat class ") + cls + QStringLiteral(" has no yardstick - the boat could not be scored!\n\r");
    // The flight's first character must be a digit from 1 to 6. For example, "3" passes, while
    // "0", "7" and an empty flight fail.
    if (flight.isEmpty() || flight[0] < QLatin1Char('1') || flight[0] > QLatin1Char('6'))
        problems += QStringLiteral("PROBLEM: starting flight is not valid\n\r");
    if (cbHelmNames->currentText().trimmed().isEmpty())
        problems += QStringLiteral("Helm Name must not be empty!\n\r");
    if (edrcsSailNumber->text().trimmed().isEmpty())
        problems += QStringLiteral("Sail number should not be empty!\n\r");
    if (cbClub->currentText().trimmed().isEmpty())
        problems += QStringLiteral("Club name should not be empty!\n\r");
    return problems;
}

bool TAddNewBoat::FormCloseQuery()
{
    // Cancel, or any result other than OK, always closes without a check.
    if (ModalResult() != platform::mrOk)
        return true;
    const QString problems = CheckEntries();
    // All problems are shown in one message, and returning false keeps the form open with the
    // entries kept.
    if (!problems.isEmpty()) {
        platform::ShowMessage(problems);
        return false;
    }
    LogMsg(QStringLiteral(" *** ADD NEW BOAT form closing "), 0);
    return true;
}

// =============================================================================================
// Duplicate sails
// =============================================================================================

TDupSails::TDupSails(QWidget* parent) : platform::TForm(parent)
{
    SetCaption(QStringLiteral("DupSails"));
    auto* v = new QVBoxLayout(this);
    v->addWidget(new QLabel(QStringLiteral("Boats with  SAME last 3 digits:"), this));
    AdvSGridDups = named(new QTableWidget(0, 4, this), "AdvSGridDups");
    AdvSGridDups->setHorizontalHeaderLabels({QStringLiteral("Class"), QStringLiteral("Sail No."), QStringLiteral("Helm"),
                                             QStringLiteral("Match")});
    AdvSGridDups->verticalHeader()->setDefaultSectionSize(36);
    AdvSGridDups->verticalHeader()->setVisible(false);
    AdvSGridDups->setEditTriggers(QAbstractItemView::NoEditTriggers);
    AdvSGridDups->horizontalHeader()->setStretchLastSection(true);
    v->addWidget(AdvSGridDups);
    // CLOSE ends the form with modal result 11.
    auto* close = button(QStringLiteral("CLOSE"), this);
    close->OnClick = [this](QObject*) { SetModalResult(11); };
    v->addWidget(close, 0, Qt::AlignRight);
    resize(520, 480);
}

void TDupSails::FormActivate()
{
    // The list is rebuilt from GridRows on every activation. Setting the row count to 0 first
    // drops the items of the last activation.
    const std::vector<TDupSail> dups = DuplicateSails(GridRows);
    AdvSGridDups->setRowCount(0);
    AdvSGridDups->setRowCount(int(dups.size()));
    for (int r = 0; r < int(dups.size()); ++r) {
        const TDupSail& d = dups[std::size_t(r)];
        const QStringList cells = {d.cls, ShownName(d.sail), ShownName(d.helm), ShownName(d.match)};
        // Groups alternate between two light backgrounds (dark text on both).
        const QColor bg = d.group == 0 ? QColor(0xFF, 0xFF, 0xE1) : QColor(0xA6, 0xCA, 0xF0);
        for (int c = 0; c < 4; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            // A single row is left uncoloured.
            if (dups.size() >= 2)
                item->setBackground(bg);
            AdvSGridDups->setItem(r, c, item);
        }
    }
}

// =============================================================================================
// Flight start times of a manual race
// =============================================================================================

TSetFlightStartTimesFrm::TSetFlightStartTimesFrm(TRaceRecord& race, const TRaceClock& clock, QWidget* parent)
    : platform::TForm(parent), race_(race), clock_(clock)
{
    SetCaption(QStringLiteral("Set Flight Start Times"));
    // CustomizeWindowHint together with only WindowTitleHint shows a title bar with no close
    // button, so the form is closed through OK or Cancel.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* v = new QVBoxLayout(this);
    v->addWidget(new QLabel(QStringLiteral("Enter the ACTUAL Start Time for EACH flight, then click OK"), this));
    auto* grid = new QFormLayout;
    // The edits and labels are indexed by flight number, from 1 to 5.
    for (int f = 1; f <= 5; ++f) {
        auto* row = new QHBoxLayout;
        mEditF[f] = tall(new platform::TMaskEdit(this));
        mEditF[f]->setObjectName(QStringLiteral("mEditF%1").arg(f));
        mEditF[f]->SetEditMask(QStringLiteral("!90:00:00;1;_"));
        // Wide enough for "00:00:00", plus 24 pixels of room.
        mEditF[f]->setFixedWidth(mEditF[f]->fontMetrics().horizontalAdvance(QStringLiteral("00:00:00")) + 24);
        LblF[f] = new QLabel(this);
        LblF[f]->setObjectName(QStringLiteral("LblF%1").arg(f));
        row->addWidget(mEditF[f]);
        row->addWidget(LblF[f], 1);
        auto* caption = new QLabel(QStringLiteral("Flight %1").arg(f), this);
        // Named so that FormActivate can find the caption and hide it along with its flight.
        caption->setObjectName(QStringLiteral("lblFlightF%1").arg(f));
        grid->addRow(caption, row);
    }
    // the number pad beside the times, typing into the one with the cursor
    auto* fields = new QHBoxLayout;
    fields->addLayout(grid, 1);
    Keys = named(new platform::TFormKeys(this), "Keys");
    // The pad's fixed minimum width from the start keeps the time fields from changing width once
    // it is laid out.
    Keys->setMinimumWidth(platform::TFormKeys::PadWidth);   // its width from the start, so the times keep theirs
    fields->addWidget(Keys, 0, Qt::AlignTop);
    v->addLayout(fields);
    v->addWidget(new QLabel(QStringLiteral("(If you don't know the times, click CANCEL)"), this));
    auto* buttons = new QHBoxLayout;
    auto* ok = button(QStringLiteral("OK"), this, "btnOK");
    auto* cancel = button(QStringLiteral("Cancel"), this, "btnCancel");
    auto* help = button(QStringLiteral("Help"), this, "btnHelp");
    ok->OnClick = [this](QObject*) { SetModalResult(platform::mrOk); };
    cancel->OnClick = [this](QObject*) { SetModalResult(platform::mrCancel); };
    help->OnClick = [this](QObject*) {
        LogMsg(QStringLiteral(">>> User clicked the Results:SetFlightDetails Help button"), 2);
        Q_EMIT helpRequested(28);
    };
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    v->addLayout(buttons);
    // Each time is checked when the officer moves on to another field; OK checks them all again and
    // Cancel drops them, so moving to either says nothing here.
    for (int f = 1; f <= 5; ++f) {
        // Each handler captures its flight number and the two buttons, and only checks the time
        // when the next field is neither of them.
        platform::OnFieldLeft(*mEditF[f], [this, f, ok, cancel](QWidget& next) {
            if (&next != ok && &next != cancel)
                FlightTimeLeft(*mEditF[f]);
        });
    }
}

// Putting the cursor back on an edit itself leaves the field being left, which would call this
// again. sendingBack_ turns that second call into a no-op, and the rollback clears the flag on
// every return.
void TSetFlightStartTimesFrm::FlightTimeLeft(platform::TMaskEdit& edit)
{
    // The cursor sent back to a time leaves the one it was on: that is no move of the officer's.
    if (sendingBack_)
        return;
    const QScopedValueRollback sending(sendingBack_, true);
    // An unfinished entry has had its say from the edit's own mask check: only the cursor goes back.
    if (edit.isModified()) {
        try {
            // ValidateEdit throws for an entry the mask does not accept. The edit has already said
            // so, so here only the focus goes back.
            edit.ValidateEdit();
        } catch (const std::exception&) {
            edit.setFocus();
            return;
        }
    }
    QTime t;
    // The entry is checked against the race clock's current time of day. Any error is shown, and
    // the cursor stays on the time.
    const QString error = CheckStartTimeEntry(edit.Text(), clock_.TimeOfDay(), t);
    if (error.isEmpty())
        return;
    platform::ShowMessage(error);
    edit.setFocus();
}

void TSetFlightStartTimesFrm::FormActivate()
{
    // Only flights with a series name are shown. A time is filled in only when the race has actual
    // starts and that flight's time is valid; otherwise the field shows "00:00:00".
    const bool known = race_.HasActualStarts();
    for (int f = 1; f <= 5; ++f) {
        const QString series = race_.aFlights[std::size_t(f)].trimmed();
        const bool shown = !series.isEmpty();
        mEditF[f]->setVisible(shown);
        LblF[f]->setVisible(shown);
        if (auto* caption = findChild<QLabel*>(QStringLiteral("lblFlightF%1").arg(f)))
            caption->setVisible(shown);
        LblF[f]->setText(series);
        const QTime t = race_.aFlight_StartToD[std::size_t(f)];
        mEditF[f]->SetText(known && t.isValid() ? t.toString(QStringLiteral("hh:mm:ss")) : QStringLiteral("00:00:00"));
    }
    // wide enough for the series names just shown
    layout()->activate();
    // expandedTo lets the form grow to fit longer series names, but never shrinks it below its
    // current size.
    resize(size().expandedTo(sizeHint()));
    // the cursor (and the number pad) on the first flight's time
    for (int f = 1; f <= 5; ++f) {
        // isVisibleTo asks about the form, not the screen, so it works even before the form is
        // shown.
        if (mEditF[f]->isVisibleTo(this)) {
            mEditF[f]->setFocus();
            mEditF[f]->home(false);
            break;
        }
    }
}

// All five times are checked before anything is written. The first visible flight with an error
// stops the check with a message and the cursor on that time, and the race record is left
// untouched. A hidden flight with an error is stored as 00:00. Only after every check passes are
// the times written, the actual starts flagged and fFirstFlightTime worked out from them.
bool TSetFlightStartTimesFrm::ValidateFlightTimes()
{
    std::array<QTime, 6> times{};
    for (int f = 1; f <= 5; ++f) {
        QTime t(0, 0);
        const QString error = CheckStartTimeEntry(mEditF[f]->Text(), clock_.TimeOfDay(), t);
        if (!error.isEmpty() && mEditF[f]->isVisibleTo(this)) {
            platform::ShowMessage(QStringLiteral("Flight ") + QString::number(f) + QStringLiteral(" time Invalid") +
                                  QStringLiteral("\n\r") + error);
            mEditF[f]->setFocus();
            return false;
        }
        if (!error.isEmpty())
            t = QTime(0, 0);
        times[std::size_t(f)] = t;
    }
    for (int f = 1; f <= 5; ++f)
        race_.aFlight_StartToD[std::size_t(f)] = times[std::size_t(f)];
    race_.SetActualStarts(true);
    fFirstFlightTime = FirstFlightTime(race_.aFlight_StartToD);
    return true;
}

bool TSetFlightStartTimesFrm::FormCloseQuery()
{
    if (ModalResult() != platform::mrOk)
        return true;
    // With OK, the form closes only once ValidateFlightTimes has written the times.
    return ValidateFlightTimes();
}

// =============================================================================================
// Category admin window
// =============================================================================================

TCategoryData::~TCategoryData() = default;

TCategoryData::TCategoryData(TDM4& dm4, TRaceRecord& race, QWidget* parent)
    : platform::TForm(parent), dm4_(dm4), race_(race)
{
    SetCaption(QStringLiteral("CategoryData"));
    auto* v = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    LblEventName = named(new QLabel(this), "LblEventName");
    LblEventHasCats = named(new QLabel(QStringLiteral("This Event DOES have Categories!"), this), "LblEventHasCats");
    LblEventHasCats->setVisible(false);
    top->addWidget(LblEventName);
    top->addWidget(LblEventHasCats);
    v->addLayout(top);
    GridCats = named(new QTableWidget(0, 4, this), "GridCats");
    // The headers are the data set's field names, shown as they are.
    GridCats->setHorizontalHeaderLabels({"ecnName", "ecnID", "eciValue", "eciID"});
    GridSailorCats = named(new QTableWidget(0, 5, this), "GridSailorCats");
    GridSailorCats->setHorizontalHeaderLabels({"rcsHelmName", "rcsClass", "entID", "ecnName", "eciValue"});
    v->addWidget(GridCats);
    v->addWidget(GridSailorCats);
    auto* row = new QHBoxLayout;
    edHelmName = tall(named(new QLineEdit(this), "edHelmName"));
    LblResult = named(new QLabel(QStringLiteral("Result"), this), "LblResult");
    row->addWidget(edHelmName);
    row->addWidget(LblResult);
    v->addLayout(row);
    v->addWidget(new platform::TFormKeys(this));
    auto* buttons = new QHBoxLayout;
    // Each button runs its step through a copy of f that its OnClick holds.
    auto add = [&](const QString& caption, std::function<void()> f) {
        auto* b = button(caption, this);
        b->OnClick = [f](QObject*) { f(); };
        buttons->addWidget(b);
    };
    add(QStringLiteral("Connect"), [this] { ConnectClick(); });
    add(QStringLiteral("Connect Entries"), [this] { ConnectEntriesClick(); });
    add(QStringLiteral("Add New Sailors"), [this] { AddNewSailorsClick(); });
    add(QStringLiteral("Search"), [this] { SearchClick(); });
    add(QStringLiteral("Update Sailor Cats"), [] {});
    v->addLayout(buttons);
    resize(760, 720);
}

void TCategoryData::fillGrids()
{
    // Both grids are resized and refilled from TDM4 on every call, so they show what the last load
    // left there.
    GridCats->setRowCount(int(dm4_.ClientDS_Cats.size()));
    for (int r = 0; r < GridCats->rowCount(); ++r) {
        const TCatValue& c = dm4_.ClientDS_Cats[std::size_t(r)];
        const QStringList cells = {c.ecnName, QString::number(c.ecnID), c.eciValue, QString::number(c.eciID)};
        for (int k = 0; k < cells.size(); ++k)
            GridCats->setItem(r, k, new QTableWidgetItem(cells[k]));
    }
    // The sailor grid's row count comes from NumSailorCats, and each row is read from
    // ClientDS_SailorCats by index.
    GridSailorCats->setRowCount(dm4_.NumSailorCats());
    for (int r = 0; r < GridSailorCats->rowCount(); ++r) {
        const TSailorCat& s = dm4_.ClientDS_SailorCats[std::size_t(r)];
        // An entry ID of 0 or less is shown as an empty cell.
        const QStringList cells = {s.rcsHelmName, s.rcsClass, s.entID > 0 ? QString::number(s.entID) : QString(), s.ecnName,
                                   s.eciValue};
        for (int k = 0; k < cells.size(); ++k)
            GridSailorCats->setItem(r, k, new QTableWidgetItem(cells[k]));
    }
}

void TCategoryData::ConnectClick()
{
    // Loads the categories of the race's event, then shows the event's name and whether it has
    // categories.
    dm4_.LoadEventCats(race_.sEventName);
    LblEventName->setText(race_.sEventName);
    LblEventHasCats->setVisible(dm4_.EventHasCats());
    fillGrids();
}

void TCategoryData::ConnectEntriesClick()
{
    // Sailor categories are loaded for the race's event, date and race number.
    dm4_.LoadSailorCats(race_.sEventName, race_.dDateTime.date(), race_.iRaceNumber);
    fillGrids();
}

void TCategoryData::AddNewSailorsClick()
{
    // New sailors are added only when some sailor IDs are empty; the grids are refreshed either
    // way.
    if (dm4_.HasEmptySailorIDs())
        dm4_.AddNewSailorsToEntryTable();
    fillGrids();
}

void TCategoryData::SearchClick()
{
    // Without rows_ there is nothing to search, and the result is "-1, NOT found".
    const int rows = rows_ ? rows_->RowCount() : 0;
    const QString seek = edHelmName->text().trimmed();
    for (int r = 0; r < rows; ++r) {
        // A case-insensitive substring search of column cCat1; an empty search text matches
        // nothing. The first match is reported with its row counted from 1, so row index 2 shows
        // "Row:3". The column in the message is always 4.
        if (!seek.isEmpty() && rows_->Cell(results::cCat1, r).contains(seek, Qt::CaseInsensitive)) {
            LblResult->setText(QStringLiteral("FOUND in Row:") + QString::number(r + 1) + QStringLiteral(" Col:4"));
            return;
        }
    }
    LblResult->setText(QStringLiteral("-1, NOT found"));
}
