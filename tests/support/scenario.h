// A fresh world for each end-to-end scenario: where the programs under test are, a new
// empty install folder, and the registry and profile state the product reads, reset.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "tests/support/driver.h"

namespace scenario {

// Windows paths of the programs built with the tests.
std::string SetupExe();                      // SETUP.EXE
std::string StandIn(const std::string &name);  // tests/standins/<name>.exe
std::string BuildFolder();                   // the cross build's top folder, with a trailing '\'

// Creates C:\cxtest\<name>\ anew (an earlier one is deleted with everything in it) and
// returns it with its trailing separator.
std::string FreshFolder(const std::string &name);

// Deletes a folder and everything in it; a missing folder is fine.
void DeleteTree(const std::string &folder);

// The one registry-tree deleter of the tests: deletes root\path and every key below it;
// a missing key is fine. `root` may be a key a scratch root maps (see scratch_registry.h).
void DeleteKeyTree(HKEY root, const char *path);

// Removes everything the product and its components keep in the registry, win.ini and
// winfile.ini, so that a scenario starts from a machine that never saw Corvex, and the
// per-program Wine settings of SETUP.EXE.
void ResetProductState();

// Whether a registry key, or a value in it, exists.
bool KeyExists(HKEY root, const char *path);
// The fifteen registry keys below HKEY_CLASSES_ROOT named after the product's shell
// extensions: the classes' keys and the handlers' (the .ZIP type's info-tip handler,
// InfoTipHandlerKey, is not among them: it is named after the system's interface).
std::vector<std::string> ProductShellExtensionKeys();
bool ValueExists(HKEY root, const char *path, const char *name);

// Text `id` of the catalogue with its one "%s" replaced by `argument`.
std::string TextWith(unsigned id, const std::string &argument = std::string());

bool Exists(const std::string &path);
FILETIME WriteTime(const std::string &path);
bool SameTime(const FILETIME &a, const FILETIME &b);

// Reads a whole file; empty when it cannot be read.
std::string ReadFile(const std::string &path);

// Waits until `path` exists and can be read whole (its writer has closed it); false after
// the bound.
bool WaitForFile(const std::string &path, unsigned long timeout = 20000);

// The setup passed its checks: the first window it shows is the folder dialog, and
// nothing before it. The dialog is cancelled and the failure text answered; the setup
// ends with 0.
void ExpectFolderDialogAndCancel(driver::Program &setup);

// A value of an environment variable of this process, or empty.
std::string Environment(const char *name);

}  // namespace scenario
