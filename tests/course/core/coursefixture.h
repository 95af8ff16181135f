#pragma once
// Helpers shared by the course designer's tests: a model with gates and a list set up as the
// officer would, a drawing surface of the designer's size, and what the core tells the officer.
#include "course/core/coursedrawing.h"
#include "course/core/coursemodel.h"

#include <QImage>
#include <QObject>
#include <QStringList>
#include <vector>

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

// Records what the model (and through it the drawing and the storage steps) or the data module
// tells the officer, in order, for as long as it lives.
class Told {
public:
    struct Shown {
        QString text;
        TCourseNotice kind = TCourseNotice::Message;
    };
    Told() = default;
    template <typename... Sources> explicit Told(Sources&... sources) { (watch(sources), ...); }
    Told(const Told&) = delete;
    Told& operator=(const Told&) = delete;

    template <typename Source> void watch(Source& source)
    {
        QObject::connect(&source, &Source::told, &context_,
                         [this](TCourseNotice kind, const QString& text) { shown_.push_back({text, kind}); });
    }
    const std::vector<Shown>& shown() const { return shown_; }
    QStringList texts() const
    {
        QStringList out;
        for (const auto& s : shown_)
            out << s.text;
        return out;
    }
    void clear() { shown_.clear(); }

private:
    QObject context_;
    std::vector<Shown> shown_;
};

} // namespace coursetest
