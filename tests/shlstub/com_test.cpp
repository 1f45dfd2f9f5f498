// CXSHLSTB.DLL served by the system's COM run time: the class registered under the
// real HKEY_CLASSES_ROOT of the prefix (shared with the other scenarios, hence the
// product_state lock), asked for through CoGetClassObject and CoCreateInstance.
#include <gtest/gtest.h>

#include "base/names.h"
#include "tests/shlstub/fixture.h"

namespace {

// A copy of the stub is registered as an in-process server, COM is asked for its class, and module
// handles and the record show when each library comes and goes. Each test has COM drop the stub
// before it removes the case folder, because a loaded DLL cannot be deleted. Registration and
// settings reach beyond a single test, so TearDown takes both back even when an assertion ended
// the test early.
const char ClassKey[] = "CLSID\\{3f8a61d4-5c27-11ce-8b14-6a7c2e91d0f0}";

void RegisterInPrefix(const std::string &stubPath)
{
    HKEY key = nullptr;
    // A failed assertion leaves only this helper; the calling test goes on and fails at its first
    // COM request.
    ASSERT_EQ(RegCreateKeyA(HKEY_CLASSES_ROOT, StubClassKey, &key), ERROR_SUCCESS);
    RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE *>(stubPath.c_str()),
                   DWORD(stubPath.size() + 1));
    // This matches the single-threaded apartment entered by CoInitialize, so COM hands out direct
    // pointers instead of proxies. The comparison of factory addresses below depends on that.
    const char model[] = "Apartment";
    RegSetValueExA(key, "ThreadingModel", 0, REG_SZ, reinterpret_cast<const BYTE *>(model),
                   sizeof model);
    RegCloseKey(key);
}

void UnregisterInPrefix()
{
    // RegDeleteKeyA refuses a key that still has subkeys, so InProcServer32 has to go before the
    // class key above it.
    RegDeleteKeyA(HKEY_CLASSES_ROOT, StubClassKey);
    RegDeleteKeyA(HKEY_CLASSES_ROOT, ClassKey);
}

class StubCom : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr))); }
    void TearDown() override
    {
        UnregisterInPrefix();
        CoFreeUnusedLibraries();
        CoUninitialize();
        ClearStandInSettings();
    }
};

TEST_F(StubCom, ServedThroughTheRealExtensionAndFreedWithIt)
{
    CaseFolder folder = MakeCaseFolder("com", "full");
    RegisterInPrefix(folder.stub);

    IClassFactory *factory = nullptr;
    ASSERT_EQ(CoGetClassObject(StubClass, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                               reinterpret_cast<void **>(&factory)), S_OK);
    ASSERT_NE(factory, nullptr);
    EXPECT_NE(GetModuleHandleA(folder.stub.c_str()), nullptr);
    HMODULE real = GetModuleHandleA(REAL_EXTENSION_NAME);
    ASSERT_NE(real, nullptr);
    // The factory is the real extension's own.
    auto realGet = reinterpret_cast<GetClassObjectEntry>(
        reinterpret_cast<void *>(GetProcAddress(real, "DllGetClassObject")));
    void *own = nullptr;
    ASSERT_EQ(realGet(StubClass, IID_IClassFactory, &own), S_OK);
    EXPECT_EQ(static_cast<void *>(factory), own);
    factory->Release();

    IUnknown *object = nullptr;
    ASSERT_EQ(CoCreateInstance(StubClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                               reinterpret_cast<void **>(&object)), S_OK);
    ASSERT_NE(object, nullptr);
    object->Release();

    // While the real extension is loaded, the stub stays.
    CoFreeUnusedLibraries();
    EXPECT_NE(GetModuleHandleA(folder.stub.c_str()), nullptr);

    SetStandIn("CXSHLEX1_UNLOAD", "1");
    // A result of -1 means the 12000 ms ran out, which the first check catches. The second sets
    // the tighter bound of 9500 ms; the longer wait lets a late unload be reported with its real
    // time.
    long freedAfter = WaitUntilFreed(12000);
    EXPECT_GE(freedAfter, 0);
    EXPECT_LE(freedAfter, 9500);
    CoFreeUnusedLibraries();
    EXPECT_EQ(GetModuleHandleA(folder.stub.c_str()), nullptr);
    // One pair for both requests: the real extension was loaded once, kept between them and not
    // loaded again after it was freed.
    EXPECT_EQ(Loads(ReadRecord(folder.record)), (std::vector<std::string>{"attach", "detach"}));
    RemoveCaseFolder(folder);
}

TEST_F(StubCom, WithoutTheRealExtensionTheClassIsNotAvailable)
{
    CaseFolder folder = MakeCaseFolder("com-missing", nullptr);
    RegisterInPrefix(folder.stub);
    // Starts as a non-null address that is not a factory and is not dereferenced, so the null
    // check below proves that the failed call cleared it.
    IClassFactory *factory = reinterpret_cast<IClassFactory *>(&folder);
    EXPECT_EQ(CoGetClassObject(StubClass, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                               reinterpret_cast<void **>(&factory)), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(factory, nullptr);
    IUnknown *object = nullptr;
    EXPECT_EQ(CoCreateInstance(StubClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                               reinterpret_cast<void **>(&object)), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_FALSE(RealExtensionLoaded());
    CoFreeUnusedLibraries();
    EXPECT_EQ(GetModuleHandleA(folder.stub.c_str()), nullptr);
    RemoveCaseFolder(folder);
}

}  // namespace
