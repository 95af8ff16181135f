#pragma once
// The sign-on window's keyboard: the keys a helm types a sail number or a name on, over the
// station's picture, with the sign key that signs the chosen boat on or off. Its kind (numbers or
// letters) follows the seek edit it types into; it tells the window when the sign key or a key
// that moves through the boat list is touched.
#include "platform/image/colors.h"

#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPixmap;

namespace platform {
class TTouchKeyboard;
} // namespace platform

namespace plover {

class TSignKeyboard : public QWidget {
    Q_OBJECT
public:
    struct Colours {
        platform::TColor signIn = 0, signOut = 0, nextPrev = 0;
    };
    // `dataDir`: the data folder (the custom layout's file is read from it whenever the letter
    // keys are set up; empty: the program folder's data folder).
    TSignKeyboard(const QString& dataDir, Colours colours, QWidget* parent);

    // The custom layout's file in the data folder `dataDir`.
    static QString LayoutFile(const QString& dataDir);

    // The keys of a kind (platform::TTouchKeyboard::kt...), with this station's Prev, Next, Clear
    // and sign keys.
    void SetType(int type);
    int Type() const;
    // The keys type into `edit`, shown over the picture.
    void TypeInto(QLineEdit* edit);
    QLineEdit* Target() const;
    void HideKeys();

    // The sign key by index for the kind of keys shown, its caption and its state: 0 "Sign IN",
    // 2 "Sign OUT", else a grey key without a caption.
    int SignKeyIndex() const;
    QString SignKeyCaption() const;
    void ShowSignKeyState(int state);

    // A key touched: the sign key and the Prev / Next keys are told, Clear empties the edit.
    void KeyClick(int index);

    void ShowPicture(const QPixmap& picture);

Q_SIGNALS:
    void signKeyTapped();
    void moveTapped(bool down);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    // The keys over the whole area, a number pad square at its left.
    void sizeKeys();

    const QString& dataDir_;
    const Colours colours_;
    // Each control's object name is its field's name.
    QLabel* ImageSignOnL = nullptr;
    platform::TTouchKeyboard* ASTKbd = nullptr;
};

} // namespace plover
