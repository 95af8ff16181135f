#pragma once
// The shorten-course confirmation: OK puts the shortened-course signal on, Cancel leaves the
// course as it is. The list offers "ALL" and the race's flights by name; the list and the
// drop-down are shown but not read.
#include "platform/ui/form.h"

#include <QStringList>

class QListWidget;
class QComboBox;
class QListWidgetItem;
namespace platform { class TButton; }

class TShortenCourseWin final : public platform::TForm {
    Q_OBJECT
public:
    explicit TShortenCourseWin(const QStringList& flights = {}, QWidget* parent = nullptr);

    // "ALL" and the single items exclude each other.
    void ShortenListBoxClick(int index);

private:
    QListWidget* ShortenListBox = nullptr;   // "ALL", then each flight by name (check boxes)
    QComboBox* cbShortFlightNum = nullptr;   // "ALL"
    platform::TButton* btnOK = nullptr;
    platform::TButton* btnCancel = nullptr;
};

// Shows the window modally; true unless it was cancelled.
bool ShowShortenCourseWin(const QStringList& flights = {});
