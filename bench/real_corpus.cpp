// The benchmark's second corpus: real files that are not ours, this machine's own
// programs, libraries and documentation, taken in name order under fixed budgets, so that
// the same machine gives the same corpus. Each file is named after its path, made unique
// without regard to case and fit for a Windows file name, so that a flat extraction keeps
// them all.
#include "bench/corpus.h"

#include <stdio.h>

#include <algorithm>
#include <filesystem>
#include <set>

namespace fs = std::filesystem;

namespace {

struct Source {
    const char *root;
    const char *folder;     // the product folder the files go to
    uint64_t budget;        // bytes taken from it
};
const Source Sources[] = {
    {"/usr/bin", "bin", 38u << 20},
    {"/usr/lib/x86_64-linux-gnu", "lib", 42u << 20},
    {"/usr/share/doc", "doc", 18u << 20},
};
constexpr uintmax_t LargestFile = 8u << 20;
constexpr size_t LongestName = 80;

// The path below the root as one file name: separators and characters Windows refuses
// become '_', and the name keeps its last LongestName characters.
std::string FlatName(const fs::path &relative)
{
    std::string name = relative.generic_string();
    for (char &c : name)
        if (c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' ||
            c == '>' || c == '|' || static_cast<unsigned char>(c) < 32 ||
            static_cast<unsigned char>(c) >= 127)
            c = '_';
    if (name.size() > LongestName)
        name = name.substr(name.size() - LongestName);
    while (!name.empty() && (name.back() == '.' || name.back() == ' '))
        name.back() = '_';
    return name;
}

std::string Lower(std::string s)
{
    for (char &c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

bool ReadWhole(const fs::path &path, std::string *data)
{
    FILE *f = fopen(path.c_str(), "rb");
    if (!f)
        return false;
    data->clear();
    char chunk[65536];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, f)) > 0)
        data->append(chunk, n);
    bool ok = !ferror(f);
    fclose(f);
    return ok;
}

}  // namespace

std::vector<CorpusFile> RealCorpus()
{
    std::vector<CorpusFile> files;
    std::set<std::string> taken;  // the names in lower case
    for (const Source &source : Sources) {
        std::vector<fs::path> paths;
        std::error_code ec;
        for (fs::recursive_directory_iterator it(source.root, fs::directory_options::skip_permission_denied, ec), end;
             it != end; it.increment(ec)) {
            if (ec)
                break;
            if (it->is_symlink(ec) || !it->is_regular_file(ec))
                continue;
            uintmax_t size = it->file_size(ec);
            if (!ec && size > 0 && size <= LargestFile)
                paths.push_back(it->path());
        }
        std::sort(paths.begin(), paths.end());
        uint64_t taken_bytes = 0;
        for (const fs::path &path : paths) {
            CorpusFile f;
            if (!ReadWhole(path, &f.data) || taken_bytes + f.data.size() > source.budget)
                continue;
            f.folder = source.folder;
            std::string base = FlatName(path.lexically_relative(source.root));
            f.name = base;
            for (int n = 2; taken.count(Lower(f.name)); n++)
                f.name = base + "_" + std::to_string(n);
            taken.insert(Lower(f.name));
            taken_bytes += f.data.size();
            files.push_back(std::move(f));
        }
    }
    return files;
}
