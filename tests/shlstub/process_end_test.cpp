// Freeing the stub or ending the process while a watcher runs, each in a child process
// (shlstub_host) that must end by itself with code 0 within a bound: no hang on a lock
// left owned by the ended watcher, no crash of a watcher in unmapped code.
#include <gtest/gtest.h>

#include "tests/support/scenario.h"
#include "tests/support/scratch_registry.h"
#include "tests/shlstub/fixture.h"

namespace {

TEST(StubProcessEnd, FreeingTheStubOrEndingTheProcessWhileAWatcherRuns)
{
    const char *const cases[] = {"free-watching", "free-unloadable", "exit-watching",
                                 "free-in-lock", "exit-in-lock"};
    struct Child {
        CaseFolder folder;
        PROCESS_INFORMATION process = {};
    };
    std::vector<Child> children;
    for (const char *mode : cases) {  // all at once: the slow ones take 8 to 11 s
        Child child;
        child.folder = MakeCaseFolder(mode, "full");
        // The folder without its trailing separator, which would quote the closing quote.
        std::string dir = child.folder.dir.substr(0, child.folder.dir.size() - 1);
        std::string commandLine = "\"" + HostProgram() + "\" " + mode + " \"" + dir + "\"";
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        ASSERT_TRUE(CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                                   nullptr, &startup, &child.process)) << mode;
        children.push_back(child);
    }
    for (size_t i = 0; i < children.size(); i++) {
        SCOPED_TRACE(cases[i]);
        Child &child = children[i];
        DWORD waited = WaitForSingleObject(child.process.hProcess, 30000);
        EXPECT_EQ(waited, WAIT_OBJECT_0) << "the child hangs";
        if (waited != WAIT_OBJECT_0)
            TerminateProcess(child.process.hProcess, 99);
        DWORD code = 99;
        GetExitCodeProcess(child.process.hProcess, &code);
        EXPECT_EQ(code, 0u);
        CloseHandle(child.process.hProcess);
        CloseHandle(child.process.hThread);
        scenario::DeleteKeyTree(HKEY_CURRENT_USER,
            ("Software\\CorvexTests\\shlhost-" + std::to_string(child.process.dwProcessId)).c_str());
        std::vector<std::string> record = ReadRecord(child.folder.record);
        ASSERT_FALSE(record.empty());
        EXPECT_EQ(record.front(), "attach");
        RemoveCaseFolder(child.folder);
    }
}

}  // namespace
