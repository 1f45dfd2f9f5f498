// The real SETUP.EXE with one platform call failed from outside by the fault library
// (tests/faults): the failures the fault campaign found unhandled, each where it shows.
#include "tests/install/install_support.h"

#include "base/catalogue.h"
#include "tests/faults/faultclient.h"

namespace install {
namespace {

class FailedCall : public Scenario {
protected:
    // Starts the sample medium's setup with the `call`th call of `name` failing (counting
    // only calls whose path contains `pathPart`, if given), and waits for dialog 100.
    HWND StartFailing(const std::string &name, long call, const std::string &pathPart = std::string())
    {
        std::string medium = Medium("sample");
        setup_ = faults::StartFailing("\"" + medium + "SETUP.EXE\" -argv0 C:\\x.zip", medium, name, call, pathPart);
        return WaitForFolderDialog();
    }
    // The stub library cannot be had as the setup carries it: the box `text` in the
    // folder dialog, then the failure's end, before anything is extracted.
    void ExpectStubFailure(unsigned text)
    {
        Accept(install_);
        driver::MessageBox box = ExpectBox(CatalogueText(text), MB_ICONERROR, {IDOK});
        ExpectOwnedByDialog(box);
        Answer(box, IDOK);
        ExpectFailureEnd();
        EXPECT_FALSE(Exists(install_ + "\\CORVEX.CNT"));
    }
};

TEST_F(FailedCall, AStubResourceWhoseSizeIsNotToldEndsTheSetupWithoutWritingAStub)
{
    // The system's size 0 would have written an empty CXSHLSTB.DLL and gone on.
    ASSERT_NE(nullptr, StartFailing("SizeofResource", 1));
    ExpectStubFailure(1053);
    EXPECT_FALSE(Exists(install_ + "\\CXSHLSTB.DLL"));
}

TEST_F(FailedCall, AnExtractedMainProgramThatCannotBeFoundIsNamedAndNoDocumentationFileIsCopied)
{
    // Its stamp is the documentation files' stamp: without it they would carry another.
    ASSERT_NE(nullptr, StartFailing("FindFirstFileA", 1, "corvex32.ex_"));
    Accept(install_);
    driver::MessageBox box = ExpectBox(TextWith(1017, install_ + "\\corvex32.ex_"), MB_ICONERROR, {IDOK});
    EXPECT_EQ("Corvex Setup", box.caption);
    Answer(box, IDOK);
    ExpectFailureEnd();
    for (const char *name : kDocs)
        EXPECT_FALSE(Exists(install_ + "\\" + name)) << name;
}

TEST_F(FailedCall, AStubWhoseStampIsRefusedIsNotCreated)
{
    // The stub's stamp is the setup's: without it the library written is not the one the
    // setup carries. The first stamp the setup asks for is the stub's.
    ASSERT_NE(nullptr, StartFailing("SetFileTime", 1));
    ExpectStubFailure(1054);
}

TEST_F(FailedCall, AnExtractedFileWhoseStampIsRefusedFailsAsAWriteAndIsNamed)
{
    // The second stamp, after the stub's, is the first entry's (CORVEX.CNT): the engine's
    // write-failure text names it, the file goes, then text 1006.
    ASSERT_NE(nullptr, StartFailing("SetFileTime", 2));
    Accept(install_);
    driver::MessageBox box = ExpectBox(TextWith(1036, install_ + "\\CORVEX.CNT"), MB_ICONERROR, {IDOK});
    Answer(box, IDOK);
    ExpectFailureEnd();
    EXPECT_FALSE(Exists(install_ + "\\CORVEX.CNT"));
    EXPECT_FALSE(Exists(install_ + "\\CORVEX32.EXE"));
}

}  // namespace
}  // namespace install
