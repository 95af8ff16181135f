/*
 * Tests the INI helpers against one fixture file, written fresh into a temporary program folder
 * before each test. The read tests check case-insensitive section and key lookup, comment cutting
 * on string reads, integer parsing of decimal, "$" and "0x" forms, and boolean reads. The section
 * tests check whole-section lists in file order. The write tests check replacement in place,
 * appending, and that failed writes leave the file as it was. Every call takes the path, so each
 * result depends only on kIni and the earlier calls in the same test.
 */
#include "tests/support/printers.h"
#include "platform/ini/inifile.h"
#include "shared/inifuncs.h"
#include "tests/support/tempfolder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace testsupport;

namespace {

// Each line serves a case read below: trailing comments, a quoted value, a commented-out key, a
// key repeated in another case, a section with no keys, and a second [Installation] whose key must
// not be seen. "Password=p;w" shows that a semicolon inside a value still ends a string read,
// which gives "p".
const char* kIni =
    "; a configuration file\n"
    "[Installation]\n"
    "HelpFile = help.html ; the help pages\n"
    "LogLevel=4 ; verbose\n"
    "NoiseLength=3\n"
    "Count=$FF\n"
    "Hex=0x10\n"
    "Word=seven\n"
    "Empty=\n"
    "Flag=1\n"
    "Off=0\n"
    "FlagText=true\n"
    "Quoted=\"  two words  \"\n"
    "; Commented=1\n"
    "Dup=first\n"
    "dup=second\n"
    "\n"
    "[dbserverconnection]\n"
    "DataBase=racescoring\n"
    "HostName=club-server ; upstairs\n"
    "Password=p;w\n"
    "\n"
    "[Empty Section]\n"
    "\n"
    "[Installation]\n"
    "Later=ignored\n";

// gtest builds a new fixture for each test, so each test gets its own folder and the writes of one
// test never reach another.
struct IniFixture : ::testing::Test {
    TempProgramFolder folder;
    QString path;
    void SetUp() override
    {
        folder.write("KestrelUIconfig.ini", kIni);
        path = folder.file("KestrelUIconfig.ini");
    }
};

} // namespace

// A false return comes only when the section is absent or its name is empty. A missing key or an
// empty key name in an existing section still returns true and yields the default.
TEST_F(IniFixture, ReadRoutinesTable)
{
    // string values lose their comment; whole numbers and booleans are read as they stand
    const struct { const char* section; const char* key; const char* value; bool found; } strings[] = {
        {"Installation", "HelpFile", "help.html", true},
        {"INSTALLATION", "helpfile", "help.html", true},
        {"Installation", "LogLevel", "4", true},
        {"Installation", "Empty", "", true},
        {"Installation", "Missing", "def", true},
        {"Installation", "Quoted", "two words", true},
        {"Installation", "Commented", "def", true},
        {"Installation", "Later", "def", true},        // only the first section of a name counts
        {"DBServerConnection", "Database", "racescoring", true},
        {"DBServerConnection", "HostName", "club-server", true},
        {"DBServerConnection", "Password", "p", true},
        {"NoSuchSection", "HelpFile", "def", false},
        {"Installation", "", "def", true},
        {"", "HelpFile", "def", false},
    };
    for (const auto& c : strings) {
        // Starting from "junk" means a read that left v untouched fails the value check.
        QString v = "junk";
        EXPECT_EQ(IniReadString(path, c.section, c.key, "def", v), c.found) << c.section << "/" << c.key;
        EXPECT_EQ(v, c.value) << c.section << "/" << c.key;
    }

    // LogLevel yields the default -1 because integer reads keep the "; verbose" comment, and "4 ;
    // verbose" is not a number. "$FF" gives 255 and "0x10" gives 16. Text, empty and missing
    // values give the default, still with a true return.
    const struct { const char* key; int value; } integers[] = {
        {"NoiseLength", 3}, {"LogLevel", -1}, {"Count", 255}, {"Hex", 16}, {"Word", -1}, {"Empty", -1}, {"Missing", -1},
    };
    for (const auto& c : integers) {
        int v = 0;
        EXPECT_TRUE(IniReadInteger(path, "Installation", c.key, -1, v));
        EXPECT_EQ(v, c.value) << c.key;
    }
    // n starts at 5, so the check proves the default 7 is stored even though the section is
    // missing.
    int n = 5;
    EXPECT_FALSE(IniReadInteger(path, "Nowhere", "NoiseLength", 7, n));
    EXPECT_EQ(n, 7);

    // "1", and any non-zero number such as NoiseLength=3, reads as true, and "0" reads as false.
    // The text "true" is not parsed, so FlagText follows whichever default is passed.
    const struct { const char* key; bool def; bool value; } bools[] = {
        {"Flag", false, true}, {"Off", true, false}, {"NoiseLength", false, true}, {"FlagText", false, false},
        {"FlagText", true, true}, {"Missing", true, true},
    };
    for (const auto& c : bools) {
        // Starting from the opposite of the expected value catches a read that leaves v unchanged.
        bool v = !c.value;
        EXPECT_TRUE(IniReadBool(path, "installation", c.key, c.def, v));
        EXPECT_EQ(v, c.value) << c.key;
    }
    bool b = false;
    EXPECT_FALSE(IniReadBool(path, "Nowhere", "Flag", true, b));
    EXPECT_TRUE(b);

    // a missing file: defaults everywhere, sections missing
    QString s;
    EXPECT_FALSE(IniReadString(folder.file("none.ini"), "Installation", "HelpFile", "d", s));
    EXPECT_EQ(s, "d");
}

TEST_F(IniFixture, SectionsAsNameValueLinesInFileOrder)
{
    // Section names match case-insensitively but only in full, so "Empty" does not find "[Empty
    // Section]".
    EXPECT_TRUE(IniSectionExists(path, "empty section"));
    EXPECT_FALSE(IniSectionExists(path, "Empty"));

    // The "stale" entry shows that a successful read replaces the list rather than appending to
    // it.
    QStringList list{"stale"};
    EXPECT_TRUE(IniReadSection(path, "DBSERVERCONNECTION", list));
    // whole sections keep their comments (only string reads and LoadSettingList cut them)
    EXPECT_EQ(list, (QStringList{"DataBase=racescoring", "HostName=club-server ; upstairs", "Password=p;w"}));

    list = QStringList{"stale"};
    // A section with no keys answers false yet still clears the list. A missing section also
    // answers false but leaves the list as it was.
    EXPECT_FALSE(IniReadSection(path, "Empty Section", list));
    EXPECT_TRUE(list.isEmpty());
    list = QStringList{"stale"};
    EXPECT_FALSE(IniReadSection(path, "Nowhere", list));
    EXPECT_EQ(list, QStringList{"stale"});

    // a key listed twice carries its first value each time
    ASSERT_TRUE(IniReadSection(path, "Installation", list));
    // The filter ignores case so both lines are caught. The second line keeps its own spelling
    // "dup" but takes the value "first".
    EXPECT_EQ(list.filter("dup", Qt::CaseInsensitive), (QStringList{"Dup=first", "dup=first"}));
    EXPECT_FALSE(list.join('\n').contains("Commented"));
}

TEST_F(IniFixture, WritesAreSeenAtOnceAndKeepTheRest)
{
    EXPECT_TRUE(IniWriteString(path, "installation", "LOGLEVEL", "2"));        // replaces in place
    EXPECT_TRUE(IniWriteString(path, "Installation", "NewKey", "x"));           // end of the section
    EXPECT_TRUE(IniWriteString(path, "CommPort", "PortNum", "3"));              // new section at the end
    int v = 0;
    EXPECT_TRUE(IniReadInteger(path, "Installation", "LogLevel", 0, v));
    EXPECT_EQ(v, 2);
    const QString text = folder.read("KestrelUIconfig.ini");
    EXPECT_TRUE(text.contains("Flag=1\n"));
    EXPECT_TRUE(text.contains("; a configuration file\n"));
    // The new key goes after the section's last key line, ahead of the blank line before the next
    // section.
    EXPECT_TRUE(text.contains("dup=second\nNewKey=x\n\n[dbserverconnection]"));
    // The repeated [Installation] at the end is left alone, and the new section follows it after
    // one blank line.
    EXPECT_TRUE(text.endsWith("[Installation]\nLater=ignored\n\n[CommPort]\nPortNum=3\n"));

    // an edit made by someone else between two calls is seen by the next read
    folder.write("KestrelUIconfig.ini", "[Installation]\nLogLevel=3\n");
    // The file is read again on each call, so the outside rewrite above is seen at once.
    EXPECT_TRUE(IniReadInteger(path, "Installation", "LogLevel", 0, v));
    EXPECT_EQ(v, 3);

    // a write that cannot be made answers false and changes nothing
    EXPECT_FALSE(IniWriteString(folder.file("no/such/folder.ini"), "A", "B", "C"));
    QDir().mkpath(folder.file("adir.ini"));
    EXPECT_FALSE(IniWriteString(folder.file("adir.ini"), "A", "B", "C"));
    // An empty section name is turned down in the same way as a path that cannot be written.
    EXPECT_FALSE(IniWriteString(path, "", "B", "C"));
    EXPECT_EQ(folder.read("KestrelUIconfig.ini"), "[Installation]\nLogLevel=3\n");
    // a read-only file (whoever runs the program) keeps its setting
    const auto permissions = QFile::permissions(path);
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    EXPECT_FALSE(IniWriteString(path, "Installation", "LogLevel", "4"));
    // The old permissions are restored straight after the failed write, so the rest of the test
    // sees the file as before.
    ASSERT_TRUE(QFile::setPermissions(path, permissions));
    EXPECT_EQ(folder.read("KestrelUIconfig.ini"), "[Installation]\nLogLevel=3\n");

    // a new file is created
    EXPECT_TRUE(IniWriteString(folder.file("new.ini"), "S", "K", "V"));
    // A new file holds only the header and the key, with "\n" line ends.
    EXPECT_EQ(folder.read("new.ini"), "[S]\nK=V\n");
}

TEST_F(IniFixture, WindowsLineEndsAreKept)
{
    folder.write("crlf.ini", "[A]\r\nK=1\r\n");
    const QString p = folder.file("crlf.ini");
    int v = 0;
    EXPECT_TRUE(IniReadInteger(p, "A", "K", 0, v));
    EXPECT_EQ(v, 1);
    EXPECT_TRUE(IniWriteString(p, "A", "L", "2"));
    // The appended line takes the file's own "\r\n" ending, so the line ends stay uniform.
    EXPECT_EQ(folder.read("crlf.ini"), "[A]\r\nK=1\r\nL=2\r\n");
}
