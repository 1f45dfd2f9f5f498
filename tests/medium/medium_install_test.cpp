// The real SETUP.EXE from the media a vendor ships, driven from outside under Wine: a
// medium signed by make-medium, and the same medium burnt into an ISO image and mounted
// as a CD-ROM drive. Each installs as the unsigned medium does: every file, the
// documentation files with the main program's time, the hand-off.
#include "tests/install/install_support.h"

#include "tests/support/scenario.h"

namespace install {
namespace {

// The media of prepare.sh: the signed one in a folder, its image on the CD-ROM drive.
std::string SignedMedium()
{
    return scenario::BuildFolder() + "tests\\medium\\media\\signed\\";
}
const char kCdrom[] = "D:\\";

class ShippedMedium : public Scenario {
protected:
    // The whole install from `medium` into this scenario's fresh folder.
    void InstallFrom(const std::string &medium)
    {
        StartSetup(medium, "-argv0 C:\\Downloads\\corvex.zip");
        ASSERT_NE(nullptr, dialog_);
        Accept(install_);
        ExpectHandOff();
        EXPECT_EQ("commandline=\"" + install_ + "\\CORVEX32.EXE\" /installS /f:\"C:\\Downloads\\corvex.zip\"\r\n"
                  "folder=" + install_ + "\r\n", scenario::ReadFile(record_));

        // The main program is the stand-in the medium was made with.
        EXPECT_EQ(scenario::ReadFile(scenario::StandIn("corvex32")), scenario::ReadFile(install_ + "\\CORVEX32.EXE"));
        EXPECT_FALSE(Exists(install_ + "\\CORVEX32.EX_"));
        for (const char *name : kProduct)
            EXPECT_TRUE(Exists(install_ + "\\" + name)) << name;
        FILETIME program = WriteTime(install_ + "\\CORVEX32.EXE");
        for (const char *name : kDocs) {
            EXPECT_EQ(scenario::ReadFile(medium + name), scenario::ReadFile(install_ + "\\" + name)) << name;
            EXPECT_TRUE(SameTime(program, WriteTime(install_ + "\\" + name))) << name;
        }
        EXPECT_TRUE(Exists(install_ + "\\CXSHLSTB.DLL"));
    }
};

TEST_F(ShippedMedium, ASignedMediumInstallsAsTheUnsignedOne)
{
    InstallFrom(SignedMedium());
}

TEST_F(ShippedMedium, TheImageInstallsFromACdromDrive)
{
    std::string state = scenario::ReadFile(scenario::BuildFolder() + "tests\\medium\\cdrom-state.txt");
    if (state.rfind("mounted", 0) != 0)
        GTEST_SKIP() << state;
    ASSERT_EQ(UINT(DRIVE_CDROM), GetDriveTypeA(kCdrom)) << "prepare.sh maps the image to D:";
    // Read-only as a burnt disc is.
    HANDLE created = CreateFileA("D:\\cxtest.tmp", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    EXPECT_EQ(INVALID_HANDLE_VALUE, created);
    if (created != INVALID_HANDLE_VALUE)
        CloseHandle(created);
    // The image holds the signed medium: the same SETUP.EXE with the same stamp.
    EXPECT_EQ(scenario::ReadFile(SignedMedium() + "SETUP.EXE"), scenario::ReadFile(std::string(kCdrom) + "SETUP.EXE"));
    EXPECT_TRUE(SameTime(WriteTime(SignedMedium() + "SETUP.EXE"), WriteTime(std::string(kCdrom) + "SETUP.EXE")));
    InstallFrom(kCdrom);
}

}  // namespace
}  // namespace install
