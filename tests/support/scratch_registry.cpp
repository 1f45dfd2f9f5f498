// Scratch registry roots for in-process tests (RegOverridePredefKey).
#include "tests/support/scratch_registry.h"

#include <gtest/gtest.h>

#include "tests/support/scenario.h"

namespace {

// Maps HKEY_CLASSES_ROOT, HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER of this process to empty keys
// for as long as a ScratchRegistry object lives. The keys lie below a path in the real
// HKEY_CURRENT_USER that carries the process id, so test processes running side by side do not
// share them. Set and StoredSize take ordinary roots and therefore reach the scratch keys while
// the mapping stands.
HKEY CreateKey(const std::string &path)
{
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr), ERROR_SUCCESS) << path;
    return key;
}

}  // namespace

ScratchRegistry::ScratchRegistry()
{
    path_ = "Software\\CorvexTests\\scratch-" + std::to_string(GetCurrentProcessId());
    scenario::DeleteKeyTree(HKEY_CURRENT_USER, path_.c_str());
    classes_ = CreateKey(path_ + "\\classes");
    machine_ = CreateKey(path_ + "\\machine");
    user_ = CreateKey(path_ + "\\user");
    // The mapping starts after the three keys exist: CreateKey goes through HKEY_CURRENT_USER,
    // which from here on leads into the scratch tree.
    EXPECT_EQ(RegOverridePredefKey(HKEY_CLASSES_ROOT, classes_), ERROR_SUCCESS);
    EXPECT_EQ(RegOverridePredefKey(HKEY_LOCAL_MACHINE, machine_), ERROR_SUCCESS);
    EXPECT_EQ(RegOverridePredefKey(HKEY_CURRENT_USER, user_), ERROR_SUCCESS);
}

ScratchRegistry::~ScratchRegistry()
{
    RegOverridePredefKey(HKEY_CLASSES_ROOT, nullptr);
    RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
    // HKEY_CURRENT_USER must be the real one again before DeleteKeyTree runs, since path_ is
    // relative to it.
    RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
    RegCloseKey(classes_);
    RegCloseKey(machine_);
    RegCloseKey(user_);
    scenario::DeleteKeyTree(HKEY_CURRENT_USER, path_.c_str());
}

void ScratchRegistry::Set(HKEY root, const char *key, const char *name, const std::string &data,
                          DWORD type, bool terminator)
{
    HKEY handle;
    ASSERT_EQ(RegCreateKeyExA(root, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &handle, nullptr),
              ERROR_SUCCESS) << key;
    // The system adds the terminator a caller left out of a text when a zero byte follows
    // the data (Wine as Windows does): a text to be kept without one is followed by another.
    std::string bytes = terminator ? data : data + '\x01';
    // "abc" is stored as 4 bytes with its terminator, or as 3 without, the byte after them then
    // being 1.
    DWORD size = static_cast<DWORD>(data.size() + (terminator ? 1 : 0));
    EXPECT_EQ(RegSetValueExA(handle, name, 0, type, reinterpret_cast<const BYTE *>(bytes.c_str()), size),
              ERROR_SUCCESS);
    RegCloseKey(handle);
}

DWORD ScratchRegistry::StoredSize(HKEY root, const char *key, const char *name)
{
    HKEY handle;
    if (RegOpenKeyExA(root, key, 0, KEY_QUERY_VALUE, &handle) != ERROR_SUCCESS)
        return 0;
    DWORD size = 0;
    if (RegQueryValueExA(handle, name, nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS)
        size = 0;
    RegCloseKey(handle);
    return size;
}
