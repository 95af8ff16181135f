#pragma once
// TCompassForm: the wind compass. The officer sets the wind direction on a rose drawn the way the
// lake picture lies (south at the top) and picks a stored suggested course for it.
#include "platform/ui/form.h"

#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QString>
#include <QWidget>

class TDM5;

// A heading snapped down to 15 degrees and wrapped into 0..360 (360 stays 360).
int SnapHeading(int a);
// The heading of a suggested course's name "Course 090-2" (0 for any other name).
int HeadingFromCourseName(const QString& name);

// The rose; a click left of its middle turns the heading 15 degrees one way, right of it the other.
class TCompassRose : public QWidget {
    Q_OBJECT
public:
    explicit TCompassRose(QWidget* parent = nullptr);
    int Heading = 180;
    double CompassOrientation = 180.0;

Q_SIGNALS:
    void clicked(int dx);   // -15 or +15

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
};

class TCompassForm : public platform::TForm {
    Q_OBJECT
public:
    explicit TCompassForm(TDM5* dm5, QWidget* parent = nullptr);

    int Heading() const { return fHeading; }
    double CompassOrientation() const { return fCompassOrientation; }
    int NeedleIncrement() const { return fNeedleIncrement; }
    QString SuggestedCourseName() const { return fSuggestedCourseName; }

    static QStringList BuiltInCourseNames();

    void SetHeadingAndRepaint(int a);
    void SyncSpinToHeading(int a);
    void SyncNameToHeading(int a);
    // The three ways of changing the direction.
    void NameChosen(const QString& name);
    void SpinChanged(int value);
    void RoseClicked(int dx);

protected:
    void FormShow() override;
    void FormActivate() override;
    bool FormCloseQuery() override;

private:
    // The controls, each with its object name.
    TCompassRose* Compass = nullptr;
    QSpinBox* spinDirection = nullptr;
    QComboBox* LUSuggestedCourseNames = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnLoad = nullptr;

    TDM5* dm5_;
    int fHeading = 180;
    double fCompassOrientation = 180.0;
    int fNeedleIncrement = 15;
    QString fSuggestedCourseName;
    bool syncing_ = false;
};
