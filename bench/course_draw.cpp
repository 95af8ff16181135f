// Redrawing a ten-mark course with its start (split), THRU and finish lines over the lake picture,
// as every move of a dragged mark does, against a plain QPainter polyline through the same points
// on the same picture in the same run. A redraw under 16 ms keeps up with the screen.
//   bench_course_draw [--png FILE]   (FILE: the drawn course over the lake, to look at)
#include "course/coursedrawing.h"
#include "course/lakepicture.h"
#include "tests/support/scripteddialogs.h"

#include "bench/benchutil.h"

#include <QApplication>
#include <QPainter>
#include <algorithm>
#include <cstdio>

namespace {

struct Stats {
    double min, median, max;
};

Stats Summary(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2], v.back()};
}

void Compose(QImage& frame, const QImage& lake, const QImage& surface)
{
    QPainter p(&frame);
    p.drawImage(0, 0, lake);
    p.drawImage(0, 0, surface);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testsupport::ScriptedDialogs dialogs;

    TCourseModel model;
    model.SetMarkRecordPos("MarkD1", LakeLocation, {600, 300});
    model.SetMarkRecordPos("MarkD2", LakeLocation, {660, 250});
    auto gate = [&](TGateName g, const QString& from, const QString& to, const QString& split, const QString& after) {
        auto& gi = model.Gate(g);
        gi.MarkFrom = from;
        gi.MarkTo = to;
        gi.MarkSplit = split;
        gi.WantCentreMark = !split.isEmpty();
        gi.MarkAfter = after;
        gi.WantFinishAfter = !after.isEmpty();
    };
    gate(TGateName::Start, "X", "Z", "Y", "");
    gate(TGateName::Finish, "X", "Z", "", "");
    model.ThruFrom = "D1";
    model.ThruTo = "D2";
    const QStringList marks = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "M"};
    for (int i = 0; i < marks.size(); ++i)
        model.List[std::size_t(i + 1)] = marks[i];
    model.SetCourseMode(TCourseModeActions::CreateCourse);

    const QImage lake = MakeLakePicture();
    QImage surface(lake.size(), QImage::Format_ARGB32_Premultiplied);
    surface.fill(Qt::transparent);
    QImage frame(lake.size(), QImage::Format_ARGB32_Premultiplied);
    TCourseDrawing drawing(model, surface);

    const int runs = 200;
    std::vector<double> course, plain;
    for (int i = 0; i < runs; ++i) {
        auto t0 = bench::Clock::now();
        drawing.BuildCoursePath();
        Compose(frame, lake, surface);
        auto t1 = bench::Clock::now();
        course.push_back(bench::ms(t1 - t0));

        t0 = bench::Clock::now();
        surface.fill(Qt::transparent);
        {
            QPainter p(&surface);
            p.setPen(QPen(Qt::yellow, 3));
            p.drawPolyline(model.CoursePath.data(), int(model.CoursePath.size()));
        }
        Compose(frame, lake, surface);
        t1 = bench::Clock::now();
        plain.push_back(bench::ms(t1 - t0));
    }
    if (!model.fCourseIsDrawn || model.CoursePath.size() != 12) {
        std::fprintf(stderr, "the course was not drawn: %s\n", qPrintable(dialogs.texts().join(" | ")));
        return 1;
    }
    const Stats c = Summary(course), p = Summary(plain);
    std::printf("ten-mark course with gates on the lake: min %.3f  median %.3f  max %.3f ms\n", c.min, c.median, c.max);
    std::printf("plain polyline, same points and picture: min %.3f  median %.3f  max %.3f ms\n", p.min, p.median, p.max);
    std::printf("ratio course / polyline (median): %.2f   (screen rate: 16 ms)\n", c.median / p.median);

    for (int i = 1; i + 1 < argc; ++i)
        if (QString::fromLocal8Bit(argv[i]) == "--png") {
            drawing.BuildCoursePath();
            Compose(frame, lake, surface);
            frame.save(QString::fromLocal8Bit(argv[i + 1]));
        }
    return 0;
}
