// Scratch registry roots for in-process tests (RegOverridePredefKey).
#include "tests/support/scratch_registry.h"

#include <gtest/gtest.h>

#include "tests/support/scenario.h"

namespace {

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
    EXPECT_EQ(RegOverridePredefKey(HKEY_CLASSES_ROOT, classes_), ERROR_SUCCESS);
    EXPECT_EQ(RegOverridePredefKey(HKEY_LOCAL_MACHINE, machine_), ERROR_SUCCESS);
    EXPECT_EQ(RegOverridePredefKey(HKEY_CURRENT_USER, user_), ERROR_SUCCESS);
}

ScratchRegistry::~ScratchRegistry()
{
    RegOverridePredefKey(HKEY_CLASSES_ROOT, nullptr);
    RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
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
    DWORD size = static_cast<DWORD>(data.size() + (terminator ? 1 : 0));
    EXPECT_EQ(RegSetValueExA(handle, name, 0, type, reinterpret_cast<const BYTE *>(data.c_str()), size),
              ERROR_SUCCESS);
    RegCloseKey(handle);
}
