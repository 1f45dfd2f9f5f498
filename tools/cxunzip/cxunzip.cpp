// cxunzip: the extraction engine from the command line, for people and scripts.
//   cxunzip [-t] [-d DIR] [-f] [-s] [-c] [-o OFFSET] [-P PASSWORD | -p FILE] [-v] ARCHIVE [NAME...]
// Exit status: 0 completed, 2 or 99 the run's result code after an abort, 1 refused or
// called wrongly. Each text the engine would show in a box is one line on stderr.
#include "tools/cxunzip/console.h"
#include "unzip/seam.h"
#include "unzip/unzip.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

namespace {

int Usage()
{
    fprintf(stderr,
            "usage: cxunzip [-t] [-d DIR] [-f] [-s] [-c] [-o OFFSET] [-P PASSWORD | -p FILE] "
            "[-v] ARCHIVE [NAME...]\n"
            "  -t  test only          -d DIR  output folder (default: current folder)\n"
            "  -f  keep folders       -s      skip empty entries\n"
            "  -c  report CRC errors  -o N    first record at byte N\n"
            "  -P  password           -v      one line per decoded entry\n"
            "  -p FILE  the password read from FILE (a pipe: never on a command line)\n");
    return 1;
}

// The whole file, less one line end at its end.
bool ReadPassword(const char *file, std::string *password)
{
    FILE *in = fopen(file, "rb");
    if (!in)
        return false;
    char chunk[256];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, in)) > 0)
        password->append(chunk, n);
    bool ok = !ferror(in);
    fclose(in);
    if (!password->empty() && (*password)[password->size() - 1] == '\n')
        password->erase(password->size() - 1);
    return ok;
}

void PrintMessage(const char *text)
{
    WriteTextLine(stderr, text);
}

void PrintEntry(const char *name, unsigned method, uint32_t crc, uint32_t recorded,
                InflateResult result)
{
    WriteName(stdout, name);
    if (result == InflateNotRun)
        printf("\t%u\t%08x\t%08x\t-\n", method, unsigned(crc), unsigned(recorded));
    else
        printf("\t%u\t%08x\t%08x\t%d\n", method, unsigned(crc), unsigned(recorded), result);
}

bool ParseOffset(const char *text, uint32_t *offset)
{
    char *end = nullptr;
    unsigned long long value = strtoull(text, &end, 0);
    if (!*text || *end || text[0] == '-' || value > 0xffffffffull)
        return false;
    *offset = uint32_t(value);
    return true;
}

}  // namespace

int main(int argc, char **argv)
{
    StartConsole();
    ExtractOptions options;
    memset(&options, 0, sizeof options);
    bool testOnly = false, verbose = false;
    std::string folder, password, archive;
    std::vector<std::string> names;

    int i = 1;
    for (; i < argc && argv[i][0] == '-' && argv[i][1] != '\0'; i++) {
        const char *a = argv[i];
        if (strcmp(a, "--") == 0) {
            i++;
            break;
        }
        if (strcmp(a, "-t") == 0) {
            testOnly = true;
        } else if (strcmp(a, "-f") == 0) {
            options.keepFolders = 1;
        } else if (strcmp(a, "-s") == 0) {
            options.skipEmpty = 1;
        } else if (strcmp(a, "-c") == 0) {
            options.reportCrcErrors = 1;
        } else if (strcmp(a, "-v") == 0) {
            verbose = true;
        } else if (strcmp(a, "-d") == 0 && i + 1 < argc) {
            if (!ArgumentToAnsi(argv[++i], folder))
                return Usage();
        } else if (strcmp(a, "-o") == 0 && i + 1 < argc) {
            if (!ParseOffset(argv[++i], &options.startOffset))
                return Usage();
        } else if (strcmp(a, "-p") == 0 && i + 1 < argc) {
            // From a file or a pipe, so that it never stands on a command line.
            if (!ReadPassword(argv[++i], &password))
                return Usage();
            options.hasPassword = 1;
        } else if (strcmp(a, "-P") == 0 && i + 1 < argc) {
            // The password's bytes are taken as they are: archives are encrypted with bytes.
            password = argv[++i];
            options.hasPassword = 1;
        } else {
            return Usage();
        }
    }
    if (i >= argc || !ArgumentToAnsi(argv[i], archive))
        return Usage();
    for (i++; i < argc; i++) {
        std::string name;
        if (!ArgumentToAnsi(argv[i], name))
            return Usage();
        names.push_back(name);
    }

    // The name list as the engine takes it: a link, then the name and its zero byte.
    std::vector<std::vector<char>> nodes(names.size());
    NameListNode *head = nullptr;
    for (size_t n = names.size(); n-- > 0;) {
        nodes[n].assign(sizeof(NameListNode) + names[n].size() + 1, '\0');
        NameListNode *node = reinterpret_cast<NameListNode *>(nodes[n].data());
        node->next = head;
        memcpy(node->name, names[n].c_str(), names[n].size() + 1);
        head = node;
    }

    options.archivePath = archive.c_str();
    options.outputFolder = testOnly ? nullptr : folder.c_str();
    options.nameList = head;
    options.password = password.c_str();
    EngineMessageSink = PrintMessage;
    if (verbose)
        EntryDecodedHook = PrintEntry;

    if (ExtractArchive(&options) == 0)
        return 1;
    fflush(stdout);
    return options.resultCode;
}
