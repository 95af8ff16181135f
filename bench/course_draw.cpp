// Redrawing a ten-mark course with its start (split), THRU and finish lines over the lake picture,
// as the designer does after every change of the course, against a plain QPainter polyline
// through the same points on the same picture in the same run (what a developer would draw
// instead). A redraw that fits in one frame of a 60 Hz screen (16 ms) keeps up with the finger.
// Aim (exit code 1 when missed): the worst redraw under 16 ms of the drawing thread's processor
// time, after a warm-up round; the wall clock is printed beside it. Processor time, as it holds
// from machine to machine where the wall clock's worst is the other programs': the worst redraw
// measured 0.7-2.9 ms, quiet and beside eight busy loops, so the frame leaves five times that for a
// slower club PC; a redraw that drew the lake or the marks again for every leg goes past it.
// Why the first and the worst frames were slow: the first frame pays for first use (the frame's
// memory touched for the first time, the painter's and the path stroker's set-up: a few ms), and
// the wall clock's worst on a machine shared with builds is the time other programs held the
// processor (5-40 ms walls for 1-2 ms of drawing). The warm-up round takes the first; the
// processor time leaves out the second.
//   bench_course_draw [--quick] [--png FILE]   (FILE: the drawn course over the lake, to look at)
#include "course/core/coursedrawing.h"
#include "course/core/lakepicture.h"
#include "tests/support/scripteddialogs.h"

#include "bench/benchutil.h"

#include <QApplication>
#include <QPainter>
#include <cstdio>

namespace {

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

    const int warmUp = 10, runs = bench::quickRun(argc, argv) ? 20 : 200;
    std::vector<double> course, plain, courseCpu, plainCpu;
    bench::Timing cold;
    for (int i = -warmUp; i < runs; ++i) {
        const bench::Timing c = bench::timed([&] {
            drawing.BuildCoursePath();
            Compose(frame, lake, surface);
        });
        const bench::Timing p = bench::timed([&] {
            surface.fill(Qt::transparent);
            {
                QPainter painter(&surface);
                painter.setPen(QPen(Qt::yellow, 3));
                painter.drawPolyline(model.CoursePath.data(), int(model.CoursePath.size()));
            }
            Compose(frame, lake, surface);
        });
        if (i == -warmUp)
            cold = c;
        if (i < 0)
            continue;
        course.push_back(c.wallMs);
        courseCpu.push_back(c.cpuMs);
        plain.push_back(p.wallMs);
        plainCpu.push_back(p.cpuMs);
    }
    if (!model.fCourseIsDrawn || model.CoursePath.size() != 12) {
        std::fprintf(stderr, "the course was not drawn: %s\n", qPrintable(dialogs.texts().join(" | ")));
        return 1;
    }
    const bench::Stats c = bench::summary(course), p = bench::summary(plain), cc = bench::summary(courseCpu),
                       pc = bench::summary(plainCpu);
    std::printf("redraw of a ten-mark course with gates on the lake, %d frames after %d warm-up frames\n", runs, warmUp);
    std::printf("  first (cold) frame: %.3f ms wall, %.3f ms processor time (not counted)\n", cold.wallMs, cold.cpuMs);
    bench::print("course, wall clock", c);
    bench::print("plain polyline, wall clock (baseline)", p);
    bench::print("course, processor time", cc);
    bench::print("plain polyline, processor time (baseline)", pc);
    std::printf("  ratio course / polyline (medians): wall %.2f, processor time %.2f\n", bench::ratio(c.median, p.median),
                bench::ratio(cc.median, pc.median));
    bench::Aims aim;
    aim("the worst redraw under one 60 Hz frame (16 ms) of processor time", cc.max < 16.0);

    for (int i = 1; i + 1 < argc; ++i)
        if (QString::fromLocal8Bit(argv[i]) == "--png") {
            drawing.BuildCoursePath();
            Compose(frame, lake, surface);
            frame.save(QString::fromLocal8Bit(argv[i + 1]));
        }
    return aim.exitCode();
}
