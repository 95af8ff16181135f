/*
 * Hands a test pointers to the course designer window's controls and to the controls of its gate
 * dialog, wind-direction dialog and on-screen key panel, each looked up once through
 * testsupport::Child when its struct is built. DesignerWidgets binds the designer in d_ first. Its
 * field initializers then find the menu actions and the fixed controls in declaration order. Its
 * constructor body finishes with the per-mark shapes, the numbered course-list combos and labels,
 * and the step buttons. None of the pointers are owned or freed here.
 */
#pragma once
// The course designer's controls as a test reaches them: each found by the object name the window
// gives it (a missing name fails the test there). Take one after the designer is made; the
// controls live as long as the window.
#include "course/coursecompassfrm.h"
#include "course/coursecreateform.h"
#include "course/coursegatemarkfrm.h"
#include "course/coursekeys.h"
#include "course/coursepaintbox.h"
#include "platform/ui/formkeys.h"
#include "tests/support/widgetlookup.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <array>
#include <vector>

namespace coursetest {

// The gate dialog's controls.
struct GateMarkWidgets {
    // All ten lookups run in this initializer list, in field order, and search only under the
    // dialog f passed in.
    explicit GateMarkWidgets(TGateMarkForm& f)
        : LblGateMarkTitle(&testsupport::Child<QLabel>(f, "LblGateMarkTitle")),
          cboxWantCentreMark(&testsupport::Child<QCheckBox>(f, "cboxWantCentreMark")),
          cboxWantFinishAfter(&testsupport::Child<QCheckBox>(f, "cboxWantFinishAfter")),
          comboMarkFrom(&testsupport::Child<QComboBox>(f, "comboMarkFrom")),
          comboMarkSplit(&testsupport::Child<QComboBox>(f, "comboMarkSplit")),
          comboMarkTo(&testsupport::Child<QComboBox>(f, "comboMarkTo")),
          comboMarkAfter(&testsupport::Child<QComboBox>(f, "comboMarkAfter")),
          lblAfter(&testsupport::Child<QLabel>(f, "lblAfter")),
          btnOK(&testsupport::Child<QPushButton>(f, "btnOK")),
          btnCancel(&testsupport::Child<QPushButton>(f, "btnCancel"))
    {
    }
    QLabel* LblGateMarkTitle;
    QCheckBox* cboxWantCentreMark;
    QCheckBox* cboxWantFinishAfter;
    QComboBox* comboMarkFrom;
    QComboBox* comboMarkSplit;
    QComboBox* comboMarkTo;
    QComboBox* comboMarkAfter;
    QLabel* lblAfter;
    QPushButton* btnOK;
    QPushButton* btnCancel;
};

// The wind-direction dialog's controls.
struct CompassWidgets {
    // Searches only under f; the four pointers are not owned.
    explicit CompassWidgets(TCompassForm& f)
        : spinDirection(&testsupport::Child<QSpinBox>(f, "spinDirection")),
          LUSuggestedCourseNames(&testsupport::Child<QComboBox>(f, "LUSuggestedCourseNames")),
          btnCancel(&testsupport::Child<QPushButton>(f, "btnCancel")),
          btnLoad(&testsupport::Child<QPushButton>(f, "btnLoad"))
    {
    }
    QSpinBox* spinDirection;
    QComboBox* LUSuggestedCourseNames;
    QPushButton* btnCancel;
    QPushButton* btnLoad;
};

// The designer's on-screen keys: the keys themselves and Done.
struct CourseKeysWidgets {
    // Both are searched for under k, not under the designer: Keys is the TFormKeys child named
    // "FormKeys", and btnDone is the button named "btnKeysDone".
    explicit CourseKeysWidgets(TCourseKeys& k)
        : Keys(&testsupport::Child<platform::TFormKeys>(k, "FormKeys")),
          btnDone(&testsupport::Child<QPushButton>(k, "btnKeysDone"))
    {
    }
    platform::TFormKeys* Keys;
    QPushButton* btnDone;
};

class DesignerWidgets {
public:
    // This body runs after every field initializer below, so Actions and the fixed controls are
    // already found when these loops start.
    explicit DesignerWidgets(TCourseDesign& d) : d_(d)
    {
        // One shape per mark record, in the model's order, each found by the record's Name, so
        // MarkShapes[i] pairs with the i-th record; an empty mark list leaves MarkShapes empty.
        for (const TMarkRecord& r : d.Model.Marks)
            MarkShapes.push_back(find<TMarkShape>(r.Name));
        // Slot 0 of LUMk and advDir is never assigned and stays null from the {} initializer; for
        // i = 3 the names looked up are "LUMk3" and "advDir3".
        for (int i = 1; i <= TCourseModel::ListEntries; ++i) {
            LUMk[std::size_t(i)] = find<QComboBox>(QStringLiteral("LUMk%1").arg(i));
            advDir[std::size_t(i)] = find<QLabel>(QStringLiteral("advDir%1").arg(i));
        }
        // Probes AdvStep1, AdvStep2, … and stops at the first number with no such button. With
        // AdvStep1 to AdvStep4 present and AdvStep5 absent, StepButtons holds four pointers, and
        // an AdvStep6 would not be collected.
        for (int i = 1; testsupport::HasChild<QPushButton>(d, QStringLiteral("AdvStep%1").arg(i).toLatin1()); ++i)
            StepButtons.push_back(find<QPushButton>(QStringLiteral("AdvStep%1").arg(i)));
    }

    // The menu commands, by the names the window gives them.
    struct TActions {
        // Each field is set in the body from the QAction child of d with the quoted name. A
        // field's name need not match its action's name: SetRaceNo is "actnSetRace" and
        // ShowDesigner is "actnShowDesignerItems".
        explicit TActions(TCourseDesign& d)
        {
            // Captures d by reference, which is fine because the lambda is only called inside this
            // constructor.
            auto a = [&d](const char* name) { return &testsupport::Child<QAction>(d, name); };
            LoadPrevious = a("actnLoadPreviousCourse");
            SuggestCourse = a("actnSuggestCourse");
            MoveMarks = a("actnMoveMarks");
            SetStartLine = a("actnSetStartLine");
            AddCourseMarks = a("actnAddCourseMarks");
            SetThruGate = a("actnSetTHRUGateLine");
            SetFinishLine = a("actnSetFinishLine");
            DrawCourse = a("actnDrawCourse");
            ShowUpdatedMessage = a("actnShowUpdatedMessage");
            SetRaceNo = a("actnSetRace");
            SetStartTime = a("actnSetStartTime");
            SetLaps = a("actnSetLaps");
            SetEventName = a("actnSetEventName");
            EditFlights = a("actnEditFlights");
            PublishCourse = a("actnPublishCourse");
            ShowDesigner = a("actnShowDesignerItems");
            AddBanner = a("actnAddBannerMessage");
            HideBanner = a("actnHideBannerMessage");
            ShowLake = a("actnactnShowLake");
            BackgroundColour = a("actnBackgroundColour");
            CourseColour = a("actnCourseColour");
            CourseWidth = a("actnCourseWidth");
            Exit = a("actnEXIT");
            ShowWelcomeTour = a("actnShowWelcomeTour");
        }
        QAction *LoadPrevious, *SuggestCourse, *MoveMarks, *SetStartLine, *AddCourseMarks, *SetThruGate,
            *SetFinishLine, *DrawCourse, *ShowUpdatedMessage;
        QAction *SetRaceNo, *SetStartTime, *SetLaps, *SetEventName, *EditFlights;
        QAction *PublishCourse, *ShowDesigner;
        QAction *AddBanner, *HideBanner, *ShowLake, *BackgroundColour, *CourseColour, *CourseWidth;
        QAction *Exit, *ShowWelcomeTour;
    };

private:
    // Must stay declared above Actions and every field that is initialized with find. Members are
    // initialized in declaration order, and those initializers read d_ through find, so moving it
    // lower would have them use an unbound reference.
    TCourseDesign& d_;
    // The QByteArray made by toLatin1 lives until the end of the full expression, so the pointer
    // from constData stays valid for the whole Child call.
    template <class W> W* find(const QString& name) { return &testsupport::Child<W>(d_, name.toLatin1().constData()); }
    template <class W> W* find(const char* name) { return &testsupport::Child<W>(d_, name); }

public:
    // Built from d_, which is already bound because it is declared above.
    TActions Actions{d_};
    QMenuBar* MainMenu = find<QMenuBar>("MainMenu");
    QWidget* Client = find<QWidget>("Client");
    QLabel* TheLake = find<QLabel>("TheLake");
    TCoursePaintBox* PaintBox1 = find<TCoursePaintBox>("PaintBox1");
    // Left empty here and filled by the constructor body, one entry per mark record.
    std::vector<TMarkShape*> MarkShapes;
    QWidget* pnlMarkPark = find<QWidget>("pnlMarkPark");
    QLineEdit* edEventName = find<QLineEdit>("edEventName");
    QLineEdit* edRaceNumber = find<QLineEdit>("edRaceNumber");
    QLineEdit* edStartTime = find<QLineEdit>("edStartTime");
    QLineEdit* edLaps = find<QLineEdit>("edLaps");
    QPushButton* btnRaceInfoOK = find<QPushButton>("btnRaceInfoOK");
    QLabel* pnlAverageLaps = find<QLabel>("pnlAverageLaps");
    QWidget* pnlRaceInfo = find<QWidget>("pnlRaceInfo");
    QLabel* pnlBannerMsg = find<QLabel>("pnlBannerMsg");
    QPushButton* btnAddMessage = find<QPushButton>("btnAddMessage");
    QWidget* pnlFlights = find<QWidget>("pnlFlights");
    QTableWidget* ACGFlights = find<QTableWidget>("ACGFlights");
    QPushButton* btnFlightInfoOK = find<QPushButton>("btnFlightInfoOK");
    QWidget* pnlCourseList = find<QWidget>("pnlCourseList");
    QLineEdit* LEStartFrom = find<QLineEdit>("LEStartFrom");
    QLineEdit* LEStartMid = find<QLineEdit>("LEStartMid");
    QLineEdit* LEStartTo = find<QLineEdit>("LEStartTo");
    QLineEdit* LEFinishFrom = find<QLineEdit>("LEFinishFrom");
    QLineEdit* LEFinishTo = find<QLineEdit>("LEFinishTo");
    QLineEdit* LEFinishAfter = find<QLineEdit>("LEFinishAfter");
    std::array<QComboBox*, TCourseModel::ListEntries + 1> LUMk{};   // 1..10
    std::array<QLabel*, TCourseModel::ListEntries + 1> advDir{};    // 1..10
    QWidget* pnlCourseGate = find<QWidget>("pnlCourseGate");
    QComboBox* LUThruFrom = find<QComboBox>("LUThruFrom");
    QComboBox* LUThruTo = find<QComboBox>("LUThruTo");
    QWidget* pnlCourseBottom = find<QWidget>("pnlCourseBottom");
    QPushButton* btnDrawListCourse = find<QPushButton>("btnDrawListCourse");
    QCheckBox* cboxAddMidPoints = find<QCheckBox>("cboxAddMidPoints");
    QWidget* AdvSteps = find<QWidget>("AdvSteps");
    // Filled by the constructor body's probe, so its size is the number of consecutively numbered
    // AdvStep buttons found.
    std::vector<QPushButton*> StepButtons;
    QPushButton* btnSuggestCourse = find<QPushButton>("btnSuggestCourse");
    QPushButton* btnPublishCourse = find<QPushButton>("btnPublishCourse");
    QPushButton* BitBtnMore = find<QPushButton>("BitBtnMore");
    QWidget* pnlAdvanceDesignButtons = find<QWidget>("pnlAdvanceDesignButtons");
    QPushButton* btnASTMoveMarks = find<QPushButton>("btnASTMoveMarks");
    QPushButton* btnASTCreateCourse = find<QPushButton>("btnASTCreateCourse");
    QPushButton* btnUndoLastLine = find<QPushButton>("btnUndoLastLine");
    QPushButton* btnReset_Course = find<QPushButton>("btnReset_Course");
    QPushButton* btnResetMarks = find<QPushButton>("btnResetMarks");
    QPushButton* btnAddLine = find<QPushButton>("btnAddLine");
    // The key panel and the two dialogs below are found as children of the designer; dereferenced,
    // they can be handed to CourseKeysWidgets, GateMarkWidgets and CompassWidgets.
    TCourseKeys* CourseKeys = find<TCourseKeys>("CourseKeys");
    TGateMarkForm* GateMarkForm = find<TGateMarkForm>("GateMarkForm");
    TCompassForm* CompassForm = find<TCompassForm>("CompassForm");
};

} // namespace coursetest
