// Moving marks between the lake and the mark park, and the THRU gate within the course list.
#include "course/core/coursemodel.h"

#include <QRect>
#include <algorithm>

QPoint TCourseModel::LakeDropPosition(const QPoint& mouse, const QPoint& offset, const QPoint& stepBar)
{
    // The mouse point less the grab offset is the mark's new top-left, held inside the lake
    // limits.
    int left = std::clamp(mouse.x() - offset.x(), LakeMarkLeftMin, LakeMarkLeftMax);
    int top = std::clamp(mouse.y() - offset.y(), LakeMarkTopMin, LakeMarkTopMax);
    // A drop into the top-left corner region (above 200 and left of 400) is moved out to (400,
    // 200).
    if (top < 200 && left < 400) {
        left = 400;
        top = 200;
    }
    // A drop within 40 pixels below and right of the step bar point is pulled back: with stepBar
    // (900, 600), a drop at (880, 590) ends at (860, 560).
    if (top > stepBar.y() - 40 && left > stepBar.x() - 40) {
        left = stepBar.x() - 40;
        top = stepBar.y() - 40;
    }
    return {left, top};
}

void TCourseModel::DropMarkOnLake(const QString& shapeName, const QPoint& mouse, const QPoint& offset,
                                  const QPoint& stepBar)
{
    SetMarkRecordPos(shapeName, LakeLocation, LakeDropPosition(mouse, offset, stepBar));
}

QPoint TCourseModel::DropMarkInPark(const QString& shapeName, const QPoint& parkPoint)
{
    const int i = findRecord(shapeName);
    if (i < 0)
        return {};
    const int h = Marks[std::size_t(i)].Size.height();
    auto taken = [&](int slot) {
        const QPoint probe(15, slot + 15);
        for (std::size_t k = 0; k < Marks.size(); ++k)
            if (int(k) != i && !Marks[k].OnLake() && QRect(Marks[k].CurrentPos, Marks[k].Size).contains(probe))
                return true;
        return false;
    };
    // Park slots are 50 apart and 50 is the first: y 130 gives 100 and y 20 gives 50.
    int s = std::max(parkPoint.y() / 50, 1) * 50;
    // If another parked mark covers the point 15 in from the slot's corner, the first free slot
    // from 50 up is used; when none is free the mark keeps the taken slot.
    if (taken(s)) {
        const int last = (std::max(MarkParkHeight, MarkParkWidth) / 50 - 1) * 50;
        for (int t = 50; t <= last; t += 50)
            if (!taken(t)) {
                s = t;
                break;
            }
    }
    // Centres the mark across the 50-pixel park: a 24-pixel mark goes at x 13.
    const QPoint pos((50 - h) / 2, s);
    SetMarkRecordPos(Marks[std::size_t(i)].Name, ParkLocation, pos);
    return pos;
}

void TCourseModel::MoveThruPanel(int y)
{
    // Snaps y down to a list slot, never above the first; the gate's MarkAfter then follows the
    // entry above the new slot.
    ThruTop = std::max((y - FirstSlotTop) / SlotHeight, 0) * SlotHeight + FirstSlotTop;
    Gate(TGateName::Gate).MarkAfter = ThruAfterName();
    Q_EMIT courseListChanged();
}
