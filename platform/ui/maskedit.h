#pragma once
#include <QLineEdit>
#include <QString>
#include <functional>
#include <stdexcept>

namespace platform {

// A tap on a time box selects its whole entry, so the digits typed next replace the old time from
// its first position (with the cursor where the finger landed they would be added to it). The
// masked edit does so itself; an edit of another kind that takes a time (the line of a list into
// which a time may also be typed) is given the same behaviour by this call.
void SelectAllOnTap(QLineEdit& edit);

// The design's edit mask "mask;save-literals;blank" translated to Qt. Its 0 is a required digit
// and 9 an optional one: the reverse of Qt. A leading "!" (blanks kept in front) has no Qt
// equivalent and is dropped; "_" in the mask is a blank literal.
struct QtMask {
    QString mask;            // for QLineEdit::setInputMask (with ";blank")
    bool saveLiterals = true;
    QChar blank = QLatin1Char('_');
};
QtMask DesignMaskToQt(const QString& designMask);

// The design's edit-mask error (EDBEditError), raised when an incomplete entry leaves the edit.
class EDBEditError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The masked edit. Text() gives the entry with literals (or without them when the mask says not
// to save literals) and unfilled positions as blanks; EditText() always with literals.
class TMaskEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TMaskEdit(QWidget* parent = nullptr);

    QString EditMask() const { return designMask_; }
    void SetEditMask(const QString& designMask);
    bool IsMasked() const { return !designMask_.isEmpty(); }

    QString Text() const;
    QString EditText() const;
    void SetText(const QString& text);

    int Tag = 0;
    std::function<void(QObject* sender)> OnChange;
    std::function<void(QObject* sender)> OnExit;

    // Raises EDBEditError when a required position is unfilled. Leaving the edit for another field
    // of its window validates it when the user changed it, hands the error to the exception
    // dispatcher, then calls OnExit (a box or pop-up taking the focus is not leaving it).
    void ValidateEdit() const;

protected:
    // A tap on a masked entry selects all of it, as on every time box (SelectAllOnTap).
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    QString designMask_;
    QtMask qt_;
};

} // namespace platform
