// The check of a finished install: the archive's central directory gives each entry's
// name, CRC-32 and time, which the installed file must match; the other files of the
// medium (besides SETUP.EXE and setup.cx) are the documentation files.
#include "tests/faults/installed.h"

#include <windows.h>

#include <string.h>

#include <vector>

#include "tests/support/scenario.h"

namespace faults {

namespace {

// CRC-32 of ZIP (PKWARE APPNOTE 4.4.7): polynomial 0xEDB88320, reflected.
unsigned long Crc32(const std::string &bytes)
{
    // The register starts as all ones, so that zero bytes at the start of a file also alter the
    // result; the last step inverts it again.
    unsigned long crc = 0xFFFFFFFFul;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        // `0ul - (crc & 1)` is all ones when the low bit is set and zero otherwise, so the
        // polynomial is mixed in only for a set bit, without a branch.
        for (int bit = 0; bit < 8; bit++)
            crc = (crc >> 1) ^ (0xEDB88320ul & (0ul - (crc & 1)));
    }
    return crc ^ 0xFFFFFFFFul;
}

// Reads `size` bytes (at most 4) from `at`, lowest byte first: 50 4B 05 06 gives 0x06054b50. It
// checks no bounds, so the caller must know that `at + size` lies within `bytes`.
unsigned Little(const std::string &bytes, size_t at, int size)
{
    unsigned value = 0;
    for (int i = size - 1; i >= 0; i--)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// The time the engine gives a file of the entry's MS-DOS date and time, taken as local
// time; zero when the system takes no such time.
FILETIME DosStamp(unsigned date, unsigned time)
{
    FILETIME local = {}, utc = {};
    if (!DosDateTimeToFileTime(WORD(date), WORD(time), &local) || !LocalFileTimeToFileTime(&local, &utc))
        return FILETIME{};
    return utc;
}

// The entries of the central directory (APPNOTE 4.3.12, 4.3.16); empty when the
// archive has none that can be read.
std::vector<SetupEntry> CentralDirectory(const std::string &archive)
{
    std::vector<SetupEntry> entries;
    // The end record's size without its comment. In an archive of 1000 bytes the search starts at
    // 978 and goes backwards, as a comment of unknown length may follow the record.
    const size_t endSize = 22;
    if (archive.size() < endSize)
        return entries;
    size_t end = archive.size() - endSize;
    while (end > 0 && Little(archive, end, 4) != 0x06054b50u)
        end--;
    // The loop also stops at offset 0 without having tested it, so the signature is checked once
    // more here.
    if (Little(archive, end, 4) != 0x06054b50u)
        return entries;
    size_t at = Little(archive, end + 16, 4);
    unsigned count = Little(archive, end + 10, 2);
    // The count alone is not relied on: a header that is cut off or lacks its signature ends the
    // walk, and the entries read until then are returned.
    for (unsigned i = 0; i < count && at + 46 <= archive.size() && Little(archive, at, 4) == 0x02014b50u; i++) {
        unsigned nameLength = Little(archive, at + 28, 2);
        unsigned extraLength = Little(archive, at + 30, 2);
        unsigned commentLength = Little(archive, at + 32, 2);
        if (at + 46 + nameLength > archive.size())
            break;
        std::string name = archive.substr(at + 46, nameLength);
        // The main program is installed under another name than its entry's. The fixed spelling
        // matters too, as CheckInstalled looks for exactly this name to get the program's stamp.
        if (lstrcmpiA(name.c_str(), "CORVEX32.EX_") == 0)
            name = "CORVEX32.EXE";
        entries.push_back({name, Little(archive, at + 16, 4),
                           DosStamp(Little(archive, at + 14, 2), Little(archive, at + 12, 2))});
        // The next header follows the three variable fields: a name of 12 bytes with no extra
        // field or comment makes a step of 58.
        at += 46 + nameLength + extraLength + commentLength;
    }
    return entries;
}

}  // namespace

std::vector<SetupEntry> SetupEntries(const std::string &medium)
{
    return CentralDirectory(scenario::ReadFile(medium + "setup.cx"));
}

std::string CheckInstalled(const std::string &folder, const std::string &medium, const std::string &stub)
{
    std::vector<SetupEntry> entries = SetupEntries(medium);
    if (entries.empty())
        return "setup.cx of the medium lists no entries";
    // Set while the entries are checked and needed for the documentation files below, so the
    // entries must come first.
    FILETIME program = {};
    for (const SetupEntry &entry : entries) {
        const std::string &name = entry.name;
        std::string path = folder + name;
        if (!scenario::Exists(path))
            return name + " is missing";
        if (Crc32(scenario::ReadFile(path)) != entry.crc)
            return name + " is damaged (its CRC differs from setup.cx)";
        if (!scenario::SameTime(scenario::WriteTime(path), entry.stamp))
            return name + " does not carry its stamp from setup.cx";
        if (name == "CORVEX32.EXE")
            program = entry.stamp;
    }
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((medium + "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return "the medium cannot be listed";
    std::string fault;
    // A fault ends the loop instead of returning at once, so that the search handle is closed on
    // every path. `continue` goes on to the loop's condition, which fetches the next file.
    do {
        std::string name = found.cFileName;
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || lstrcmpiA(name.c_str(), "SETUP.EXE") == 0 ||
            lstrcmpiA(name.c_str(), "setup.cx") == 0)
            continue;
        std::string path = folder + name;
        if (!scenario::Exists(path))
            fault = "the documentation file " + name + " is missing";
        else if (scenario::ReadFile(path) != scenario::ReadFile(medium + name))
            fault = "the documentation file " + name + " differs from the medium's";
        else if (!scenario::SameTime(scenario::WriteTime(path), program))
            fault = "the documentation file " + name + " does not carry the main program's stamp";
    } while (fault.empty() && FindNextFileA(search, &found));
    FindClose(search);
    if (!fault.empty())
        return fault;
    if (scenario::ReadFile(folder + "CXSHLSTB.DLL") != scenario::ReadFile(stub))
        return "CXSHLSTB.DLL is missing or not the stub library";
    if (!scenario::SameTime(scenario::WriteTime(folder + "CXSHLSTB.DLL"), scenario::WriteTime(medium + "SETUP.EXE")))
        return "CXSHLSTB.DLL does not carry SETUP.EXE's stamp";
    return std::string();
}

}  // namespace faults
