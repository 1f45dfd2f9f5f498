// cxzip: stores every file below a folder in a ZIP archive, the way the medium's setup.cx
// is made. Names are relative, '/'-separated, in the OEM code page; times are the files'
// modification times as local MS-DOS time, or one time for all. Each file is streamed:
// memory stays the same whatever the sizes.
//   cxzip [options] ARCHIVE FOLDER      (cxzip without arguments lists the options)
#include "tools/cxzip/product.h"
#include "tools/cxzip/zipstream.h"

#include <errno.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Returns the exit status for a wrong call, so that main can write `return Usage();` wherever it
// turns an argument down. The text is a printf format: the %%s in it prints as %s.
int Usage()
{
    fprintf(stderr,
            "usage: cxzip [-p PASSWORD-FILE | -P PASSWORD] [-0] [-D] [-N] [-T TIME] [--progress[-fd N]]\n"
            "             [--medium MAIN=STORED --doc NAME... --setup-file NAME... --longest-folder N]\n"
            "             [--check] [--list MANIFEST] ARCHIVE FOLDER\n"
            "  -p FILE      encrypt every entry (traditional encryption) with the password read\n"
            "               from FILE, e.g. a pipe <(printf %%s ...): never on a command line\n"
            "  -P PASSWORD  the same from the command line, for test archives only (every\n"
            "               local user sees it in the process list); empty: none\n"
            "  -0           store instead of deflating\n"
            "  -D           write data descriptors (flag bit 3)\n"
            "  -N           data descriptors without their signature (12 bytes)\n"
            "  -T TIME      every entry's time is TIME (seconds since 1970) as a clock time in\n"
            "               UTC, the same in every time zone; else each file's own, local\n"
            "  --progress   a line on standard error that follows the work (one line that\n"
            "               updates on a terminal, a plain line every few seconds otherwise,\n"
            "               every CXZIP_PROGRESS_SECONDS when set); --progress-fd N: on N\n"
            "  --medium MAIN=STORED  the rules of a medium's setup.cx: names the setup can\n"
            "               install into one folder, MAIN stored as STORED, hidden files left\n"
            "               out; each offending file is named with its rule before anything is\n"
            "               written. --doc and --setup-file name files the setup writes\n"
            "               there too, --longest-folder the longest install folder it accepts\n"
            "  --check      judge and list only; ARCHIVE is not written (give -)\n"
            "  --list FILE  the manifest: a line for each entry (the installed name, its size,\n"
            "               CRC-32 and the product file), '-' for standard output\n"
            "Standard output: the hidden files left out, the file count and bytes.\n");
    return 1;
}

// The progress of the work, shown on standard error when asked.
struct Progress {
    // One global object, because ShowProgress is handed to ZipFileWriter::AddFile as a function
    // that takes only a byte count. main fills in the totals after the product folder is read and
    // before the first file is worked on.
    bool on = false, terminal = false;
    FILE *to = stderr;
    // doneBefore is the sum of the sizes of the files already finished; the bytes of the current
    // file come in as ShowProgress's argument and are added there.
    uint64_t totalBytes = 0, doneBefore = 0;
    size_t totalFiles = 0, files = 0;
    // Both in seconds: the gap between two plain lines, and the Now() at which the last line was
    // written.
    double every = 5, last = 0;
} Shown;

// Seconds on the monotonic clock. Its zero point is arbitrary, so only the difference of two calls
// means something, and setting the system's time during a run does not disturb the progress.
double Now()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// `fileBytes` is how much of the current file is done, not the size of the last chunk. FileCrc
// calls this after each chunk, so a call that comes too early ends at the time test before any
// formatting.
void ShowProgress(uint64_t fileBytes)
{
    if (!Shown.on)
        return;
    double now = Now();
    if (now - Shown.last < (Shown.terminal ? 0.2 : Shown.every))
        return;
    Shown.last = now;
    uint64_t done = Shown.doneBefore + fileBytes;
    // A product without bytes would divide by zero and counts as 100 %. Otherwise the result is
    // rounded down: 3 MB done of 8 MB gives 300 / 8 = 37 %.
    unsigned percent = Shown.totalBytes ? unsigned(done * 100 / Shown.totalBytes) : 100;
    // On a terminal the carriage return goes back to the line's start and ESC [ K clears what a
    // longer text left behind; elsewhere each text ends in a line feed. The shift by 20 gives MB
    // of 1048576 bytes.
    fprintf(Shown.to, "%scxzip: %zu of %zu files, %llu of %llu MB (%u %%)%s", Shown.terminal ? "\r" : "",
            Shown.files, Shown.totalFiles, (unsigned long long)(done >> 20),
            (unsigned long long)(Shown.totalBytes >> 20), percent, Shown.terminal ? "\033[K" : "\n");
    // The terminal's line has no line feed, so a buffered stream would hold it back without this.
    fflush(Shown.to);
}

// Takes the file as bytes, less a single line feed at its end: "abc\n\n" gives "abc\n", and a
// carriage return stays part of the password.
bool ReadPassword(const char *file, std::string *password)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return false;
    password->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!password->empty() && password->back() == '\n')
        password->pop_back();
    return !in.bad();
}

// The CRC-32 of a file, read in chunks (for --check).
bool FileCrc(const std::string &path, uint32_t *crc, std::string *error)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *error = "cannot read " + path + ": " + strerror(errno);
        return false;
    }
    std::vector<unsigned char> buffer(256 * 1024);
    // Without a buffer crc32 returns the start value, which is also the result for an empty file.
    uLong c = crc32(0L, Z_NULL, 0);
    uint64_t read = 0;
    for (;;) {
        ssize_t n = ::read(fd, buffer.data(), buffer.size());
        // A signal can interrupt the read before any byte has come; that is no failure, so the
        // read is repeated.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            *error = "cannot read " + path + ": " + strerror(errno);
            // Closed only after the message is built, since close may change errno.
            close(fd);
            return false;
        }
        if (n == 0)
            break;
        c = crc32(c, buffer.data(), uInt(n));
        read += uint64_t(n);
        ShowProgress(read);
    }
    close(fd);
    *crc = uint32_t(c);
    return true;
}

// Accepts a whole decimal number from 0 up. strtoll must have used the entire text, so "" and
// "12x" fail. errno is cleared first because strtoll sets it on overflow but does not reset it on
// success. *value is written even when the result is false.
bool Number(const char *text, long long *value)
{
    char *end = nullptr;
    errno = 0;
    *value = strtoll(text, &end, 10);
    return *text && !*end && errno == 0 && *value >= 0;
}

}  // namespace

int main(int argc, char **argv)
{
    ZipStyle style;
    MediumRules rules;
    bool check = false, fixedTime = false;
    long long when = 0;
    std::string list;
    int i = 1;
    // A lone "-" ends the options, so that `--check - FOLDER` can give it as ARCHIVE.
    for (; i < argc && argv[i][0] == '-' && argv[i][1] != '\0'; i++) {
        std::string a = argv[i];
        // An option that needs a value but stands last matches no branch and ends in Usage.
        bool value = i + 1 < argc;
        if (a == "-P" && value) {
            style.password = argv[++i];
        } else if (a == "-p" && value) {
            if (!ReadPassword(argv[++i], &style.password)) {
                fprintf(stderr, "cxzip: cannot read the password from %s: %s\n", argv[i], strerror(errno));
                return 1;
            }
        } else if (a == "-0") {
            style.stored = true;
        } else if (a == "-D") {
            style.descriptor = true;
        } else if (a == "-N") {
            style.descriptor = true;
            style.descriptorSignature = false;
        } else if (a == "-T" && value) {
            if (!Number(argv[++i], &when))
                return Usage();
            fixedTime = true;
        } else if (a == "--progress") {
            Shown.on = true;
        } else if (a == "--progress-fd" && value) {
            long long fd = 0;
            if (!Number(argv[++i], &fd) || !(Shown.to = fdopen(int(fd), "w")))
                return Usage();
            Shown.on = true;
        } else if (a == "--medium" && value) {
            std::string pair = argv[++i];
            size_t equals = pair.find('=');
            // The first '=' splits the pair: "A.EXE=B.DAT" makes A.EXE the main program and B.DAT
            // its name in the archive.
            if (equals == std::string::npos)
                return Usage();
            rules.on = true;
            rules.mainProgram = pair.substr(0, equals);
            rules.mainStored = pair.substr(equals + 1);
        } else if (a == "--doc" && value) {
            rules.docs.push_back(argv[++i]);
        } else if (a == "--setup-file" && value) {
            rules.setupFiles.push_back(argv[++i]);
        } else if (a == "--longest-folder" && value) {
            long long n = 0;
            // The limit keeps the room for a name in NameFaults positive: 259 - 1 - 250 leaves 8
            // characters. A negative room would turn into a huge size_t there and let every name
            // pass.
            if (!Number(argv[++i], &n) || n > 250)
                return Usage();
            rules.longestFolder = int(n);
        } else if (a == "--check") {
            check = true;
        } else if (a == "--list" && value) {
            list = argv[++i];
        } else {
            return Usage();
        }
    }
    if (argc - i != 2)
        return Usage();
    const std::string archive = argv[i];
    const std::string folder = argv[i + 1];

    std::vector<ProductFile> files;
    std::vector<std::string> faults;
    std::vector<LeftOut> leftOut;
    // The whole folder is judged first. All faults are printed together, and a single one ends the
    // run before the manifest or the archive is created.
    ReadProduct(folder, rules, &files, &faults, &leftOut);
    for (const std::string &fault : faults)
        fprintf(stderr, "cxzip: %s\n", fault.c_str());
    if (!faults.empty())
        return 1;
    for (const ProductFile &file : files)
        Shown.totalBytes += file.size;
    Shown.totalFiles = files.size();
    Shown.terminal = isatty(fileno(Shown.to));
    if (const char *every = getenv("CXZIP_PROGRESS_SECONDS"))
        Shown.every = atof(every);
    // The interval counts from here, so a run shorter than it shows no line on the way.
    Shown.last = Now();

    FILE *manifest = nullptr;
    if (!list.empty()) {
        // The "x" makes fopen fail when the file exists, so an earlier manifest is not
        // overwritten.
        manifest = list == "-" ? stdout : fopen(list.c_str(), "wx");
        if (!manifest) {
            fprintf(stderr, "cxzip: cannot create %s: %s\n", list.c_str(), strerror(errno));
            return 1;
        }
        fprintf(manifest, "# name\tbytes\tCRC-32\tproduct file\n");
    }

    ZipFileWriter zip;
    if (!check && !zip.Create(archive)) {
        fprintf(stderr, "cxzip: %s\n", zip.Error().c_str());
        return 1;
    }
    for (const ProductFile &file : files) {
        // Counted before the work, so the line reads "1 of 20" while the first file is being read.
        Shown.files++;
        uint16_t date, time;
        ToDosTime(fixedTime ? when : file.mtime, &date, &time, fixedTime);
        std::string source = folder + "/" + file.path;
        uint32_t crc = 0;
        std::string error;
        bool ok;
        if (check) {
            // Without a manifest nobody needs the CRC, and --check then leaves the contents
            // unread.
            ok = !manifest || FileCrc(source, &crc, &error);
        } else {
            ok = zip.AddFile(source, file.stored, date, time, style, ShowProgress);
            error = zip.Error();
            crc = ok ? zip.LastCrc() : 0;
        }
        if (!ok) {
            // The progress line is still open on the terminal; the line feed keeps the error from
            // being written into it.
            if (Shown.on && Shown.terminal)
                fputc('\n', Shown.to);
            fprintf(stderr, "cxzip: %s\n", error.c_str());
            if (!check)
                unlink(archive.c_str());
            return 1;
        }
        Shown.doneBefore += file.size;
        if (manifest)
            fprintf(manifest, "%s\t%llu\t%08x\t%s\n",
                    rules.on && file.stored == rules.mainStored ? rules.mainProgram.c_str()
                                                                : file.installed.c_str(),
                    (unsigned long long)file.size, unsigned(crc), file.path.c_str());
    }
    // The archive is complete only after Finish, so a failure here removes the file just as a
    // failed entry does.
    if (!check && !zip.Finish()) {
        fprintf(stderr, "cxzip: %s\n", zip.Error().c_str());
        unlink(archive.c_str());
        return 1;
    }
    if (Shown.on && Shown.terminal && Shown.totalFiles)
        fprintf(Shown.to, "\rcxzip: %zu files, %llu MB\033[K\n", Shown.totalFiles,
                (unsigned long long)(Shown.totalBytes >> 20));
    // Buffered lines may reach the disk only at fclose, so a full disk can show up here first. The
    // finished archive stays.
    if (manifest && manifest != stdout && fclose(manifest) != 0) {
        fprintf(stderr, "cxzip: cannot write %s: %s\n", list.c_str(), strerror(errno));
        return 1;
    }
    // With the manifest on standard output the summary is left out, so that a reader of the
    // manifest gets its lines alone.
    if (rules.on && list != "-") {
        for (const LeftOut &hidden : leftOut)
            printf("left out\t%s\t%llu\n", hidden.path.c_str(), (unsigned long long)hidden.files);
        printf("files\t%zu\nbytes\t%llu\n", files.size(), (unsigned long long)Shown.totalBytes);
    }
    return 0;
}
