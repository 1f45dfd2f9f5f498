// The machine checks in-process: the HTML Help version rule, the registry write probe,
// the Hotlist value, and CenterWindow by the numbers.
#include <gtest/gtest.h>

#include <aclapi.h>

#include <string>

#include "tests/support/driver.h"
#include "setup/probes.h"
#include "tests/support/scenario.h"
#include "tests/support/scratch_registry.h"
#include "base/center.h"

namespace {

// Calls the setup's checks directly in the test process and compares their return values and what
// they leave in the registry. The registry tests first create a ScratchRegistry, which puts empty
// keys of this process in place of the roots, so they can create, lock and omit keys such as
// "CLSID" without touching the real ones. The last test needs no registry: it moves real but
// hidden windows and reads their positions back.
TEST(HtmlHelp, VersionRule)
{
    struct Case {
        DWORD ms, ls;
        bool accepted;
    } const cases[] = {
        {0x00040048, 0x1C9D0000, true},   // 4.72.7325.0
        {0x00040048, 0x1C9D0001, true},   // 4.72.7325.1
        {0x00040048, 0x1C9C270F, false},  // 4.72.7324.9999
        {0x00040047, 0xFFFFFFFF, false},  // 4.71.65535.65535
        {0x00040047, 0x06B00000, false},  // 4.71.1712.0
        {0x00050002, 0x0E3C0000, true},   // 5.2.3644.0
        {0x00050002, 0x00000000, true},   // 5.2.0.0: a later major version, any build
        {0x80000000, 0x00000000, true},   // compared unsigned
        {0x00000000, 0xFFFFFFFF, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(HtmlHelpVersionAccepted(c.ms, c.ls), c.accepted) << std::hex << c.ms << " " << c.ls;
}

TEST(RegistryProbe, CreatesAndRemovesItsKey)
{
    ScratchRegistry registry;
    // The marker is there to make "CLSID" exist, since the probe creates its key below an existing
    // one.
    ScratchRegistry::Set(HKEY_CLASSES_ROOT, "CLSID", "marker", "x");
    EXPECT_TRUE(ProbeRegistryWrite(HKEY_CLASSES_ROOT, "CLSID", AdminProbeKey));
    EXPECT_FALSE(scenario::KeyExists(HKEY_CLASSES_ROOT, (std::string("CLSID\\") + AdminProbeKey).c_str()));
    // LacksAdminRights probes once more by itself, so the key is looked for again afterwards.
    EXPECT_FALSE(LacksAdminRights());
    EXPECT_FALSE(scenario::KeyExists(HKEY_CLASSES_ROOT, (std::string("CLSID\\") + AdminProbeKey).c_str()));
}

TEST(RegistryProbe, LeavesAnExistingProbeKeyAlone)
{
    ScratchRegistry registry;
    std::string probe = std::string("CLSID\\") + AdminProbeKey;
    ScratchRegistry::Set(HKEY_CLASSES_ROOT, probe.c_str(), "kept", "1");
    // An existing probe key still counts as success, but it must survive with its contents.
    EXPECT_TRUE(ProbeRegistryWrite(HKEY_CLASSES_ROOT, "CLSID", AdminProbeKey));
    EXPECT_TRUE(scenario::KeyExists(HKEY_CLASSES_ROOT, probe.c_str()));
    EXPECT_TRUE(scenario::ValueExists(HKEY_CLASSES_ROOT, probe.c_str(), "kept"));
    EXPECT_FALSE(scenario::ValueExists(HKEY_CLASSES_ROOT, probe.c_str(), AdminProbeValue));
    EXPECT_FALSE(LacksAdminRights());
    EXPECT_TRUE(scenario::KeyExists(HKEY_CLASSES_ROOT, probe.c_str()));
}

// Denies writing to the key at root\path for everyone, keeping reading.
void MakeReadOnly(HKEY root, const char *path)
{
    HKEY key;
    // KEY_ALL_ACCESS includes WRITE_DAC, which SetSecurityInfo needs on this handle.
    ASSERT_EQ(RegOpenKeyExA(root, path, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    EXPLICIT_ACCESS_A access = {};
    access.grfAccessPermissions = KEY_READ;
    access.grfAccessMode = SET_ACCESS;
    access.grfInheritance = NO_INHERITANCE;
    access.Trustee.TrusteeForm = TRUSTEE_IS_NAME;
    access.Trustee.TrusteeType = TRUSTEE_IS_WELL_KNOWN_GROUP;
    access.Trustee.ptstrName = const_cast<char *>("EVERYONE");
    PACL acl = nullptr;
    // With no old list to merge into, the new one holds this single entry.
    ASSERT_EQ(SetEntriesInAclA(1, &access, nullptr, &acl), ERROR_SUCCESS);
    // Without PROTECTED, inherited entries of the parent key could still allow writing.
    EXPECT_EQ(SetSecurityInfo(key, SE_REGISTRY_KEY, DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                              nullptr, nullptr, acl, nullptr), ERROR_SUCCESS);
    // The key has its own copy of the list by now.
    LocalFree(acl);
    RegCloseKey(key);
}

TEST(RegistryProbe, RefusedWhereTheUserMayNotWrite)
{
    ScratchRegistry registry;
    ScratchRegistry::Set(HKEY_CLASSES_ROOT, "CLSID", "marker", "x");
    MakeReadOnly(HKEY_CLASSES_ROOT, "CLSID");
    HKEY key;
    // Makes sure that the lock works for the user running the test; otherwise the two checks below
    // would fail for the wrong reason.
    ASSERT_NE(RegOpenKeyExA(HKEY_CLASSES_ROOT, "CLSID", 0, KEY_SET_VALUE, &key), ERROR_SUCCESS)
        << "the key could still be written";
    EXPECT_FALSE(ProbeRegistryWrite(HKEY_CLASSES_ROOT, "CLSID", AdminProbeKey));
    EXPECT_TRUE(LacksAdminRights());
    // Without any "CLSID" there is nothing to probe, and the setup goes on.
    EXPECT_FALSE(ProbeRegistryWrite(HKEY_CLASSES_ROOT, "NoSuchKey", AdminProbeKey));
}

// LacksAdminRights has to tell a missing "CLSID" from a locked one and report false here, without
// creating the key itself.
TEST(RegistryProbe, NoClassesKeyMeansNoRefusal)
{
    ScratchRegistry registry;
    EXPECT_FALSE(scenario::KeyExists(HKEY_CLASSES_ROOT, "CLSID"));
    EXPECT_FALSE(LacksAdminRights());
    EXPECT_FALSE(scenario::KeyExists(HKEY_CLASSES_ROOT, "CLSID"));
}

TEST(Hotlist, ValueCases)
{
    // The value is read as decimal text up to the first other character, whatever its registry
    // type. The limit is 32 bytes: 31 digits with a terminator fit, and so do 32 digits without
    // one, which means that the reader must end the text itself; 40 digits are too many and give
    // 0.
    struct Case {
        const char *what;
        std::string data;
        DWORD type;
        bool terminator;
        LONG_PTR handle;
    } const cases[] = {
        {"decimal", "4242", REG_SZ, true, 4242},
        {"digits then letters", "123abc", REG_SZ, true, 123},
        {"no leading digits", "abc123", REG_SZ, true, 0},
        {"leading blanks and tab", " \t 77", REG_SZ, true, 77},
        {"sign", "+15", REG_SZ, true, 15},
        {"empty", "", REG_SZ, true, 0},
        {"type not tested", "99", REG_BINARY, false, 99},
        {"31 digits of 0 and a 5", std::string(30, '0') + "5", REG_SZ, true, 5},
        {"32 bytes without terminator", std::string(31, '0') + "6", REG_BINARY, false, 6},
        {"longer than the buffer", std::string(40, '1'), REG_SZ, true, 0},
    };
    for (const Case &c : cases) {
        // A new registry for each case, destroyed before the next and before the one below the
        // loop.
        ScratchRegistry registry;
        ScratchRegistry::Set(HKEY_CURRENT_USER, HotlistKey, HotlistValue, c.data, c.type, c.terminator);
        EXPECT_EQ(reinterpret_cast<LONG_PTR>(GetHotlistWindow()), c.handle) << c.what;
    }
    ScratchRegistry registry;
    EXPECT_EQ(GetHotlistWindow(), nullptr) << "no key";
    // Now the key exists but holds a value of another name, which must give null just like a
    // missing key.
    ScratchRegistry::Set(HKEY_CURRENT_USER, HotlistKey, "other", "12");
    EXPECT_EQ(GetHotlistWindow(), nullptr) << "no value";
}

TEST(Center, ByTheNumbers)
{
    // The scripts' display is 1024 x 768. Odd remainders are cut toward zero, also for a
    // window larger than the screen: 3 pixels too wide gives -1, not -2.
    if (GetSystemMetrics(SM_CXSCREEN) != 1024 || GetSystemMetrics(SM_CYSCREEN) != 768)
        GTEST_SKIP() << "the expected positions are those of a 1024 x 768 screen";
    // The second row has odd remainders: (1024 - 201) / 2 = 411 and (768 - 101) / 2 = 333. In the
    // third, (768 - 773) / 2 gives -2.
    const struct {
        int width, height;
        int left, top;
    } cases[] = {
        {200, 100, 412, 334},
        {201, 101, 411, 333},
        {1027, 773, -1, -2},
        {10, 10, 507, 379},
    };
    for (const auto &c : cases) {
        // The start position 7, 9 matches none of the expected ones, so a CenterWindow that did
        // nothing would fail. A bare WS_POPUP window keeps the size it is given, even 10 x 10, and
        // stays hidden without WS_VISIBLE.
        HWND window = CreateWindowExA(0, "STATIC", "", WS_POPUP, 7, 9, c.width, c.height, nullptr,
                                      nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(window, nullptr);
        CenterWindow(window);
        RECT frame;
        GetWindowRect(window, &frame);
        EXPECT_EQ(frame.left, c.left) << c.width;
        EXPECT_EQ(frame.top, c.top) << c.height;
        // Centring must move the window without resizing it.
        EXPECT_EQ(frame.right - frame.left, c.width);
        EXPECT_EQ(frame.bottom - frame.top, c.height);
        DestroyWindow(window);
    }
}

}  // namespace
