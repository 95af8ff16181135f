// Layout files of the touch keyboard that are not layouts: too large, binary, cut short. Each is
// refused with the file (and the line, where there is one) named, and the keys stay as they were.
#include "platform/ui/touchkeyboard.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using platform::TTouchKeyboard;

TEST(KeyboardLayoutFile, BadFilesAreRefusedWithTheFileAndLine)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray good = "row\nkey Q\nkey W\n";
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* says;   // part of the error
    } cases[] = {
        {"huge", QByteArray(10 * 1024 * 1024, 'k'), "not read"},
        {"just-over", good + QByteArray(TTouchKeyboard::MaxLayoutBytes, '#'), "not read"},
        {"binary", QByteArray("row\nkey A\n\0\x01\x02key B\n", 17), "binary"},
        {"not-utf8", "row\nkey \xff\xfe\n", "binary"},
        {"cut-short", "row\nkey A\nkey \"<---", "line 3: a quote is not closed"},
        {"empty", "", "no keys"},
    };
    TTouchKeyboard k;
    k.SetKeyboardType(TTouchKeyboard::ktCUSTOM);
    const int standard = k.KeyCount();
    const QString firstCaption = k.KeyAt(1).caption;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name) + ".layout");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        QString error;
        EXPECT_FALSE(k.LoadKeybdLayout(path, &error));
        EXPECT_TRUE(error.startsWith(path)) << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.says))) << error.toStdString();
        EXPECT_EQ(k.KeyCount(), standard);   // the standard keys stay in use
        EXPECT_EQ(k.KeyAt(1).caption, firstCaption);
    }
    // a layout just under the bound is read
    const QString path = dir.filePath("ok.layout");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(good + QByteArray(TTouchKeyboard::MaxLayoutBytes - good.size() - 1, '#') + "\n");
    f.close();
    QString error;
    EXPECT_TRUE(k.LoadKeybdLayout(path, &error)) << error.toStdString();
    EXPECT_EQ(k.KeyCount(), 2);
}
