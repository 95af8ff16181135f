#pragma once
// The main window on the demo day with the course designer beside it, wired as the program wires
// it, and the folders its pictures are published to.
#include "tests/support/kestrel/mwfixture.h"

#include "course/coursecreateform.h"
#include "course/core/data5.h"
#include "tests/support/kestrel/designerdriver.h"

#include <QDir>

namespace mwtest {

class CourseDesignerFixture : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        if (IsSkipped())
            return;
        dm5 = std::make_unique<TDM5>(dm1->DBConnections, dm1->DBConnections.DB1, &dm1->DBConnections.RaceWork);
        design = std::make_unique<TCourseDesign>(*dm5);
        kestrel::WireCourseDesigner(*dm1, *form, *dm5, *design);
        QDir(folder.path()).mkpath("courses");
        QDir(folder.path()).mkpath("web/courses");
        dm1->DBConnections.gsServerWebPath = folder.file("web") + "/";
    }
    void TearDown() override
    {
        design.reset();
        dm5.reset();
        MainWindowFixture::TearDown();
    }

    std::unique_ptr<TDM5> dm5;
    std::unique_ptr<TCourseDesign> design;
};

} // namespace mwtest
