// The campaign's judges, each shown to catch what it is there for: box texts outside the
// catalogue, writes outside the allowed places, and an install that is not whole.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <functional>
#include <string>

#include "base/catalogue.h"
#include "tests/faults/installed.h"
#include "tests/faults/snapshot.h"
#include "tests/faults/texts.h"
#include "tests/support/scenario.h"

namespace {

// Feeds the fault campaign's checks with inputs whose verdict is known, some to be accepted and
// some to be reported. Box texts go as a table of parameters through KnownBoxText, with
// IsFailureEnd tested beside it. The snapshot tests write real files and keys under
// HKEY_CURRENT_USER between two TakeSnapshot calls and look for their own names in what Changes
// returns. InstalledCheck builds an installed folder from the sample media, and its damage test
// spoils that folder in one way per round and compares the message of CheckInstalled. The registry
// keys have fixed names, so they are deleted before the first snapshot as well as after the last.
struct TextCase {
    const char *name;
    std::string text;
    bool known;
};

class BoxTexts : public testing::TestWithParam<TextCase> {};

TEST_P(BoxTexts, OnlyTheCataloguesAndTheFixedTextsAreKnown)
{
    EXPECT_EQ(GetParam().known, faults::KnownBoxText(GetParam().text)) << GetParam().text;
}

// The entries `first` to `last` as one text, without the '!' that continues each.
std::string Chain(unsigned first, unsigned last)
{
    std::string text;
    for (unsigned id = first; id <= last; id++) {
        const char *part = CatalogueText(id);
        // Every entry but the last loses its first character, the continuation mark, so
        // Chain(1041, 1042) is entry 1041 from its second character on, followed by the whole of
        // entry 1042.
        text += id < last ? part + 1 : part;
    }
    return text;
}

// Accepted and refused texts stand in near pairs: the CRC value 0123abcd against 0123abcz, and
// entry 1006 whole against the same entry cut to 20 characters or with one space more. The
// literals are split after \xE4 because a hexadecimal escape takes in every hex digit that
// follows, and the next letter, d, is one.
INSTANTIATE_TEST_SUITE_P(
    Cases, BoxTexts,
    testing::Values(
        TextCase{"PlainEntry", CatalogueText(1006), true},
        TextCase{"EntryWithItsArgument", scenario::TextWith(1019, "C:\\Program Files\\Corvex\\README.TXT"), true},
        TextCase{"EntryWithAnEmptyArgument", scenario::TextWith(1017, ""), true},
        TextCase{"CrcWithHexadecimalValues",
                 "Archiv besch\xE4" "digt: Datei CXDATA.BIN: Fehlerhafter CRC 0123abcd (sollte ffffffff sein)", true},
        TextCase{"CrcWithOtherThanHexadecimal",
                 "Archiv besch\xE4" "digt: Datei CXDATA.BIN: Fehlerhafter CRC 0123abcz (sollte ffffffff sein)", false},
        TextCase{"WholeChain", Chain(1039, 1042), true},
        TextCase{"ChainFromItsMiddle", Chain(1041, 1042), true},
        TextCase{"FixedTextWithItsNumber", "Internal error: string resource not found: 1021", true},
        TextCase{"FixedTextWithoutItsNumber", "Internal error: string resource not found: ", false},
        TextCase{"ErrorRunning", "Error running C:\\Program Files\\Corvex\\CORVEX32.EXE", true},
        TextCase{"EmptyText", "", false},
        TextCase{"EntryCutShort", std::string(CatalogueText(1006)).substr(0, 20), false},
        TextCase{"EntryWithMore", std::string(CatalogueText(1006)) + " ", false},
        TextCase{"SystemText", "Die Datei wurde nicht gefunden.", false}),
    [](const testing::TestParamInfo<TextCase> &info) { return std::string(info.param.name); });

TEST(FailureEnd, IsText1006AndNothingElse)
{
    EXPECT_TRUE(faults::IsFailureEnd(CatalogueText(1006)));
    EXPECT_FALSE(faults::IsFailureEnd(CatalogueText(1005)));
    // A line feed after the right text must already be refused, so the judge has to compare the
    // whole text and not just its beginning.
    EXPECT_FALSE(faults::IsFailureEnd(std::string(CatalogueText(1006)) + "\n"));
}

// Looks for a whole change line, so the wording and the upper-case name must match exactly.
bool Has(const std::vector<std::string> &changes, const std::string &change)
{
    return std::find(changes.begin(), changes.end(), change) != changes.end();
}

// The judge's change lines carry paths and key names in upper case, so expected names pass through
// here before they are compared. The text is taken by value and changed in place; the caller's
// string stays as it was.
std::string Upper(std::string text)
{
    CharUpperBuffA(&text[0], DWORD(text.size()));
    return text;
}

// Other tests may write to the same prefix meanwhile: the cases look for their own
// changes only.
TEST(Snapshots, SeeFilesAndKeysWrittenOutsideTheAllowedPlacesOnly)
{
    std::string base = scenario::FreshFolder("fault-snapshots");
    std::string scratch = base + "scratch\\";  // on C: here, but allowed below
    CreateDirectoryA(scratch.c_str(), nullptr);
    std::string allowed = base + "allowed\\";
    CreateDirectoryA(allowed.c_str(), nullptr);
    const char *outsideKey = "Software\\cxtest-fault-snapshots";
    const char *allowedKey = "Software\\cxtest-fault-snapshots-allowed";
    // Keys left by a run that was broken off would already be in the first snapshot, and creating
    // them again would then not count as a creation.
    scenario::DeleteKeyTree(HKEY_CURRENT_USER, outsideKey);
    scenario::DeleteKeyTree(HKEY_CURRENT_USER, allowedKey);
    ASSERT_TRUE(scenario::Exists(base + "allowed"));

    // Taken only after the scratch and allowed folders exist, so that making them is not itself
    // among the changes.
    faults::Snapshot before = faults::TakeSnapshot(scratch);
    ASSERT_TRUE(before.whole);
    // A snapshot that saw next to nothing would let the checks for absent names pass without
    // proving anything; this demands a registry walk of real size.
    EXPECT_GT(before.keys.size(), 100u);
    // CREATE_NEW fails when the file exists, so a handle here proves that the file was made
    // between the two snapshots.
    HANDLE file = CreateFileA((base + "outside.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    CloseHandle(file);
    file = CreateFileA((allowed + "inside.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    CloseHandle(file);
    HKEY key;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyA(HKEY_CURRENT_USER, outsideKey, &key));
    // The size of 2 counts the digit and its terminator.
    RegSetValueExA(key, "v", 0, REG_SZ, reinterpret_cast<const BYTE *>("1"), 2);
    RegCloseKey(key);
    // RegCreateKeyA also makes the missing keys on the way, so this creates the allowed key and a
    // key below it; neither may be reported.
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyA(HKEY_CURRENT_USER, (std::string(allowedKey) + "\\sub").c_str(), &key));
    RegCloseKey(key);
    faults::Snapshot after = faults::TakeSnapshot(scratch);
    // The keys go as soon as the second snapshot holds them, ahead of the expectations, so a
    // failed comparison leaves none behind.
    scenario::DeleteKeyTree(HKEY_CURRENT_USER, outsideKey);
    scenario::DeleteKeyTree(HKEY_CURRENT_USER, allowedKey);

    // Allowed folders and allowed keys are separate lists. The outside file lies in the parent of
    // both allowed folders, which must not cover it.
    std::vector<std::string> changes =
        faults::Changes(before, after, {allowed, scratch}, {std::string("HKCU\\") + allowedKey});
    EXPECT_TRUE(Has(changes, "file " + Upper(base + "outside.txt") + " created"));
    EXPECT_TRUE(Has(changes, "registry key " + Upper(std::string("HKCU\\") + outsideKey) + " created"));
    // By the case's own names: other tests' scratch keys come and go meanwhile.
    for (const std::string &change : changes) {
        EXPECT_EQ(std::string::npos, change.find(Upper(allowed))) << change;
        EXPECT_EQ(std::string::npos, change.find(Upper(scratch))) << change;
        // The outside key's name is only the beginning of this longer one, so its own expected
        // line does not match the search.
        EXPECT_EQ(std::string::npos, change.find(Upper(std::string("HKCU\\") + allowedKey))) << change;
    }
    scenario::DeleteTree(base);
}

// A key above an allowed one may be created for it, empty; a value written into it, or
// into one that existed, is a change like any other.
TEST(Snapshots, KeysAboveAnAllowedKeyMayBeCreatedButTheirValuesMayNotChange)
{
    std::string base = scenario::FreshFolder("fault-snapshots-parents");
    std::string scratch = base + "scratch\\";
    CreateDirectoryA(scratch.c_str(), nullptr);
    const std::string top = "Software\\cxtest-fault-parents";
    const std::string made = top + "\\made";                // created above the allowed key
    const std::string allowedKey = made + "\\granted";
    // A sibling of the top key and not a key below it: deleting the top key's tree in each round
    // leaves this one standing.
    const std::string kept = "Software\\cxtest-fault-parents-kept";  // exists before the run
    scenario::DeleteKeyTree(HKEY_CURRENT_USER, top.c_str());
    scenario::DeleteKeyTree(HKEY_CURRENT_USER, kept.c_str());
    HKEY key;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyA(HKEY_CURRENT_USER, kept.c_str(), &key));
    RegSetValueExA(key, "old", 0, REG_SZ, reinterpret_cast<const BYTE *>("1"), 2);
    RegCloseKey(key);
    // The second entry is never created. It is listed only to make the kept key one that lies
    // above an allowed key.
    const std::vector<std::string> allowed = {"HKCU\\" + allowedKey, "HKCU\\" + kept + "\\granted"};

    struct Write {
        const char *what;
        std::string key;    // the key that gets a value, below HKCU
        bool seen;          // the judge names it
    } writes[] = {
        {"into the allowed key", allowedKey, false},
        {"into a key created above it", made, true},
        {"into the top key created above it", top, true},
        {"into an existing key above an allowed one", kept, true},
    };
    // Each round takes its own pair of snapshots, and the clean-up at its end restores the
    // starting state: the top key is gone and the kept key holds just its old value.
    for (const Write &write : writes) {
        faults::Snapshot before = faults::TakeSnapshot(scratch);
        ASSERT_TRUE(before.whole);
        // Done in every round, whichever key is written next: it creates the top and middle keys
        // on the way, so each round also has empty parents that must go unreported.
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyA(HKEY_CURRENT_USER, allowedKey.c_str(), &key));
        RegSetValueExA(key, "v", 0, REG_SZ, reinterpret_cast<const BYTE *>("1"), 2);
        RegCloseKey(key);
        // The key exists by now in all four cases, so this merely opens it, and the value written
        // below is the one thing that differs between rounds.
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyA(HKEY_CURRENT_USER, write.key.c_str(), &key));
        RegSetValueExA(key, "written", 0, REG_SZ, reinterpret_cast<const BYTE *>("2"), 2);
        RegCloseKey(key);
        faults::Snapshot after = faults::TakeSnapshot(scratch);
        scenario::DeleteKeyTree(HKEY_CURRENT_USER, top.c_str());
        if (RegOpenKeyA(HKEY_CURRENT_USER, kept.c_str(), &key) == ERROR_SUCCESS) {
            // Only the added value is removed. The key must outlive the round, or the last case
            // would see it created instead of changed.
            RegDeleteValueA(key, "written");
            RegCloseKey(key);
        }

        std::vector<std::string> ours;
        // The upper-case marker is part of both the top key's and the kept key's name, so changes
        // to either are collected while those of other tests drop out.
        for (const std::string &change : faults::Changes(before, after, {scratch}, allowed))
            if (change.find("CXTEST-FAULT-PARENTS") != std::string::npos)
                ours.push_back(change);
        std::vector<std::string> expected;
        // The middle and top keys are absent from the first snapshot and so count as created,
        // while the kept key was there and counts as changed. A value in the top key must give the
        // single line for that key, ending in "created", with no line for the empty middle key.
        bool created = write.key == made || write.key == top;
        if (write.seen)
            expected.push_back("registry key " + Upper("HKCU\\" + write.key) + (created ? " created" : " changed"));
        // Whole lists are compared, so an extra line fails the case just as a lacking one does.
        EXPECT_EQ(expected, ours) << write.what;
    }
    // Created empty, the keys above are no change.
    faults::Snapshot before = faults::TakeSnapshot(scratch);
    // The same creation without any value: now neither the parents nor the allowed key may appear.
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyA(HKEY_CURRENT_USER, allowedKey.c_str(), &key));
    RegCloseKey(key);
    faults::Snapshot after = faults::TakeSnapshot(scratch);
    scenario::DeleteKeyTree(HKEY_CURRENT_USER, top.c_str());
    scenario::DeleteKeyTree(HKEY_CURRENT_USER, kept.c_str());
    for (const std::string &change : faults::Changes(before, after, {scratch}, allowed))
        EXPECT_EQ(std::string::npos, change.find("CXTEST-FAULT-PARENTS")) << change;
    scenario::DeleteTree(base);
}

// An installed sample, as the setup leaves it, from the install scenarios' media.
class InstalledCheck : public testing::Test {
protected:
    void SetUp() override
    {
        medium_ = scenario::BuildFolder() + "tests\\install\\media\\sample\\";
        std::string product = scenario::BuildFolder() + "tests\\install\\media\\product\\";
        // A folder of each case's own: the cases may run side by side.
        folder_ = scenario::FreshFolder(std::string("fault-installed-") +
                                        testing::UnitTest::GetInstance()->current_test_info()->name());
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA((product + "*").c_str(), &found);
        ASSERT_NE(INVALID_HANDLE_VALUE, search);
        do {
            // The main program is renamed from CORVEX32.EX_ during the copy, since the stamps
            // below and the check look for it as CORVEX32.EXE.
            std::string name = found.cFileName;
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                CopyFileA((product + name).c_str(),
                          (folder_ + (name == "CORVEX32.EX_" ? "CORVEX32.EXE" : name)).c_str(), FALSE);
        } while (FindNextFileA(search, &found));
        FindClose(search);
        // Each file with its entry's time, as the engine stamps it.
        FILETIME program = {};
        // Stamps come after the copying because CopyFileA gives the copy its source's write time.
        // The main program's time is kept on the way for the documentation files.
        for (const faults::SetupEntry &entry : faults::SetupEntries(medium_)) {
            Stamp(folder_ + entry.name, entry.stamp);
            if (entry.name == "CORVEX32.EXE")
                program = entry.stamp;
        }
        for (const char *name : {"README.TXT", "CORVEX.TXT", "LICENSE.TXT", "VENDOR.TXT", "WHATSNEW.TXT",
                                 "FILE_ID.DIZ", "ORDER.TXT"}) {
            CopyFileA((medium_ + name).c_str(), (folder_ + name).c_str(), FALSE);
            Stamp(folder_ + name, program);
        }
        CopyFileA(stub_.c_str(), (folder_ + "CXSHLSTB.DLL").c_str(), FALSE);
        // The stub takes its time from SETUP.EXE on the medium, not from the main program as the
        // documentation files do.
        Stamp(folder_ + "CXSHLSTB.DLL", scenario::WriteTime(medium_ + "SETUP.EXE"));
    }
    void TearDown() override { scenario::DeleteTree(folder_); }

    static void Stamp(const std::string &path, const FILETIME &time)
    {
        // OPEN_EXISTING keeps a mistyped or missing name from creating an empty file. The two null
        // times below leave creation and access time alone, so only the last write time changes.
        HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        SetFileTime(file, nullptr, nullptr, &time);
        CloseHandle(file);
    }

    std::string Check() { return faults::CheckInstalled(folder_, medium_, stub_); }

    std::string medium_, folder_;
    std::string stub_ = scenario::BuildFolder() + "shlstub\\CXSHLSTB.DLL";
};

TEST_F(InstalledCheck, AWholeInstallPasses)
{
    // The baseline for the damage cases: it shows that the folder SetUp builds has no fault of its
    // own that could hide or mimic theirs.
    EXPECT_EQ("", Check());
}

TEST_F(InstalledCheck, EveryKindOfDamageIsNamed)
{
    struct Damage {
        const char *expected;
        std::function<void(const std::string &)> apply;
    };
    const Damage damages[] = {
        {"CXDATA.BIN is damaged (its CRC differs from setup.cx)",
         [](const std::string &folder) {
             HANDLE file = CreateFileA((folder + "CXDATA.BIN").c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0,
                                       nullptr);
             DWORD written = 0;
             // Overwrites the first byte and keeps the length, so the content alone gives the
             // damage away. The write also moves the file's time, yet the expected message names
             // just the CRC: the content is judged ahead of the stamp.
             WriteFile(file, "?", 1, &written, nullptr);
             CloseHandle(file);
         }},
        {"CORVEX32.EXE is missing", [](const std::string &folder) { DeleteFileA((folder + "CORVEX32.EXE").c_str()); }},
        {"the documentation file LICENSE.TXT is missing",
         [](const std::string &folder) { DeleteFileA((folder + "LICENSE.TXT").c_str()); }},
        {"the documentation file ORDER.TXT does not carry the main program's stamp",
         [](const std::string &folder) { Stamp(folder + "ORDER.TXT", FILETIME{0, 0x01D00000}); }},
        {"CXSHLSTB.DLL is missing or not the stub library",
         [](const std::string &folder) { DeleteFileA((folder + "CXSHLSTB.DLL").c_str()); }},
        // A program file with the extraction's time, and the main program's stamp wrong
        // together with the documentation files that took it.
        {"CXDATA.BIN does not carry its stamp from setup.cx",
         [](const std::string &folder) { Stamp(folder + "CXDATA.BIN", FILETIME{0, 0x01D00000}); }},
        {"CORVEX32.EXE does not carry its stamp from setup.cx",
         [](const std::string &folder) {
             FILETIME wrong{0, 0x01D00000};
             // With the program alone restamped, the documentation files would disagree with it as
             // well. Giving all of them the same wrong time leaves the program's difference from
             // setup.cx as the one fault.
             Stamp(folder + "CORVEX32.EXE", wrong);
             for (const char *name : {"README.TXT", "CORVEX.TXT", "LICENSE.TXT", "VENDOR.TXT", "WHATSNEW.TXT",
                                      "FILE_ID.DIZ", "ORDER.TXT"})
                 Stamp(folder + name, wrong);
         }},
        {"CXSHLSTB.DLL does not carry SETUP.EXE's stamp",
         [](const std::string &folder) { Stamp(folder + "CXSHLSTB.DLL", FILETIME{0, 0x01D00000}); }},
    };
    for (const Damage &damage : damages) {
        // The fixture has already run SetUp once for the test; running it again in each round
        // copies and stamps the files anew, so that the damage of one round does not reach the
        // next.
        SetUp();
        damage.apply(folder_);
        // The message must match in full, so each kind of damage has to be reported under its own
        // name and with nothing added.
        EXPECT_EQ(damage.expected, Check());
    }
}

}  // namespace
