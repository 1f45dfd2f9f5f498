// cxzip: stores every file below a folder in a ZIP archive, the way the medium's setup.cx
// is made. Names are relative, '/'-separated, in the OEM code page; times are the files'
// modification times as local MS-DOS time.
//   cxzip [-P PASSWORD] [-0] [-D] [-N] ARCHIVE FOLDER
#include "unzip/codepages.h"
#include "tools/cxzip/zipwriter.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

int Usage()
{
    fprintf(stderr,
            "usage: cxzip [-P PASSWORD] [-0] [-D] [-N] ARCHIVE FOLDER\n"
            "  -P PASSWORD  encrypt every entry (traditional encryption); empty: none\n"
            "  -0           store instead of deflating\n"
            "  -D           write data descriptors (flag bit 3)\n"
            "  -N           data descriptors without their signature (12 bytes)\n");
    return 1;
}

}  // namespace

int main(int argc, char **argv)
{
    std::string password;
    bool stored = false, descriptors = false, bareDescriptors = false;
    int i = 1;
    for (; i < argc && argv[i][0] == '-' && argv[i][1] != '\0'; i++) {
        if (strcmp(argv[i], "-P") == 0 && i + 1 < argc)
            password = argv[++i];
        else if (strcmp(argv[i], "-0") == 0)
            stored = true;
        else if (strcmp(argv[i], "-D") == 0)
            descriptors = true;
        else if (strcmp(argv[i], "-N") == 0)
            descriptors = bareDescriptors = true;
        else
            return Usage();
    }
    if (argc - i != 2)
        return Usage();
    const std::string archive = argv[i];
    const fs::path folder = argv[i + 1];

    std::error_code ec;
    std::vector<std::string> names;
    for (auto it = fs::recursive_directory_iterator(folder, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_regular_file(ec))
            names.push_back(fs::relative(it->path(), folder).generic_string());
    }
    if (ec) {
        fprintf(stderr, "cxzip: cannot read %s: %s\n", folder.c_str(), ec.message().c_str());
        return 1;
    }
    std::sort(names.begin(), names.end());

    ZipWriter zip;
    for (const std::string &name : names) {
        fs::path path = folder / name;
        std::ifstream in(path, std::ios::binary);
        std::ostringstream content;
        content << in.rdbuf();
        struct stat st {};
        if (!in || stat(path.c_str(), &st) != 0) {
            fprintf(stderr, "cxzip: cannot read %s\n", path.c_str());
            return 1;
        }
        char oem[65536];
        if (!Utf8ToOem(oem, sizeof oem, name.c_str())) {
            fprintf(stderr, "cxzip: name not in code page 850: %s\n", name.c_str());
            return 1;
        }
        ZipEntry e;
        e.name = oem;
        e.data = content.str();
        e.method = stored ? 0 : 8;
        e.password = password;
        e.descriptor = descriptors;
        e.descriptorSignature = !bareDescriptors;
        ToDosTime(st.st_mtime, &e.dosDate, &e.dosTime);
        zip.Add(e);
    }
    zip.Finish();
    if (!zip.Save(archive)) {
        fprintf(stderr, "cxzip: cannot write %s\n", archive.c_str());
        return 1;
    }
    return 0;
}
