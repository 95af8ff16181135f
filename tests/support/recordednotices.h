#pragma once
// What the log hands the user while it lives, recorded instead of shown: a core's only way to a box
// (the program shows these notices in its boxes). It restores the sink installed before it.
#include "shared/log.h"

#include <QStringList>

namespace testsupport {

class RecordedNotices final {
public:
    RecordedNotices() : previous_(Log().NoticeSink())
    {
        SetLogNoticeSink([this](const LogNotice& notice) { texts_ << notice.text; });
    }
    ~RecordedNotices() { SetLogNoticeSink(previous_); }
    RecordedNotices(const RecordedNotices&) = delete;
    RecordedNotices& operator=(const RecordedNotices&) = delete;

    const QStringList& texts() const { return texts_; }

private:
    LogNoticeSink previous_;
    QStringList texts_;
};

} // namespace testsupport
