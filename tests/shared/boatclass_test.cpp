#include "tests/support/printers.h"
#include "shared/boatclass.h"

#include <gtest/gtest.h>

TEST(BoatClasses, TheListsOwnEntryWinsAndTheOtherSpellingOnlyWhereTheListHoldsIt)
{
    const QStringList club{"Enterprise", "GP14", "RS200", "ILCA 7"};
    const QStringList spaced{"Enterprise", "GP 14", "RS 200"};
    const struct {
        const char* typed;
        const QStringList& listed;
        const char* entry;
    } cases[] = {
        {"GP14", club, "GP14"},       // picked from the list: as the list has it
        {"gp14", club, "GP14"},       // typed in any case
        {" rs200 ", club, "RS200"},
        {"gp14", spaced, "GP 14"},    // the other spelling, where only it is listed
        {"RS200", spaced, "RS 200"},
        {"gp 14", spaced, "GP 14"},
        {"ilca 7", club, "ILCA 7"},
        {"Laser", club, ""},          // not listed in either spelling
        {"gp 14", club, ""},          // the other way round is no spelling of the club's
        {"", club, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ListedBoatClass(c.typed, c.listed), c.entry) << c.typed << " in " << c.listed.join(",").toStdString();
}
