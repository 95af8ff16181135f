#pragma once
// Helpers shared by the course designer's tests: a model with gates and a list set up as the
// officer would, and a drawing surface of the designer's size.
#include "course/coursedrawing.h"
#include "course/coursemodel.h"
#include "tests/support/scripteddialogs.h"

#include <QImage>
#include <QStringList>

namespace coursetest {

inline void SetGate(TCourseModel& m, TGateName g, const QString& from, const QString& to, const QString& split = {},
                    const QString& after = {})
{
    auto& gate = m.Gate(g);
    gate = TGateMarkInfo{};
    gate.GateType = g;
    gate.MarkFrom = from;
    gate.MarkTo = to;
    gate.WantCentreMark = !split.isEmpty();
    gate.MarkSplit = split;
    gate.WantFinishAfter = !after.isEmpty();
    gate.MarkAfter = after;
}

inline void SetList(TCourseModel& m, const QStringList& entries)
{
    for (int i = 1; i <= TCourseModel::ListCombos; ++i)
        m.List[std::size_t(i)] = i <= entries.size() ? entries[i - 1] : QString();
}

// Start A-B, finish C-D, course list as given, in course-building mode.
inline void ReadyCourse(TCourseModel& m, const QStringList& marks)
{
    SetGate(m, TGateName::Start, "A", "B");
    SetGate(m, TGateName::Finish, "C", "D");
    SetList(m, marks);
    m.SetCourseMode(TCourseModeActions::CreateCourse);
}

inline QImage Surface()
{
    QImage img(DesignerClientWidth, DesignerClientHeight, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

inline QRgb Rgb(platform::TColor c) { return platform::ToQColor(c).rgb(); }

} // namespace coursetest
