// The wait for files other processes hold: empty paths pass at once, a held file keeps it
// waiting until the time is up, a released one ends it.
#include <gtest/gtest.h>

#include <string>

#include "folder/paths/paths.h"
#include "tests/support/driver.h"
#include "tests/support/scenario.h"

namespace {

TEST(WaitForFilesUnlocked, EmptyPathsPassAtOnceAndAHeldFileUntilTheTimeIsUp)
{
    DWORD start = GetTickCount();
    EXPECT_EQ(1, WaitForFilesUnlocked(5000, "", ""));
    EXPECT_LT(GetTickCount() - start, 100u);

    std::string folder = scenario::FreshFolder("folder-wait");
    std::string held = folder + "held.dll";
    driver::Program holder = driver::Start("\"" + scenario::StandIn("fileholder") + "\" /file \"" + held + "\"");
    driver::WaitForWindow(holder.id, "CxFileHolder", nullptr);
    start = GetTickCount();
    EXPECT_EQ(0, WaitForFilesUnlocked(700, "", held.c_str()));
    DWORD waited = GetTickCount() - start;
    EXPECT_GE(waited, 700u);
    EXPECT_LT(waited, 1500u);
    driver::Stop(holder);
    EXPECT_EQ(1, WaitForFilesUnlocked(5000, held.c_str(), ""));
}

}  // namespace
