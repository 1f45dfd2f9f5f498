// The product folder as the setup will install it. Names are judged in the form the
// setup creates them: the entry's last component, in code page 850 in the archive and
// created in code page 1252 by the Windows rules, in one folder whose path has up to
// `longestFolder` characters.
#include "tools/cxzip/product.h"

#include "unzip/codepages.h"
#include "unzip/engine.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>

namespace fs = std::filesystem;

namespace {

constexpr int kLongestPath = 259;                     // a Windows path beside its terminator
constexpr size_t kLongestStored = EntryNameSize - 1;  // what the engine reads of a name
constexpr uint64_t kLargestEntry = 0xffffffffu;       // 32-bit sizes, no zip64
constexpr size_t kMostEntries = 0xffff;               // the end record's count

// Windows device names, judged on the part before the first dot with blanks dropped.
bool IsDevice(const std::string &name)
{
    // Without a dot, find gives npos and substr takes the whole name. "nul.tar.gz" is judged as
    // "NUL", and "con .txt" as "CON" once the blank is dropped.
    std::string base = name.substr(0, name.find('.'));
    while (!base.empty() && base.back() == ' ')
        base.pop_back();
    for (char &c : base)
        c = char(toupper(static_cast<unsigned char>(c)));
    static const char *const devices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$", "CLOCK$"};
    for (const char *device : devices)
        if (base == device)
            return true;
    // Exactly one digit must follow: COM1 is a device, COM10 is not. The last three comparisons
    // are the superscript digits 1, 2 and 3, each two bytes in UTF-8, which Windows takes as port
    // numbers too.
    if ((base.rfind("COM", 0) == 0 || base.rfind("LPT", 0) == 0) && base.size() >= 4) {
        std::string digit = base.substr(3);
        return digit == "0" || (digit.size() == 1 && digit[0] >= '1' && digit[0] <= '9') ||
               digit == "\xc2\xb9" || digit == "\xc2\xb2" || digit == "\xc2\xb3";
    }
    return false;
}

// The upper case Windows compares names in, over the characters both code pages hold.
unsigned Upper(unsigned c)
{
    if (c >= 'a' && c <= 'z')
        return c - 32;
    // In this range upper and lower case lie 32 apart, as 0xe4 and 0xc4 do for the a-umlaut. 0xf7
    // is the division sign and has no upper case.
    if (c >= 0xe0 && c <= 0xfe && c != 0xf7)
        return c - 32;
    // The y with diaeresis has its capital outside Latin-1, which is why Folded needs two bytes
    // for a character.
    if (c == 0xff)
        return 0x178;
    return c;
}

// Makes the key under which Collisions groups names: two names get the same key when Windows would
// take them for one. Each character becomes two bytes, low byte first, so "a" and "A" both give
// 0x41 0x00. The key holds zero bytes and must not be handled as a C string.
std::string Folded(const std::string &oem)
{
    std::string key;
    for (unsigned char b : oem) {
        unsigned c = Upper(OemToUnicode(b));
        key += char(c & 0xff);
        key += char(c >> 8);
    }
    return key;
}

std::string Quoted(const std::string &text)
{
    return "\"" + text + "\"";
}

// The rules a file's own name breaks, joined; empty when it breaks none.
std::string NameFaults(const std::string &name, const MediumRules &rules)
{
    std::vector<std::string> broken;
    char oem[1024];
    if (!Utf8ToOem(oem, sizeof oem, name.c_str())) {
        broken.push_back("its name is no UTF-8 text of code page 850's characters, the "
                         "code page of names in setup.cx");
    } else {
        std::string missing;
        // ASCII is the same in both code pages, so only bytes from 0x80 up are looked up.
        // Box-drawing characters, for example, exist in code page 850 but not in 1252.
        for (const unsigned char *p = reinterpret_cast<unsigned char *>(oem); *p; p++)
            if (*p >= 0x80 && UnicodeToAnsi(OemToUnicode(*p)) < 0) {
                // Each such character is turned back into UTF-8 by itself, so that the message
                // shows it as the user typed it.
                char one[8] = {};
                char single[2] = {char(*p), 0};
                OemToUtf8(one, sizeof one, single);
                missing += one;
            }
        if (!missing.empty())
            broken.push_back("its name holds " + Quoted(missing) + ", which code page 1252, "
                             "in which the setup creates the file, lacks");
    }
    // Collected over the whole name, so that one message lists each forbidden character once,
    // however often it occurs.
    std::string invalid;
    bool control = false, backslash = false;
    for (unsigned char c : name) {
        if (c < 0x20)
            control = true;
        else if (c == '\\')
            backslash = true;
        else if (strchr("<>:\"|?*", c) && invalid.find(char(c)) == std::string::npos)
            invalid += char(c);
    }
    if (!invalid.empty())
        broken.push_back("its name holds " + Quoted(invalid) + ", which Windows does not allow in a file name");
    if (control)
        broken.push_back("its name holds a control character, which Windows does not allow in a file name");
    if (backslash)
        broken.push_back("its name holds a backslash, which Windows takes for a folder separator");
    if (IsDevice(name))
        broken.push_back("its name is that of a Windows device (" +
                         name.substr(0, name.find('.')) + "), whatever follows a dot");
    // A file "readme." would be created as "readme", under another name than the one listed.
    if (!name.empty() && (name.back() == '.' || name.back() == ' '))
        broken.push_back(std::string("its name ends with a ") + (name.back() == '.' ? "dot" : "blank") +
                         ", which Windows drops");
    // The 1 is the separator between folder and name. With folders of up to 100 characters, 259 -
    // 1 - 100 leaves 158 for the name.
    int room = kLongestPath - 1 - rules.longestFolder;
    size_t characters = 0;
    // Counts characters, not bytes: UTF-8 continuation bytes have the form 10xxxxxx and are passed
    // over, so a three-letter name with one umlaut has four bytes and counts 3.
    for (unsigned char c : name)
        characters += (c & 0xc0) != 0x80;
    if (characters > size_t(room))
        broken.push_back("its name has " + std::to_string(characters) + " characters, more than " +
                         "the " + std::to_string(room) + " a product file's name may have: the " +
                         "setup installs into folders of up to " +
                         std::to_string(rules.longestFolder) + " characters, and a path has at most " +
                         std::to_string(kLongestPath));
    std::string joined;
    for (const std::string &rule : broken)
        joined += (joined.empty() ? "" : "; ") + rule;
    return joined;
}

// Compares byte by byte. The sizes must be tested first, since std::equal reads as many bytes of b
// as a has.
bool SameNoCase(const std::string &a, const std::string &b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return toupper(static_cast<unsigned char>(x)) == toupper(static_cast<unsigned char>(y));
           });
}

// Works on the lists of its caller and owns only the root path. Walk must have filled `files`
// before Collisions is called, which compares the entries with each other.
struct Walker {
    const MediumRules &rules;
    fs::path root;
    std::vector<ProductFile> *files;
    std::map<std::string, std::string> *faults;  // by path, in path order
    std::vector<LeftOut> *leftOut;

    // A path that breaks several rules keeps one line, with the rules joined by "; ".
    void Fault(const std::string &path, const std::string &rule)
    {
        std::string &line = (*faults)[path];
        line += (line.empty() ? "" : "; ") + rule;
    }

    // Counts the files of a hidden folder that is left out, at any depth. Symbolic links are
    // neither counted nor followed, and an error ends the count with what was found so far.
    static uint64_t CountFiles(const fs::path &folder)
    {
        uint64_t count = 0;
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(folder, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
            count += it->is_regular_file(ec) && !it->is_symlink(ec);
        return count;
    }

    // Goes down depth first. `prefix` is empty for the product folder itself and otherwise ends in
    // "/", so that prefix + name is the path relative to it.
    void Walk(const fs::path &folder, const std::string &prefix)
    {
        std::error_code ec;
        std::vector<std::string> names;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
            names.push_back(it->path().filename().string());
        // A folder whose listing fails part way is reported and contributes no files at all.
        if (ec) {
            Fault(prefix.empty() ? "." : prefix, "cannot be read: " + ec.message());
            return;
        }
        // The file system lists names in no fixed order. ReadProduct sorts the files again, but
        // the order of `leftOut` comes from here alone.
        std::sort(names.begin(), names.end());
        for (const std::string &name : names) {
            fs::path path = folder / name;
            std::string relative = prefix + name;
            struct stat st {};
            // lstat looks at a link itself, so a link to a folder is not taken for a folder and
            // cannot lead the walk into a circle.
            if (lstat(path.c_str(), &st) != 0) {
                Fault(relative, std::string("cannot be read: ") + strerror(errno));
                continue;
            }
            bool folderEntry = S_ISDIR(st.st_mode);
            // Only a medium leaves hidden entries out; without its rules they are stored like
            // others. This comes before the other tests, so a hidden link or device is listed as
            // left out and is no fault.
            if (rules.on && name[0] == '.') {
                leftOut->push_back({relative + (folderEntry ? "/" : ""),
                                    folderEntry ? CountFiles(path) : 1});
                continue;
            }
            if (folderEntry) {
                Walk(path, relative + "/");
                continue;
            }
            if (S_ISLNK(st.st_mode)) {
                if (rules.on) {
                    std::error_code target;
                    fs::path to = fs::read_symlink(path, target);
                    Fault(relative, "is a symbolic link (to " + to.string() + (fs::exists(path, target) ? "" : ", which does not exist") +
                                    "): put the file itself there");
                    continue;
                }
                // Without the medium's rules a link to a file is stored as that file. stat
                // overwrites `st`, so the size and time taken below are the target's.
                if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
                    continue;  // a link to no file is no file to store
            } else if (!S_ISREG(st.st_mode)) {
                if (rules.on)
                    Fault(relative, "is no regular file (a pipe, socket or device)");
                continue;
            }
            // `stored` is filled in below. The installed name is the bare name without its
            // folders, which is why files from different folders can collide.
            ProductFile file{relative, "", name, uint64_t(st.st_size), int64_t(st.st_mtime)};
            // The empty prefix limits this to the top folder: a file of the same name further down
            // is stored under its own path.
            if (rules.on && prefix.empty() && name == rules.mainProgram) {
                file.stored = rules.mainStored;
            } else {
                char oem[65536];
                if (!Utf8ToOem(oem, sizeof oem, relative.c_str())) {
                    // With the rules on, a fault in the file's own name is reported further down.
                    // If NameFaults finds none, the text that cannot be converted must be in a
                    // folder's name.
                    if (!rules.on)
                        Fault(relative, "name not in code page 850");
                    else if (NameFaults(name, rules).empty())
                        Fault(relative, "a folder's name on its path is no UTF-8 text of "
                                        "code page 850's characters, the code page of names in setup.cx");
                }
                file.stored = oem;
            }
            if (rules.on) {
                std::string rule = NameFaults(name, rules);
                if (!rule.empty())
                    Fault(relative, rule);
                // Code page 850 has one byte for each character, so the size in bytes is the
                // number of characters.
                if (file.stored.size() > kLongestStored)
                    Fault(relative, "its path in setup.cx has " + std::to_string(file.stored.size()) +
                                    " characters, more than the " + std::to_string(kLongestStored) +
                                    " the setup reads of a name");
                if (file.size > kLargestEntry)
                    Fault(relative, "has " + std::to_string(file.size) + " bytes, more than the " +
                                    std::to_string(kLargestEntry) + " an entry of setup.cx can "
                                    "hold (its sizes have 32 bits)");
                // Asked now, so that an unreadable file is named with the other faults and not
                // found halfway through the archive.
                if (access(path.c_str(), R_OK) != 0)
                    Fault(relative, std::string("cannot be read: ") + strerror(errno));
            }
            // Added even with faults, so that Collisions sees every file and one run reports as
            // much as possible.
            files->push_back(file);
        }
    }

    // Names the install would give two files, or a file and a documentation file or one
    // the setup writes: each file of such a pair is named with the other.
    void Collisions()
    {
        // Folded name: each path installed under it, with its name as spelled.
        std::map<std::string, std::vector<std::pair<std::string, std::string>>> byName;
        for (const ProductFile &file : *files) {
            // The main program takes up two names in the install folder, so another file may clash
            // with either of them.
            std::vector<std::string> names{file.installed};
            if (file.stored == rules.mainStored && file.installed == rules.mainProgram)
                names.push_back(rules.mainStored);  // extracted under it, renamed last
            for (const std::string &name : names) {
                // A name that cannot be converted has no key and is passed over; NameFaults has
                // already reported it.
                char oem[1024];
                if (Utf8ToOem(oem, sizeof oem, name.c_str()))
                    byName[Folded(oem)].push_back({file.path, name});
            }
        }
        for (const ProductFile &file : *files) {
            for (const std::string &doc : rules.docs)
                if (SameNoCase(file.installed, doc))
                    Fault(file.path, "is named like the documentation file " + doc +
                                     ", whose copy would overwrite it");
            for (const std::string &own : rules.setupFiles)
                if (SameNoCase(file.installed, own))
                    Fault(file.path, "is named like " + own + ", which the setup writes itself");
        }
        // Each group is one name in the install folder. "a/Readme.txt" and "b/README.TXT" share a
        // key, and each of the two gets a fault that names the other.
        for (auto &[key, group] : byName) {
            if (group.size() < 2)
                continue;
            for (const auto &[path, name] : group) {
                std::string others;
                bool caseOnly = false;
                for (const auto &[other, otherName] : group)
                    if (other != path) {
                        others += (others.empty() ? "" : ", ") + other;
                        // One other spelling in the group is enough to choose the message about
                        // letter case; with equal spellings the files clash only because their
                        // folders are dropped.
                        caseOnly |= otherName != name;
                    }
                if (caseOnly)
                    Fault(path, "Windows takes its name " + name + " for that of " + others +
                                " (they differ in letter case alone): one would overwrite the other");
                else
                    Fault(path, "installs as " + name + ", as " + others +
                                " does: the setup puts every file into one folder");
            }
        }
    }
};

}  // namespace

// The results are added to the caller's lists. `files` is filled even when there are faults, so
// the caller must look at `faults` before using it.
void ReadProduct(const std::string &folder, const MediumRules &rules,
                 std::vector<ProductFile> *files, std::vector<std::string> *faults,
                 std::vector<LeftOut> *leftOut)
{
    std::map<std::string, std::string> byPath;
    Walker walker{rules, folder, files, &byPath, leftOut};
    struct stat st {};
    if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        // The second stat tells the two causes apart: if it fails, errno says why; if it succeeds,
        // the path exists but is no folder.
        faults->push_back(folder + ": cannot be read: " + strerror(stat(folder.c_str(), &st) ? errno : ENOTDIR));
        return;
    }
    walker.Walk(folder, "");
    // Without the rules the entries keep their folders, so equal names in different folders do not
    // meet.
    if (rules.on) {
        walker.Collisions();
        if (files->size() > kMostEntries)
            faults->push_back("the folder holds " + std::to_string(files->size()) +
                              " files, more than the " + std::to_string(kMostEntries) +
                              " entries setup.cx can count");
    }
    // Byte order of the whole relative path, the main program by its stored name.
    auto key = [&rules](const ProductFile &f) {
        // A path equal to the main program's name has no "/" and so lies in the top folder, the
        // same file to which Walk gave the stored name.
        return rules.on && f.path == rules.mainProgram ? rules.mainStored : f.path;
    };
    // Walk's order is not this one: it goes through folder "a" before it reaches "a.txt", while by
    // whole paths "a.txt" comes before "a/x", because '.' is 0x2e and '/' is 0x2f.
    std::sort(files->begin(), files->end(),
              [&key](const ProductFile &a, const ProductFile &b) { return key(a) < key(b); });
    // The map is in path order, so the same folder gives the same list of faults each time, one
    // line for each path.
    for (const auto &[path, rule] : byPath)
        faults->push_back(path + ": " + rule);
}
