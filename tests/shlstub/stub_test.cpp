// CXSHLSTB.DLL loaded by hand, with its class registered in a scratch HKEY_CLASSES_ROOT
// of this process: requests passed on to the cxshlex1.dll stand-in, failures that leave
// nothing loaded, the watcher that frees the real extension, and many threads at once.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "base/names.h"
#include "tests/support/scenario.h"
#include "tests/support/scratch_registry.h"
#include "tests/shlstub/fixture.h"

namespace {

const CLSID OtherClass = {0x12345678, 0x1234, 0x5678, {0x9a, 0xbc, 0xde, 0xf0, 0x12, 0x34, 0x56, 0x78}};
const char OtherClassText[] = "{12345678-1234-5678-9ABC-DEF012345678}";

class StubFixture : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Whatever the case left loaded goes with the stub: the detach frees a real
        // extension that may be unloaded.
        SetStandIn("CXSHLEX1_UNLOAD", "1");
        if (RealExtensionLoaded())
            EXPECT_TRUE(WaitForStartedThread(folder_.record, 10000)) << "no watcher started";
        if (stub_.module != nullptr)
            FreeLibrary(stub_.module);
        EXPECT_FALSE(RealExtensionLoaded());
        ClearStandInSettings();
        if (!folder_.dir.empty())
            RemoveCaseFolder(folder_);
    }

    // A case folder with the stand-in `variant`, registered under its own path, and
    // the stub loaded from it.
    void Prepare(const char *name, const char *variant)
    {
        folder_ = MakeCaseFolder(name, variant);
        Register(folder_.stub, true);
        stub_ = LoadStub(folder_.stub);
        ASSERT_NE(stub_.getClassObject, nullptr);
        ASSERT_NE(stub_.canUnloadNow, nullptr);
    }
    void Register(const std::string &value, bool terminator)
    {
        ScratchRegistry::Set(HKEY_CLASSES_ROOT, StubClassKey, nullptr, value, REG_SZ, terminator);
    }
    HRESULT Request(void **object, REFIID iid = IID_IClassFactory)
    {
        return stub_.getClassObject(StubClass, iid, object);
    }

    ScratchRegistry registry_;
    CaseFolder folder_;
    LoadedStub stub_;
};

class StubRequests : public StubFixture {};
class StubUnload : public StubFixture {};
class StubThreads : public StubFixture {};

TEST_F(StubRequests, FirstRequestLoadsTheRealExtensionAndEveryAnswerIsItsOwn)
{
    Prepare("answers", "full");
    EXPECT_EQ(stub_.canUnloadNow(), S_OK);
    EXPECT_FALSE(RealExtensionLoaded());

    void *object = nullptr;
    ASSERT_EQ(Request(&object), S_OK);
    HMODULE real = GetModuleHandleA(REAL_EXTENSION_NAME);
    ASSERT_NE(real, nullptr);
    auto realGet = reinterpret_cast<GetClassObjectEntry>(
        reinterpret_cast<void *>(GetProcAddress(real, "DllGetClassObject")));
    void *own = nullptr;
    ASSERT_EQ(realGet(StubClass, IID_IClassFactory, &own), S_OK);
    EXPECT_EQ(object, own);
    EXPECT_EQ(stub_.canUnloadNow(), S_FALSE);

    // Class and interface go through unexamined; errors come back unchanged.
    object = &object;
    EXPECT_EQ(stub_.getClassObject(OtherClass, IID_IDispatch, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    SetStandIn("CXSHLEX1_RESULT", "8000FFFF");
    EXPECT_EQ(Request(&object), E_UNEXPECTED);
    SetStandIn("CXSHLEX1_RESULT", "80040111");
    EXPECT_EQ(Request(&object), CLASS_E_CLASSNOTAVAILABLE);
    SetStandIn("CXSHLEX1_RESULT", nullptr);
    EXPECT_EQ(Request(&object), S_OK);
    EXPECT_EQ(stub_.canUnloadNow(), S_FALSE);

    std::vector<std::string> record = ReadRecord(folder_.record);
    EXPECT_EQ(Loads(record), std::vector<std::string>{"attach"});  // loaded once
    EXPECT_EQ(CountLines(record, std::string("get ") + StubClassText), 5);
    EXPECT_EQ(CountLines(record, std::string("get ") + OtherClassText), 1);
    EXPECT_EQ(CountLines(record, "ask"), 0);  // nobody asked yet: the watcher sleeps 7 s
}

TEST_F(StubRequests, RegisteredPathWithoutTerminatorIsRead)
{
    Prepare("unterminated", "full");
    Register(folder_.stub, false);
    void *object = nullptr;
    EXPECT_EQ(Request(&object), S_OK);
    EXPECT_TRUE(RealExtensionLoaded());
}

TEST_F(StubRequests, UnusableRegistrationFailsWithNothingLeftLoaded)
{
    enum Registration { None, Own, Value };
    struct Case {
        const char *name;
        const char *variant;  // null: no cxshlex1.dll in the folder
        Registration registration;
        std::string value;
        bool terminator;
        std::vector<std::string> loads;
    };
    const Case cases[] = {
        {"unregistered", "full", None, "", true, {}},
        {"shorter-than-name", "full", Value, "C:\\x.dll", true, {}},
        {"eleven-characters", "full", Value, "C:\\abc.dll_", true, {}},
        {"empty", "full", Value, "", true, {}},
        {"fills-buffer-unterminated", "full", Value, std::string(260, 'a'), false, {}},
        {"longer-than-buffer", "full", Value, "C:\\" + std::string(300, 'a'), true, {}},
        {"real-extension-missing", nullptr, Own, "", true, {}},
        {"without-get-class-object", "no-get-class-object", Own, "", true, {"attach", "detach"}},
        {"without-can-unload-now", "no-can-unload-now", Own, "", true, {"attach", "detach"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CaseFolder folder = MakeCaseFolder(c.name, c.variant);
        scenario::DeleteKeyTree(HKEY_CLASSES_ROOT, "CLSID");
        if (c.registration != None)
            Register(c.registration == Own ? folder.stub : c.value, c.terminator);
        LoadedStub stub = LoadStub(folder.stub);
        ASSERT_NE(stub.getClassObject, nullptr);
        for (int attempt = 0; attempt < 2; attempt++) {
            void *object = &object;
            EXPECT_EQ(stub.getClassObject(StubClass, IID_IClassFactory, &object),
                      CLASS_E_CLASSNOTAVAILABLE);
            EXPECT_EQ(object, nullptr);
            EXPECT_FALSE(RealExtensionLoaded());
            EXPECT_EQ(stub.canUnloadNow(), S_OK);
        }
        FreeLibrary(stub.module);
        std::vector<std::string> twice = c.loads;
        twice.insert(twice.end(), c.loads.begin(), c.loads.end());
        EXPECT_EQ(Loads(ReadRecord(folder.record)), twice);
        RemoveCaseFolder(folder);
    }
}

// The real extension is freed at the watcher's first question after it may go (7 s after
// the load), and a later request loads it again with a watcher of its own.
TEST_F(StubUnload, FreedOnTimeAndLoadedAgain)
{
    Prepare("on-time", "full");
    for (int round = 1; round <= 2; round++) {
        SCOPED_TRACE(round);
        SetStandIn("CXSHLEX1_UNLOAD", "0");
        void *object = nullptr;
        ASSERT_EQ(Request(&object), S_OK);
        EXPECT_EQ(stub_.canUnloadNow(), S_FALSE);
        SetStandIn("CXSHLEX1_UNLOAD", "1");
        long freedAfter = WaitUntilFreed(12000);
        EXPECT_GE(freedAfter, 6000);
        EXPECT_LE(freedAfter, 9500);
        EXPECT_EQ(stub_.canUnloadNow(), S_OK);
    }
    std::vector<std::string> record = ReadRecord(folder_.record);
    EXPECT_EQ(Loads(record), (std::vector<std::string>{"attach", "detach", "attach", "detach"}));
    // Each watcher asked once without the lock and once more holding it.
    EXPECT_EQ(CountLines(record, "ask"), 4);
}

// Between the watcher's first "may be unloaded" and its taking of the lock the real
// extension may hand out an object; the watcher asks again while it holds the lock and
// frees it only if the answer still is S_OK.
TEST_F(StubUnload, AskedAgainUnderTheLockBeforeItIsFreed)
{
    Prepare("ask-again", "full");
    void *object = nullptr;
    ASSERT_EQ(Request(&object), S_OK);
    SetStandIn("CXSHLEX1_UNLOAD", "once");  // S_OK to the first question, S_FALSE after
    ASSERT_TRUE(WaitForLines(folder_.record, "ask", 2, 10000));
    Sleep(300);
    EXPECT_TRUE(RealExtensionLoaded());
    EXPECT_EQ(stub_.canUnloadNow(), S_FALSE);
    EXPECT_EQ(Request(&object), S_OK);

    // The watcher goes on asking every 7 s.
    SetStandIn("CXSHLEX1_UNLOAD", "1");
    long freedAfter = WaitUntilFreed(9500);
    EXPECT_GE(freedAfter, 5000);
    EXPECT_EQ(stub_.canUnloadNow(), S_OK);
    EXPECT_EQ(Loads(ReadRecord(folder_.record)), (std::vector<std::string>{"attach", "detach"}));
}

// Requests on many threads while the watcher frees the real extension: every request is
// served (a call into a freed library would crash), and the extension is never loaded
// twice at a time: its loads and unloads alternate.
TEST_F(StubThreads, ManyRequestsWhileTheWatcherFrees)
{
    Prepare("threads", "full");
    SetStandIn("CXSHLEX1_UNLOAD", "1");
    SetStandIn("CXSHLEX1_GET_MS", "3");  // widens the time spent inside the real one
    std::atomic<bool> stop{false};
    std::atomic<int> served{0}, failed{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; t++)
        threads.emplace_back([&, t] {
            unsigned pause = 1 + t;
            while (!stop) {
                void *object = nullptr;
                HRESULT result = Request(&object);
                (result == S_OK && object != nullptr ? served : failed)++;
                stub_.canUnloadNow();
                Sleep(pause);
                pause = pause * 7 % 23 + 1;
            }
        });
    // Past the first watcher's question (7 s), so that requests meet the freeing.
    for (int waited = 0; waited < 200 && Loads(ReadRecord(folder_.record)).size() < 3; waited++)
        Sleep(50);
    Sleep(500);
    stop = true;
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(failed, 0);
    EXPECT_GT(served, 100);

    EXPECT_GE(WaitUntilFreed(9500), 0);
    EXPECT_EQ(stub_.canUnloadNow(), S_OK);
    std::vector<std::string> loads = Loads(ReadRecord(folder_.record));
    ASSERT_GE(loads.size(), 4u);
    for (size_t i = 0; i < loads.size(); i++)
        EXPECT_EQ(loads[i], i % 2 == 0 ? "attach" : "detach") << "line " << i;
}

}  // namespace
