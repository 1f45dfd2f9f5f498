// Whole runs of ExtractArchive on archives the tests write: the record walk, the skip
// rules and the output paths, the entry pipeline, the driver's refusals and clean-up.
// The same cases run in both builds: natively and, on the Windows seam, under Wine.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "unzip/engine.h"
#include "tests/unzip/harness.h"
#include "base/progress_messages.h"
#include "base/textids.h"
#include "tools/cxzip/zipwriter.h"

namespace {

ZipEntry Entry(const std::string &name, const std::string &data, uint16_t method = 8)
{
    ZipEntry e;
    e.name = name;
    e.data = data;
    e.method = method;
    return e;
}

std::string Archive(const std::vector<ZipEntry> &entries, bool finish = true)
{
    ZipWriter zip;
    for (const ZipEntry &e : entries)
        zip.Add(e);
    if (finish)
        zip.Finish();
    return zip.Bytes();
}

std::string Pattern(size_t size, uint32_t seed = 1)
{
    std::string data(size, '\0');
    for (size_t i = 0; i < size; i++) {
        seed = seed * 1103515245u + 12345u;
        data[i] = char(seed >> 24);
    }
    return data;
}

// One run over `bytes`, written as arch.zip in a scratch folder, into its "out" folder
// (or test-only when `out` is false).
struct Fixture {
    ScratchFolder scratch;
    std::string archive, out;
    ExtractOptions options{};
    std::vector<std::string> decoded;  // EntryDecodedHook's names

    bool currentFolder = false;  // extract into the current folder (""), made "out"

    explicit Fixture(const std::string &bytes, bool extract = true)
    {
        archive = scratch / "arch.zip";
        out = scratch / "out";
        MakeFolder(out);
        WriteFile(archive, bytes);
        options.archivePath = archive.c_str();
        options.outputFolder = extract ? out.c_str() : nullptr;
    }
    RunRecord Go()
    {
        Current = this;
        EntryDecodedHook = [](const char *name, unsigned, uint32_t, uint32_t, InflateResult) {
            Current->decoded.push_back(name);
        };
        std::string saved = CurrentFolder();
        if (currentFolder) {
            options.outputFolder = "";
            if (!EnterFolder(out))
                ADD_FAILURE() << "cannot enter " << out;
        }
        RunRecord r = RunExtract(options);
        if (currentFolder && !EnterFolder(saved))
            ADD_FAILURE() << "cannot go back to " << saved;
        EntryDecodedHook = nullptr;
        return r;
    }
    std::vector<std::string> Output() const
    {
        std::vector<std::string> names;
        for (const std::string &n : scratch.List())
            if (n.rfind("out/", 0) == 0)
                names.push_back(n.substr(4));
        return names;
    }
    static Fixture *Current;
};
Fixture *Fixture::Current;

// The bytes of one local entry alone, as they would follow in an archive; listed nowhere.
std::string LocalEntryBytesOf(const ZipEntry &e)
{
    ZipWriter zip;
    zip.Add(e);
    return zip.Bytes();
}

std::string Backslashed(std::string path)
{
    for (char &c : path)
        if (c == '/')
            c = '\\';
    return path;
}

TEST(ArchiveRun, ExtractsEveryFileEntryInLocalOrderPastTheDirectory)
{
    std::vector<ZipEntry> entries = {Entry("b.txt", "bee"), Entry("a.bin", Pattern(70000), 0),
                                     Entry("c.txt", std::string(100000, 'c'))};
    Fixture f(Archive(entries) + "anything after the end record is never read");
    RunRecord r = f.Go();
    EXPECT_EQ(r.returned, 1);
    EXPECT_EQ(r.resultCode, 0);
    EXPECT_TRUE(r.messages.empty());
    EXPECT_EQ(r.names, (std::vector<std::string>{"b.txt", "a.bin", "c.txt"}));
    for (const ZipEntry &e : entries)
        EXPECT_TRUE(ReadFile(f.out + "/" + e.name) == e.data) << e.name;
}

// Where CRC errors are not reported, garbage between records is passed over by the scan;
// where they are, a record must begin where the one before ended (text 1034).
TEST(ArchiveRun, PassesOverGarbageOnlyWhereDamageIsNotReported)
{
    struct Case {
        const char *what;
        std::string between;
        bool descriptor, signature;
        bool damaged;  // where CRC errors are reported
    } cases[] = {
        {"one byte", "x", false, false, true},
        {"three bytes", "PK\x03", false, false, true},
        {"seven bytes with a descriptor's signature", "PK\x07\x08PK\x03", false, false, true},
        {"descriptor with signature", "", true, true, false},
        {"descriptor without signature", "", true, false, false},
        {"short descriptor and garbage", "zz", true, false, true},
    };
    for (const Case &c : cases) {
        ZipEntry first = Entry("one.txt", "first entry");
        first.descriptor = c.descriptor;
        first.descriptorSignature = c.signature;
        ZipWriter zip;
        zip.Add(first);
        zip.AddBytes(c.between);
        zip.Add(Entry("two.txt", "second entry"));
        zip.Finish();
        for (uint16_t report : {0, 1}) {
            Fixture f(zip.Bytes());
            f.options.reportCrcErrors = report;
            RunRecord r = f.Go();
            if (report == 1 && c.damaged) {
                EXPECT_EQ(r.resultCode, EXTRACT_FAILED) << c.what;
                EXPECT_EQ(r.messages, std::vector<std::string>{Text(TEXT_BAD_HEADER)}) << c.what;
                EXPECT_EQ(f.Output(), std::vector<std::string>{"one.txt"}) << c.what;
            } else {
                EXPECT_EQ(r.resultCode, 0) << c.what << report;
                EXPECT_TRUE(r.messages.empty()) << c.what << report;
                EXPECT_EQ(f.Output(), (std::vector<std::string>{"one.txt", "two.txt"})) << c.what;
                EXPECT_EQ(ReadFile(f.out + "/two.txt"), "second entry") << c.what;
            }
        }
    }
}

// One damaged bit that makes the walk meet no record where one must begin: the entry
// behind it is lost to the scan, so where CRC errors are reported the run fails instead.
TEST(ArchiveRun, AnEntryLostToDamageEndsTheRunWhereDamageIsReported)
{
    std::string whole = Archive({Entry("one.txt", "first entry"), Entry("two.txt", "second entry"),
                                 Entry("three.txt", "third entry")});
    size_t second = whole.find("PK\x03\x04", 4);
    ASSERT_NE(second, std::string::npos);
    std::string flipped = whole;
    flipped[second + 2] = '\x02';  // PK\2\4: no signature at all
    std::string longer = whole;
    ASSERT_EQ(longer[18] & 0x10, 0);
    longer[18] ^= 0x10;  // one's compressed size 16 bytes too long: into two's header
    for (const std::string &bytes : {flipped, longer}) {
        for (uint16_t report : {0, 1}) {
            Fixture f(bytes);
            f.options.reportCrcErrors = report;
            RunRecord r = f.Go();
            if (report == 1) {
                EXPECT_EQ(r.resultCode, EXTRACT_FAILED);
                EXPECT_EQ(r.messages, std::vector<std::string>{Text(TEXT_BAD_HEADER)});
                EXPECT_EQ(f.Output(), std::vector<std::string>{"one.txt"});
            } else {
                // The scan finds the third header and two.txt is lost, as the scan must.
                EXPECT_EQ(r.resultCode, 0);
                EXPECT_EQ(f.Output(), (std::vector<std::string>{"one.txt", "three.txt"}));
            }
        }
    }
}

// The bytes after an entry with flag bit 3 are a descriptor of 16 bytes (12 without its
// signature); its fields are never taken for a record, whatever they read like.
TEST(ArchiveRun, TheWalkGoesOnAfterTheDataDescriptor)
{
    const std::string fakes = std::string("PK\x05\x06") + "PK\x03\x04" + "PK\x05\x06";
    struct Case {
        const char *what;
        bool signature;      // the descriptor begins with its signature
        std::string fields;  // written over the descriptor's CRC and sizes, if any
        bool drop;           // no descriptor at all follows the data
        std::vector<std::string> lenient, strict;  // extracted; empty strict: text 1034
    } cases[] = {
        {"fields that read like signatures", true, fakes, false, {"next.txt", "one.txt"},
         {"next.txt", "one.txt"}},
        {"without signature, a size that reads like the end record", false,
         std::string("\x11\x22\x33\x44\x0b\x00\x00\x00PK\x05\x06", 12), false,
         // The scan starts where the descriptor began and takes the size for the end.
         {"one.txt"}, {"next.txt", "one.txt"}},
        {"flag bit 3 and no descriptor", true, "", true, {"next.txt", "one.txt"}, {}},
    };
    for (const Case &c : cases) {
        ZipEntry one = Entry("one.txt", "first entry", 0);
        one.descriptor = true;
        one.descriptorSignature = c.signature;
        std::string first = LocalEntryBytesOf(one);
        size_t size = first.size() - (c.signature ? 16 : 12);
        if (c.drop)
            first.resize(size);
        else if (!c.fields.empty())
            first.replace(first.size() - c.fields.size(), c.fields.size(), c.fields);
        std::string bytes = first + Archive({Entry("next.txt", "next")});
        for (uint16_t report : {0, 1}) {
            Fixture f(bytes);
            f.options.reportCrcErrors = report;
            RunRecord r = f.Go();
            const std::vector<std::string> &expected = report ? c.strict : c.lenient;
            if (expected.empty()) {
                EXPECT_EQ(r.messages, std::vector<std::string>{Text(TEXT_BAD_HEADER)}) << c.what;
                EXPECT_EQ(f.Output(), std::vector<std::string>{"one.txt"}) << c.what;
            } else {
                EXPECT_EQ(r.resultCode, 0) << c.what << report;
                EXPECT_TRUE(r.messages.empty()) << c.what << report;
                EXPECT_EQ(f.Output(), expected) << c.what << report;
            }
        }
    }
}

TEST(ArchiveRun, DamagedArchivesEndWithTheirTextAndKeepFinishedFiles)
{
    std::string whole = Archive({Entry("done.txt", "finished"), Entry("cut.bin", Pattern(90000), 0)});
    std::string unfinished = Archive({Entry("done.txt", "finished")}, false);
    struct Case {
        const char *what;
        std::string bytes;
        unsigned text;
    } cases[] = {
        {"no central directory", unfinished, TEXT_READ_FAILED},
        {"cut inside an entry's data", whole.substr(0, unfinished.size() + 60000), TEXT_READ_FAILED},
        {"cut inside a local header", unfinished + "PK\x03\x04\x14", TEXT_READ_FAILED},
        {"garbage without any signature after it", unfinished + "garbage!", TEXT_BAD_HEADER},
    };
    for (const Case &c : cases) {
        Fixture f(c.bytes);
        RunRecord r = f.Go();
        EXPECT_EQ(r.returned, 1) << c.what;
        EXPECT_EQ(r.resultCode, EXTRACT_FAILED) << c.what;
        std::string expected = c.text == TEXT_READ_FAILED ? Text(c.text, f.archive.c_str())
                                                          : Text(c.text);
        EXPECT_EQ(r.messages, std::vector<std::string>{expected}) << c.what;
        EXPECT_EQ(f.Output(), std::vector<std::string>{"done.txt"}) << c.what;
    }
}

// The engine reads the archive through a read-ahead buffer of 64 KiB, or where the
// platform maps files through views of SeamViewSize bytes. Records across their ends,
// moves outside them (forward over skipped data, back into the block before for a scan,
// a start offset beyond them) and files that end inside a record read as the file itself
// does, at either edge in both builds.
constexpr size_t ReadAheadEdge = 65536;
constexpr size_t ReadEdges[] = {ReadAheadEdge, SeamViewSize};

// A stored entry whose local entry, put first, makes the next record begin at `next`.
ZipEntry FillerUpTo(size_t next, const std::string &name = "filler.bin")
{
    return Entry(name, Pattern(next - 30 - name.size(), 7), 0);
}

TEST(ArchiveRun, RecordsAcrossTheReadAheadBuffersEdgesReadAsTheFileHoldsThem)
{
    for (size_t edge : ReadEdges) {
        SCOPED_TRACE(edge);
        const ZipEntry two = Entry("two.txt", Pattern(3000, 2));
        ZipEntry described = Entry("described.txt", "data closed by a bare descriptor", 0);
        described.descriptor = true;
        described.descriptorSignature = false;
        // The bare descriptor ends 4 bytes past the edge: the walker steps 16 bytes, meets no
        // signature and scans again from 20 bytes back, inside the block before.
        const size_t describedSize = 30 + described.name.size() + described.data.size() + 12;
        struct Case {
            const char *what;
            std::vector<ZipEntry> entries;
            std::string between;  // after the first entry
            std::vector<std::string> list;
            std::vector<std::string> extracted;
            bool damaged;  // a scan passes over it: where damage is reported the run fails
        } cases[] = {
            {"a local header across the end", {FillerUpTo(edge - 13), two}, "", {},
             {"filler.bin", "two.txt"}, false},
            {"a signature across the end", {FillerUpTo(edge - 2), two}, "", {},
             {"filler.bin", "two.txt"}, false},
            {"a name across the end", {FillerUpTo(edge - 32), two}, "", {},
             {"filler.bin", "two.txt"}, false},
            {"stored data over several fills",
             {FillerUpTo(1000), Entry("big.bin", Pattern(3 * edge + 3000, 3), 0), two}, "", {},
             {"big.bin", "filler.bin", "two.txt"}, false},
            {"a skipped entry longer than the buffer",
             {Entry("skipped.bin", Pattern(2 * edge + 20000, 4), 0), two}, "", {"two.txt"},
             {"two.txt"}, false},
            {"garbage across the end", {FillerUpTo(edge - 3), two}, "garbage", {},
             {"filler.bin", "two.txt"}, true},
            {"a scan back into the block before",
             {FillerUpTo(edge + 4 - describedSize), described, two}, "", {},
             {"described.txt", "filler.bin", "two.txt"}, false},
        };
        for (const Case &c : cases) {
            ZipWriter zip;
            zip.Add(c.entries[0]);
            zip.AddBytes(c.between);
            for (size_t i = 1; i < c.entries.size(); i++)
                zip.Add(c.entries[i]);
            zip.Finish();
            for (uint16_t report : {0, 1}) {
                NameList list(c.list);
                Fixture f(zip.Bytes());
                f.options.reportCrcErrors = report;
                if (!c.list.empty())
                    f.options.nameList = list.Head();
                RunRecord r = f.Go();
                if (report == 1 && c.damaged) {
                    EXPECT_EQ(r.resultCode, EXTRACT_FAILED) << c.what;
                    continue;
                }
                EXPECT_EQ(r.resultCode, 0) << c.what << report;
                EXPECT_TRUE(r.messages.empty()) << c.what << report;
                EXPECT_EQ(f.Output(), c.extracted) << c.what << report;
                for (const ZipEntry &e : c.entries)
                    if (std::count(c.extracted.begin(), c.extracted.end(), e.name))
                        EXPECT_EQ(ReadFile(f.out + "/" + e.name), e.data) << c.what << " " << e.name;
            }
        }

        // A start offset beyond the first buffer, not on a block's boundary.
        std::string prefix = Pattern(edge + 4461, 5);
        Fixture f(prefix + Archive({two}));
        f.options.startOffset = uint32_t(prefix.size());
        EXPECT_EQ(f.Go().resultCode, 0);
        EXPECT_EQ(ReadFile(f.out + "/two.txt"), two.data);
    }
}

TEST(ArchiveRun, AFileEndingInsideARecordNearTheReadAheadEdgeIsAReadError)
{
    struct Case {
        const char *what;
        size_t at;  // where the cut record begins
        std::string record;
    } cases[] = {
        {"a header cut at the end of the first buffer", ReadAheadEdge - 10, "PK\x03\x04\x14\0\0\0\0\0"},
        {"a header cut just past it", ReadAheadEdge + 100, "PK\x03\x04\x14"},
        {"a signature cut at it", ReadAheadEdge - 2, "PK"},
        {"a file shorter than a block", 200, "PK\x03\x04"},
        {"a header cut at the end of the first view", SeamViewSize - 10, "PK\x03\x04\x14\0\0\0\0\0"},
        {"a signature cut at the second view's end", 2 * SeamViewSize - 2, "PK"},
    };
    for (const Case &c : cases) {
        std::string bytes = Archive({FillerUpTo(c.at)}, false) + c.record;
        for (uint16_t report : {0, 1}) {
            Fixture f(bytes);
            f.options.reportCrcErrors = report;
            RunRecord r = f.Go();
            EXPECT_EQ(r.resultCode, EXTRACT_FAILED) << c.what;
            EXPECT_EQ(r.messages, std::vector<std::string>{Text(TEXT_READ_FAILED, f.archive.c_str())})
                << c.what;
            EXPECT_EQ(f.Output(), std::vector<std::string>{"filler.bin"}) << c.what;
        }
    }
}

// The read-ahead layer alone, against the file's bytes: reads of every size from
// positions in and outside the buffer or the view, across their ends, past the end of the
// file, and moves from each origin. Takes give the same bytes, where the buffer or the
// view holds them all in it, and nothing when the file ends before them. Through the
// buffer alone, and through the views where the platform has them.
TEST(ReadAhead, EveryReadGivesTheFilesBytesAndAShortCountOnlyAtItsEnd)
{
    ScratchFolder scratch;
    const std::string bytes = Pattern(2 * SeamViewSize + 3 * ReadAheadEdge + 777, 9);
    WriteFile(scratch / "file.bin", bytes);
    SeamFile saved = ArchiveFile;
    for (bool viewed : {false, true}) {
        SCOPED_TRACE(viewed);
        ArchiveFile = SeamOpenArchive((scratch / "file.bin").c_str());
        ASSERT_NE(ArchiveFile, NoFile);
        AttachArchive(0, viewed);
        uint32_t seed = 11;
        auto next = [&](uint32_t bound) {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 8) % bound;
        };
        long position = 0;
        int takenInPlace = 0;
        std::vector<char> got(ReadAheadEdge + 100);
        for (int step = 0; step < 3000; step++) {
            switch (next(6)) {
            case 0:
                position = long(next(uint32_t(bytes.size()) + 50));
                ASSERT_EQ(ArchiveSeek(position, 0), position);
                break;
            case 1: {
                long delta = long(next(200000)) - 100000;
                if (position + delta < 0) {
                    EXPECT_EQ(ArchiveSeek(delta, 1), -1) << "before the start";
                    EXPECT_EQ(ArchiveSeek(0, 1), position) << "a refused move stays";
                } else {
                    position += delta;
                    ASSERT_EQ(ArchiveSeek(delta, 1), position);
                }
                break;
            }
            case 2:
                position = long(bytes.size()) - long(next(100));
                ASSERT_EQ(ArchiveSeek(-long(bytes.size()) + position, 2), position);
                break;
            case 3: {
                unsigned count = next(2) == 0 ? next(IoChunk + 1) : next(64);
                long expected = position >= long(bytes.size())
                                    ? 0
                                    : std::min<long>(count, long(bytes.size()) - position);
                auto buffer = reinterpret_cast<unsigned char *>(got.data());
                const unsigned char *data = ArchiveTake(buffer, count);
                if (expected < long(count)) {
                    ASSERT_EQ(data, nullptr) << position << " " << count;
                } else {
                    ASSERT_NE(data, nullptr) << position << " " << count;
                    ASSERT_EQ(std::string(reinterpret_cast<const char *>(data), count),
                              bytes.substr(size_t(position), count))
                        << position << " " << count;
                    takenInPlace += data != buffer;
                }
                position += expected;
                ASSERT_EQ(ArchiveSeek(0, 1), position);
                break;
            }
            default: {
                unsigned count = next(4) == 0 ? next(uint32_t(got.size())) : next(64);
                long expected = position >= long(bytes.size())
                                    ? 0
                                    : std::min<long>(count, long(bytes.size()) - position);
                ASSERT_EQ(ArchiveRead(got.data(), count), expected) << position << " " << count;
                ASSERT_EQ(std::string(got.data(), size_t(expected)),
                          bytes.substr(size_t(std::min<long>(position, long(bytes.size()))),
                                       size_t(expected)))
                    << position << " " << count;
                position += expected;
                ASSERT_EQ(ArchiveSeek(0, 1), position);
            }
            }
        }
        EXPECT_GT(takenInPlace, 100);  // the bytes of most takes lie in the buffer or the view
        SeamClose(ArchiveFile);
    }
    ArchiveFile = saved;
}

// Another program cuts the archive short while the engine reads it. Where the engine
// views the file, what a view loses reads as zeros, and the run ends as a failed read
// does at the next view, even when the file has its bytes back by then; where the run
// reads, it ends at the short read.
TEST(ArchiveRun, AnArchiveCutShortWhileItIsReadEndsAsAFailedRead)
{
    struct Case {
        const char *what;
        size_t cutTo;
        bool restored;  // the whole file written back once the engine has read past the cut
    } cases[] = {
        {"inside the view being read", SeamViewSize / 2, false},
        {"in a later view", 2 * SeamViewSize + 1000, false},
        {"inside the view being read, then restored", SeamViewSize / 2, true},
    };
    static const Case *current;
    static std::string archive, bytes;
    static bool cut, restored;
    bytes = Archive({Entry("first.txt", "before the cut"), Entry("big.bin", Pattern(3 * SeamViewSize, 8), 0),
                     Entry("last.txt", "x")});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f(bytes);
        archive = f.archive;
        current = &c;
        cut = restored = false;
        // Cut at the first report, while the first view is held; restored at a report
        // past the cut, whose bytes the engine has read by then.
        ProgressReply = [](unsigned steps) -> intptr_t {
            if (steps == 0 && !cut)
                cut = CutFileShort(archive, long(current->cutTo));
            if (cut && current->restored && !restored && steps * MeterUnitBytes > 3 * SeamViewSize / 4) {
                WriteFile(archive, bytes);
                restored = true;
            }
            return 0;
        };
        RunRecord r = f.Go();
        if (!cut) {
            EXPECT_EQ(r.resultCode, 0);
            GTEST_SKIP() << "the system refuses to cut an archive the engine holds open";
        }
        EXPECT_EQ(restored, c.restored);
        EXPECT_EQ(r.resultCode, EXTRACT_FAILED);
        EXPECT_EQ(r.messages, std::vector<std::string>{Text(TEXT_READ_FAILED, f.archive.c_str())});
        EXPECT_EQ(r.names, (std::vector<std::string>{"first.txt", "big.bin"}));
    }
}

TEST(ArchiveRun, SkipsFolderEmptyAndNamelessEntries)
{
    ZipEntry empty = Entry("empty.txt", "", 0);
    std::vector<ZipEntry> entries = {Entry("dir/", "data of a folder entry", 0),
                                     Entry("dir\\", "more", 0), Entry("", "nameless", 0), empty,
                                     Entry("last.txt", "last")};
    for (int skipEmpty : {0, 1}) {
        Fixture f(Archive(entries));
        f.options.skipEmpty = skipEmpty;
        RunRecord r = f.Go();
        EXPECT_EQ(r.resultCode, 0);
        std::vector<std::string> expected = {"empty.txt", "last.txt"};
        if (skipEmpty)
            expected.erase(expected.begin());
        EXPECT_EQ(f.Output(), expected);
    }
}

TEST(ArchiveRun, MapsStoredNamesToOutputPaths)
{
    struct Case {
        const char *stored;
        int keepFolders;
        const char *mapped;  // below the output folder; null: skipped
    } cases[] = {
        {"dir/sub/a.txt", 0, "\\a.txt"},
        {"dir/sub/a.txt", 1, "\\dir\\sub\\a.txt"},
        {"/a.txt", 1, "\\a.txt"},
        {"/a.txt", 0, "\\\\a.txt"},
        {"../up.txt", 0, "\\up.txt"},
        {"../up.txt", 1, nullptr},
        {"dir/../../up.txt", 1, nullptr},
        {"C:up.txt", 1, nullptr},
        {"//server/up.txt", 1, nullptr},
        {"/\\up.txt", 1, nullptr},
        {"dir/..x/ok.txt", 1, "\\dir\\..x\\ok.txt"},
    };
    for (const Case &c : cases) {
        Fixture f(Archive({Entry(c.stored, "content")}));
        MakeFolder(f.out + "/dir");
        MakeFolder(f.out + "/dir/sub");
        MakeFolder(f.out + "/dir/..x");
        f.options.keepFolders = c.keepFolders;
        RunRecord r = f.Go();
        EXPECT_EQ(r.resultCode, 0) << c.stored;
        EXPECT_TRUE(r.messages.empty()) << c.stored;
        if (c.mapped)
            EXPECT_EQ(f.decoded, std::vector<std::string>{Backslashed(f.out) + c.mapped}) << c.stored;
        else
            EXPECT_TRUE(f.decoded.empty()) << c.stored;
        // Nothing lands beside the output folder: only the archive and the folder are there.
        EXPECT_EQ(f.scratch.List().size(), f.Output().size() + 2) << c.stored;
    }
}

// Archives made to write elsewhere than the output folder, to smuggle entries past the
// records, or to reach a device: what exists afterwards, the message and the code.
TEST(ArchiveRun, HostileArchivesWriteOnlyDeclaredFilesInTheOutputFolder)
{
    const std::string probe = "cxunzip-root-probe.txt";
    const std::string hidden = LocalEntryBytesOf(Entry("hidden.txt", "smuggled"));
    // A short Deflate stream, zeros to the end of the first input chunk, then a whole
    // local header and its data, all inside readme.txt's compressed size.
    ZipEntry deflated = Entry("readme.txt", "readme");
    deflated.hasRaw = true;
    deflated.raw = DeflateRaw("readme");
    deflated.raw += std::string(IoChunk - deflated.raw.size(), '\0') + hidden + std::string(100, '\0');
    // The same around a stream that Inflate refuses at once (block type 3).
    ZipEntry refused = deflated;
    refused.raw[0] = '\x07';
    refused.overrideCrc = true;
    refused.crc = 0;  // what Inflate hands on: nothing
    // A stored entry whose data hold a header.
    ZipEntry stored = Entry("readme.txt", "readme" + hidden, 0);

    struct Case {
        const char *what;
        std::string bytes;
        int keepFolders;
        bool currentFolder;
        uint16_t reportCrcErrors;
        std::vector<std::string> files;  // in the output folder afterwards
        std::string refused;             // the mapped name that text 1030 names, if any
    } cases[] = {
        {"leading slash, current folder", Archive({Entry("/" + probe, "p")}), 0, true, 1, {probe}, ""},
        {"leading backslash, current folder", Archive({Entry("\\" + probe, "p")}), 0, true, 1, {probe}, ""},
        {"leading slash kept folders, current folder", Archive({Entry("/" + probe, "p")}), 1, true, 1, {probe}, ""},
        {"deflated entry covering a header", Archive({deflated}), 0, false, 1, {"readme.txt"}, ""},
        {"undecodable entry covering a header", Archive({refused}), 0, false, 0, {"readme.txt"}, ""},
        {"stored entry covering a header", Archive({stored}), 0, false, 1, {"readme.txt"}, ""},
        {"NUL", Archive({Entry("NUL", "d")}), 0, false, 1, {}, "\\NUL"},
        {"nul.txt", Archive({Entry("dir/nul.txt", "d")}), 0, false, 1, {}, "\\nul.txt"},
        {"AUX", Archive({Entry("AUX", "d")}), 0, false, 1, {}, "\\AUX"},
        {"COM1", Archive({Entry("COM1", "d")}), 0, false, 1, {}, "\\COM1"},
        {"com9.log", Archive({Entry("com9.log", "d")}), 0, false, 1, {}, "\\com9.log"},
        {"CON", Archive({Entry("CON", "d")}), 0, false, 1, {}, "\\CON"},
        {"LPT1.dat", Archive({Entry("LPT1.dat", "d")}), 0, false, 1, {}, "\\LPT1.dat"},
        {"Prn.tar.gz", Archive({Entry("Prn.tar.gz", "d")}), 0, false, 1, {}, "\\Prn.tar.gz"},
        {"conin$", Archive({Entry("conin$", "d")}), 0, false, 1, {}, "\\conin$"},
        {"CONOUT$.txt", Archive({Entry("CONOUT$.txt", "d")}), 0, false, 1, {}, "\\CONOUT$.txt"},
        {"blanks before the dot", Archive({Entry("nul .txt", "d")}), 0, false, 1, {}, "\\nul .txt"},
        // Code page 850's superscripts, which the conversion to ANSI makes of the name.
        {"COM\xFB: COM1 once converted", Archive({Entry("COM\xFB", "d")}), 0, false, 1, {}, "\\COM\xFB"},
        {"lpt\xFD.txt", Archive({Entry("lpt\xFD.txt", "d")}), 0, false, 1, {}, "\\lpt\xFD.txt"},
        {"Com\xFC.log", Archive({Entry("Com\xFC.log", "d")}), 0, false, 1, {}, "\\Com\xFC.log"},
        {"a stream", Archive({Entry("a.txt:hidden", "d")}), 0, false, 1, {}, "\\a.txt:hidden"},
        {"a drive, current folder", Archive({Entry("C:" + probe, "d")}), 0, true, 1, {}, "C:" + probe},
        {"device folder, kept folders", Archive({Entry("nul/a.txt", "d")}), 1, false, 1, {}, "\\nul\\a.txt"},
        {"device inside, kept folders", Archive({Entry("dir/Aux.txt/b.txt", "d")}), 1, false, 1, {}, "\\dir\\Aux.txt\\b.txt"},
        {"device folder, last component only", Archive({Entry("nul/con/a.txt", "d")}), 0, false, 1, {"a.txt"}, ""},
        {"names like devices", Archive({Entry("console.txt", "1"), Entry("COM10", "2"),
                                        Entry("nul_", "3"), Entry("x.nul", "4"), Entry("LPT", "5"),
                                        Entry("COM\xFA", "6")}),  // COM and a middle dot
         0, false, 1, {"COM10", "COM\xc2\xb7", "LPT", "console.txt", "nul_", "x.nul"}, ""},
    };
    for (const Case &c : cases) {
        Fixture f(c.bytes);
        f.currentFolder = c.currentFolder;
        f.options.keepFolders = c.keepFolders;
        f.options.reportCrcErrors = c.reportCrcErrors;
        RunRecord r = f.Go();
        EXPECT_EQ(f.Output(), c.files) << c.what;
        if (c.refused.empty()) {
            EXPECT_EQ(r.resultCode, 0) << c.what;
            EXPECT_TRUE(r.messages.empty()) << c.what;
        } else {
            EXPECT_EQ(r.resultCode, EXTRACT_FAILED) << c.what;
            std::string name = (c.currentFolder ? "" : Backslashed(f.out)) + c.refused;
            EXPECT_EQ(r.messages, std::vector<std::string>{Text(TEXT_CANNOT_CREATE_OUTPUT, name.c_str())})
                << c.what;
        }
        // Nothing beside the archive and the output folder, nothing at the root.
        EXPECT_EQ(f.scratch.List().size(), f.Output().size() + 2) << c.what;
        EXPECT_FALSE(Exists("/" + probe)) << c.what;
        if (c.currentFolder && !c.files.empty())
            EXPECT_EQ(f.decoded, std::vector<std::string>{probe}) << c.what;
    }
    if (Exists("/" + probe))
        RemoveFile("/" + probe);
}

// A stored name with a zero byte in it is a damaged name: the part before the zero
// would be created in its place. Text 1030 names that part, in both modes.
TEST(ArchiveRun, ANameWithAZeroByteInsideEndsTheRunWithText1030)
{
    const std::string names[] = {std::string("x\0bbb", 5), std::string("x\0/../../evil", 13),
                                 std::string("dir/a\0.exe", 10)};
    for (const std::string &stored : names) {
        for (int keepFolders : {0, 1}) {
            for (uint16_t report : {0, 1}) {
                Fixture f(Archive({Entry("first.txt", "first"), Entry(stored, "zero", 0),
                                   Entry("next.txt", "next")}));
                f.options.keepFolders = keepFolders;
                f.options.reportCrcErrors = report;
                RunRecord r = f.Go();
                EXPECT_EQ(r.resultCode, EXTRACT_FAILED) << stored.c_str() << keepFolders << report;
                EXPECT_EQ(r.messages,
                          std::vector<std::string>{Text(TEXT_CANNOT_CREATE_OUTPUT, stored.c_str())})
                    << stored.c_str();
                EXPECT_EQ(f.Output(), std::vector<std::string>{"first.txt"}) << stored.c_str();
            }
        }
    }
}

// An entry as a streaming writer makes it: flag bit 3, CRC and sizes 0 in the local
// header, the real ones in the descriptor after the data.
ZipEntry Streamed(const std::string &name, const std::string &data, uint16_t method,
                  bool signature = true)
{
    ZipEntry e = Entry(name, data, method);
    e.descriptor = e.streamed = true;
    e.descriptorSignature = signature;
    return e;
}

// Deflate data made of stored blocks only, so that bytes put in the data stand in the
// stream as they are.
ZipEntry StreamedStoredBlocks(const std::string &name, const std::string &data, bool signature = true)
{
    ZipEntry e = Streamed(name, data, 8, signature);
    e.hasRaw = true;
    e.raw = DeflateRaw(data, 0);
    return e;
}

// The descriptor of the first entry of `bytes` (which ends `size` data bytes after a
// header of `nameLength` name bytes) gets `fields` written over its CRC and sizes.
std::string WithDescriptorFields(std::string bytes, size_t descriptorAt, const std::string &fields)
{
    bytes.replace(descriptorAt, fields.size(), fields);
    return bytes;
}

std::string Le32(uint32_t v)
{
    std::string s(4, '\0');
    for (int i = 0; i < 4; i++)
        s[i] = char(v >> (8 * i));
    return s;
}

// A streamed entry is read as one: a Deflate stream ends by itself and the walk goes on
// after the descriptor that follows it (16 bytes, or 12 without the signature); stored
// data end at the first descriptor that agrees with them on CRC and both sizes. Nothing
// inside an entry's data is ever taken for a record, in both modes; where no agreeing
// descriptor ends an entry, the run ends with text 1034 where CRC errors are reported,
// and the entry's data reach to the end of the file otherwise.
TEST(ArchiveRun, StreamedEntries)
{
    const std::string hidden = LocalEntryBytesOf(Entry("hidden.txt", "smuggled", 0));
    const std::string content = "streamed " + hidden + " end";
    const std::string falseDescriptor = "PK\x07\x08" + Le32(0x12345678) + Le32(5) + Le32(5);
    const uint32_t crc = ZipCrc32(content);
    enum Outcome { Whole, BadCrc, BadHeader, ReadsToTheEnd };
    struct Case {
        const char *what;
        ZipEntry entry;
        std::string fields;  // written over the descriptor's CRC and sizes, if any
        Outcome lenient, strict;
        uint32_t shownCrc = 0;  // the descriptor's CRC in text 1033
    } cases[] = {
        {"deflated, a header in a stored block", StreamedStoredBlocks("s.txt", content), "", Whole, Whole},
        {"deflated, bare descriptor", StreamedStoredBlocks("s.txt", content, false), "", Whole, Whole},
        {"deflated by zlib", Streamed("s.txt", content + content, 8), "", Whole, Whole},
        {"deflated, empty", Streamed("s.txt", "", 8), "", Whole, Whole},
        {"deflated, descriptor's CRC wrong", StreamedStoredBlocks("s.txt", content),
         Le32(0xdeadbeef), Whole, BadCrc, 0xdeadbeef},
        {"deflated, descriptor's size wrong", StreamedStoredBlocks("s.txt", content),
         Le32(crc) + Le32(3), Whole, BadHeader},
        {"stored, a false descriptor and a header inside",
         Streamed("s.txt", "data " + falseDescriptor + hidden + " end", 0), "", Whole, Whole},
        {"stored, bare descriptor", Streamed("s.txt", content, 0, false), "", Whole, Whole},
        {"stored, empty", Streamed("s.txt", "", 0), "", Whole, Whole},
        {"stored, empty, bare descriptor", Streamed("s.txt", "", 0, false), "", Whole, Whole},
        // The one descriptor there is disagrees on the CRC: nothing closes the data.
        {"stored, no agreeing descriptor", Streamed("s.txt", content, 0), Le32(crc ^ 1),
         ReadsToTheEnd, BadHeader},
        {"stored, sizes of another length", Streamed("s.txt", content, 0),
         Le32(crc) + Le32(uint32_t(content.size() - 1)), ReadsToTheEnd, BadHeader},
    };
    for (uint16_t report : {0, 1}) {
        for (const Case &c : cases) {
            std::string first = LocalEntryBytesOf(c.entry);
            size_t descriptorSize = c.entry.descriptorSignature ? 16 : 12;
            size_t fieldsAt = first.size() - 12;
            ASSERT_EQ(first.substr(14, 12), std::string(12, '\0')) << c.what;
            std::string bytes = WithDescriptorFields(first, fieldsAt, c.fields) +
                                Archive({Entry("next.txt", "next")});
            ASSERT_GT(bytes.size(), descriptorSize);
            Fixture f(bytes);
            f.options.reportCrcErrors = report;
            RunRecord r = f.Go();
            Outcome outcome = report ? c.strict : c.lenient;
            std::string name = Backslashed(f.out) + "\\s.txt";
            std::string trace = std::string(c.what) + (report ? ", strict" : ", lenient");
            switch (outcome) {
            case Whole:
                EXPECT_EQ(r.resultCode, 0) << trace;
                EXPECT_TRUE(r.messages.empty()) << trace;
                EXPECT_EQ(f.Output(), (std::vector<std::string>{"next.txt", "s.txt"})) << trace;
                EXPECT_TRUE(ReadFile(f.out + "/s.txt") == c.entry.data) << trace;
                break;
            case BadCrc:
                EXPECT_EQ(r.messages, std::vector<std::string>{Text(
                                          TEXT_BAD_CRC, name.c_str(), (unsigned long)ZipCrc32(c.entry.data),
                                          (unsigned long)c.shownCrc)})
                    << trace;
                break;
            case BadHeader:
                EXPECT_EQ(r.messages, std::vector<std::string>{Text(TEXT_BAD_HEADER)}) << trace;
                break;
            case ReadsToTheEnd:
                EXPECT_EQ(r.messages, std::vector<std::string>{Text(TEXT_READ_FAILED, f.archive.c_str())})
                    << trace;
                EXPECT_TRUE(f.Output().empty()) << trace;
                break;
            }
            if (outcome != Whole) {
                EXPECT_EQ(r.resultCode, EXTRACT_FAILED) << trace;
                EXPECT_FALSE(Exists(f.out + "/next.txt")) << trace;
            }
            EXPECT_FALSE(Exists(f.out + "/hidden.txt")) << trace;
        }
    }
}

// A streamed entry that is not extracted is still read to its end: its data are never
// taken for records, whether it is passed over by the name list, as a folder or as empty.
TEST(ArchiveRun, SkippedStreamedEntriesAreReadToTheirEnd)
{
    const std::string hidden = LocalEntryBytesOf(Entry("hidden.txt", "smuggled", 0));
    const std::string content = "streamed " + hidden + " end";
    struct Case {
        const char *what;
        ZipEntry entry;
        bool skipEmpty;
        std::vector<std::string> names;  // the name list; empty: every entry
        std::vector<std::string> output;
    } cases[] = {
        {"deflated, not in the list", StreamedStoredBlocks("s.txt", content), false,
         {"hidden.txt", "next.txt"}, {"next.txt"}},
        {"stored, not in the list", Streamed("s.txt", content, 0), false,
         {"hidden.txt", "next.txt"}, {"next.txt"}},
        {"deflated folder entry", StreamedStoredBlocks("dir/", content), false, {}, {"next.txt"}},
        {"deflated, empty, skipped", Streamed("s.txt", "", 8), true, {}, {"next.txt"}},
        {"stored, empty, skipped", Streamed("s.txt", "", 0), true, {}, {"next.txt"}},
        {"deflated, not empty, kept", StreamedStoredBlocks("s.txt", content), true, {},
         {"next.txt", "s.txt"}},
    };
    for (uint16_t report : {0, 1}) {
        for (const Case &c : cases) {
            Fixture f(LocalEntryBytesOf(c.entry) + Archive({Entry("next.txt", "next")}));
            f.options.reportCrcErrors = report;
            f.options.skipEmpty = c.skipEmpty;
            NameList list(c.names);
            if (!c.names.empty())
                f.options.nameList = list.Head();
            RunRecord r = f.Go();
            EXPECT_EQ(r.resultCode, 0) << c.what << report;
            EXPECT_TRUE(r.messages.empty()) << c.what << report;
            EXPECT_EQ(f.Output(), c.output) << c.what << report;
            if (c.output.size() > 1)
                EXPECT_TRUE(ReadFile(f.out + "/s.txt") == content) << c.what;
        }
    }
}

// Streamed entries whose data end around the end of the first chunk read (28672 bytes
// from the data's start): the descriptor of stored data at every position that cuts it,
// with and without its signature, and a false one (the size of the bytes before it, not
// their CRC) cut the same way before the real one; a Deflate stream ending there.
TEST(ArchiveRun, StreamedDataEndingAcrossTheFirstChunk)
{
    const size_t chunk = 28672;
    for (uint16_t report : {0, 1}) {
        for (size_t size = chunk - 17; size <= chunk + 1; size++) {
            for (bool signature : {true, false}) {
                std::string data = Pattern(size, uint32_t(size));
                Fixture f(LocalEntryBytesOf(Streamed("s.bin", data, 0, signature)) +
                          Archive({Entry("next.txt", "next")}));
                f.options.reportCrcErrors = report;
                RunRecord r = f.Go();
                EXPECT_TRUE(r.messages.empty()) << size << signature;
                EXPECT_EQ(f.Output(), (std::vector<std::string>{"next.txt", "s.bin"})) << size;
                EXPECT_TRUE(ReadFile(f.out + "/s.bin") == data) << size << signature;
            }
            // A false descriptor cut by the chunk's end, the real one 40 bytes later.
            std::string data = Pattern(size + 40, uint32_t(size));
            data.replace(size, 16, "PK\x07\x08" + Le32(1) + Le32(uint32_t(size)) + Le32(uint32_t(size)));
            Fixture f(LocalEntryBytesOf(Streamed("s.bin", data, 0)) + Archive({Entry("next.txt", "next")}));
            f.options.reportCrcErrors = report;
            RunRecord r = f.Go();
            EXPECT_TRUE(r.messages.empty()) << size;
            EXPECT_TRUE(ReadFile(f.out + "/s.bin") == data) << size;
            // Stored blocks: 5 bytes of block header, so the stream ends 5 bytes later.
            std::string deflated = Pattern(size - 5, uint32_t(size) + 1);
            for (bool signature : {true, false}) {
                Fixture g(LocalEntryBytesOf(StreamedStoredBlocks("d.bin", deflated, signature)) +
                          Archive({Entry("next.txt", "next")}));
                g.options.reportCrcErrors = report;
                RunRecord q = g.Go();
                EXPECT_TRUE(q.messages.empty()) << size;
                EXPECT_EQ(g.Output(), (std::vector<std::string>{"d.bin", "next.txt"})) << size;
                EXPECT_TRUE(ReadFile(g.out + "/d.bin") == deflated) << size;
            }
        }
    }
}

// Encrypted streamed entries: the stored data's descriptor agrees on the CRC of the
// plain bytes, its compressed size counting the encryption header.
TEST(ArchiveRun, EncryptedStreamedEntries)
{
    const std::string hidden = LocalEntryBytesOf(Entry("hidden.txt", "smuggled", 0));
    for (uint16_t method : {0, 8}) {
        for (uint16_t report : {0, 1}) {
            ZipEntry e = Streamed("s.txt", "secret data " + hidden, method);
            e.password = "secret";
            Fixture f(LocalEntryBytesOf(e) + Archive({Entry("next.txt", "next")}));
            f.options.reportCrcErrors = report;
            f.options.hasPassword = 1;
            f.options.password = "secret";
            RunRecord r = f.Go();
            EXPECT_TRUE(r.messages.empty()) << method << report;
            EXPECT_EQ(f.Output(), (std::vector<std::string>{"next.txt", "s.txt"})) << method;
            EXPECT_TRUE(ReadFile(f.out + "/s.txt") == e.data) << method;
        }
    }
}

TEST(ArchiveRun, NameListMatchesWithSlashesOnlyAndIsIgnoredWhenTesting)
{
    std::vector<ZipEntry> entries = {Entry("dir\\a.txt", "a"), Entry("dir/b.txt", "b"),
                                     Entry("c.txt", "c")};
    struct Case {
        std::vector<std::string> list;
        std::vector<std::string> extracted;
    } cases[] = {
        {{"dir/A.TXT"}, {"a.txt"}},
        {{"dir\\b.txt"}, {}},
        {{"C.TXT", "dir/b.txt"}, {"b.txt", "c.txt"}},
    };
    for (const Case &c : cases) {
        NameList list(c.list);
        Fixture f(Archive(entries));
        f.options.nameList = list.Head();
        EXPECT_EQ(f.Go().resultCode, 0);
        EXPECT_EQ(f.Output(), c.extracted);

        Fixture t(Archive(entries), false);
        t.options.nameList = list.Head();
        EXPECT_EQ(t.Go().resultCode, 0);
        EXPECT_EQ(t.decoded, (std::vector<std::string>{"dir\\a.txt", "dir/b.txt", "c.txt"}));
    }
}

TEST(ArchiveRun, LongNamesAndPathsAreNeverCut)
{
    std::string longName = std::string(300, 'n') + ".txt";
    {
        Fixture t(Archive({Entry(longName, "x"), Entry("next.txt", "y")}), false);
        RunRecord r = t.Go();
        EXPECT_EQ(r.resultCode, 0);
        ASSERT_EQ(t.decoded.size(), 2u);
        EXPECT_EQ(t.decoded[0], longName.substr(0, 263));
    }
    {
        Fixture f(Archive({Entry("first.txt", "x"), Entry(longName, "y")}));
        RunRecord r = f.Go();
        EXPECT_EQ(r.resultCode, EXTRACT_FAILED);
        EXPECT_EQ(r.messages, std::vector<std::string>{Text(TEXT_CANNOT_CREATE_OUTPUT,
                                                            longName.substr(0, 263).c_str())});
        EXPECT_EQ(f.Output(), std::vector<std::string>{"first.txt"});
    }
    {
        // The name fits EntryName, but not once the output folder is put before it.
        std::string name(263 - 8, 'm');
        Fixture f(Archive({Entry(name, "y")}));
        RunRecord r = f.Go();
        EXPECT_EQ(r.resultCode, EXTRACT_FAILED);
        EXPECT_EQ(r.messages, std::vector<std::string>{Text(TEXT_CANNOT_CREATE_OUTPUT, name.c_str())});
        EXPECT_TRUE(f.Output().empty());
    }
}

// Stored and deflated entries, plain and encrypted, around the output chunk and the
// window, extracted and tested: the CRC is judged in both modes (it is taken from the
// window when testing), and a stored chunk read (and decrypted in place) becomes the
// output without a copy.
TEST(ArchiveRun, SizesAroundTheOutputChunkAndTheWindowInBothModes)
{
    const char *const names[] = {"s.bin", "d.bin", "es.bin", "ed.bin"};
    for (size_t size : {size_t(0), size_t(1), size_t(28671), size_t(28672), size_t(28673),
                        size_t(2 * 28672), size_t(32768), size_t(32769), size_t(3 * 32768 + 7)}) {
        std::string data = Pattern(size, uint32_t(size));
        ZipEntry encryptedStored = Entry(names[2], data, 0);
        ZipEntry encryptedDeflated = Entry(names[3], data, 8);
        encryptedStored.password = encryptedDeflated.password = "caller";
        for (bool testOnly : {false, true}) {
            Fixture f(Archive({Entry(names[0], data, 0), Entry(names[1], data, 8), encryptedStored,
                               encryptedDeflated}));
            f.options.reportCrcErrors = 1;
            f.options.hasPassword = 1;
            f.options.password = "caller";
            if (testOnly)
                f.options.outputFolder = nullptr;
            RunRecord r = f.Go();
            EXPECT_EQ(r.resultCode, 0) << size << (testOnly ? " testing" : " extracting");
            EXPECT_TRUE(r.messages.empty()) << size;
            EXPECT_EQ(f.decoded.size(), 4u) << size;
            for (const char *name : names)
                if (!testOnly)
                    EXPECT_TRUE(ReadFile(f.out + "/" + name) == data) << size << " " << name;
        }
    }
    CurrentPassword = DefaultPassword;
}

TEST(ArchiveRun, CrcMismatchEndsTheRunOnlyWhenReportCrcErrorsIsOne)
{
    ZipEntry bad = Entry("bad.txt", "content");
    bad.overrideCrc = true;
    bad.crc = 0x12345678;
    for (bool extract : {false, true}) {
        for (uint16_t report : {0, 1, 2}) {
            Fixture f(Archive({bad, Entry("after.txt", "after")}), extract);
            f.options.reportCrcErrors = report;
            RunRecord r = f.Go();
            if (report == 1) {
                EXPECT_EQ(r.resultCode, EXTRACT_FAILED);
                std::string name = extract ? Backslashed(f.out) + "\\bad.txt" : "bad.txt";
                EXPECT_EQ(r.messages, std::vector<std::string>{Text(
                                          TEXT_BAD_CRC, name.c_str(),
                                          (unsigned long)ZipCrc32("content"), 0x12345678ul)});
            } else {
                EXPECT_EQ(r.resultCode, 0);
                EXPECT_TRUE(r.messages.empty());
            }
            // The mismatching file was closed before the check and stays.
            std::vector<std::string> expected;
            if (extract)
                expected = report == 1 ? std::vector<std::string>{"bad.txt"}
                                       : std::vector<std::string>{"after.txt", "bad.txt"};
            EXPECT_EQ(f.Output(), expected) << extract << report;
        }
    }
}

TEST(ArchiveRun, AFailedInflateEndsTheRunWhenCrcErrorsAreReported)
{
    // A non-final stored block of exactly one window, and then the stream stops: every
    // byte was handed on and the CRC matches, yet Inflate fails on the missing block.
    std::string data = Pattern(32768, 5);
    ZipEntry cut = Entry("cut.bin", data);
    cut.hasRaw = true;
    cut.raw = std::string("\x00\x00\x80\xff\x7f", 5) + data;
    for (uint16_t report : {0, 1}) {
        Fixture f(Archive({cut, Entry("next.txt", "next")}));
        f.options.reportCrcErrors = report;
        RunRecord r = f.Go();
        EXPECT_TRUE(ReadFile(f.out + "/cut.bin") == data) << report;
        if (report == 1) {
            EXPECT_EQ(r.resultCode, EXTRACT_FAILED);
            std::string name = Backslashed(f.out) + "\\cut.bin";
            unsigned long crc = ZipCrc32(data);
            EXPECT_EQ(r.messages, std::vector<std::string>{Text(TEXT_BAD_CRC, name.c_str(), crc, crc)});
            EXPECT_EQ(f.Output(), std::vector<std::string>{"cut.bin"});
        } else {
            EXPECT_EQ(r.resultCode, 0);
            EXPECT_TRUE(r.messages.empty());
            EXPECT_EQ(f.Output(), (std::vector<std::string>{"cut.bin", "next.txt"}));
        }
    }
    // The decoder's tables cannot be had (the fourth allocation, after the three buffers).
    for (uint16_t report : {0, 1}) {
        Fixture f(Archive({Entry("a.txt", std::string(5000, 'a')), Entry("next.txt", "next")}));
        f.options.reportCrcErrors = report;
        SeamFailAllocationAt = 4;
        RunRecord r = f.Go();
        SeamFailAllocationAt = 0;
        if (report == 1) {
            EXPECT_EQ(r.resultCode, EXTRACT_FAILED);
            EXPECT_EQ(r.messages, std::vector<std::string>{Text(TEXT_OUT_OF_MEMORY)});
        } else {
            EXPECT_EQ(r.resultCode, 0);
            EXPECT_EQ(ReadFile(f.out + "/next.txt"), "next");
        }
    }
}

TEST(ArchiveRun, UnknownMethodLeavesNoFile)
{
    ZipEntry odd = Entry("odd.bin", "data", 12);
    odd.hasRaw = true;
    odd.raw = "BZh91AY";
    Fixture f(Archive({Entry("before.txt", "b"), odd}));
    RunRecord r = f.Go();
    EXPECT_EQ(r.resultCode, EXTRACT_FAILED);
    EXPECT_EQ(r.messages, std::vector<std::string>{Text(TEXT_UNKNOWN_METHOD)});
    EXPECT_EQ(f.Output(), std::vector<std::string>{"before.txt"});
}

TEST(ArchiveRun, DamagedDeflateKeepsWhatWasDecodedWhenCrcIsNotReported)
{
    std::string data = Pattern(100000, 3) + std::string(100000, 'z');
    std::string stream = DeflateRaw(data, 1);
    ZipEntry damaged = Entry("damaged.bin", data);
    damaged.hasRaw = true;
    damaged.raw = stream.substr(0, stream.size() / 2) + std::string(64, '\xff');
    Fixture f(Archive({damaged, Entry("next.txt", "next")}));
    RunRecord r = f.Go();
    EXPECT_EQ(r.resultCode, 0);
    std::string partial = ReadFile(f.out + "/damaged.bin");
    EXPECT_GE(partial.size(), 32768u);
    EXPECT_LT(partial.size(), data.size());
    EXPECT_TRUE(data.compare(0, partial.size(), partial) == 0);
    EXPECT_EQ(ReadFile(f.out + "/next.txt"), "next");
}

// A deflated entry cut a little before the end of its second window, CRC reporting off:
// the bits the decoder takes again past the end of the data would complete that window
// with bytes the data do not hold; the file keeps only the first window, which the real
// bytes decode to.
TEST(ArchiveRun, EntryCutBeforeAWindowBoundaryKeepsOnlyWhatItsBytesDecodeTo)
{
    std::string data;
    for (int i = 0; i < 65536; i++)
        data.push_back(char('a' + (i * 7 + i / 13) % 3));
    BitWriter w;
    w.Bits(1, 1), w.Bits(1, 2);  // a final fixed block of literals, 8 bits each
    for (unsigned char c : data)
        w.Code(0x30 + c, 8);
    std::string stream = w.Bytes();
    // Cut where the last literals of the second window lie in the missing bytes.
    for (size_t missing : {1, 2}) {
        ZipEntry cut = Entry("cut.bin", data);
        cut.hasRaw = true;
        cut.raw = stream.substr(0, stream.size() - missing);
        Fixture f(Archive({cut, Entry("next.txt", "next")}));
        RunRecord r = f.Go();
        EXPECT_EQ(r.resultCode, 0);
        EXPECT_TRUE(ReadFile(f.out + "/cut.bin") == data.substr(0, 32768)) << missing;
        EXPECT_EQ(ReadFile(f.out + "/next.txt"), "next");
    }
}

TEST(ArchiveRun, Passwords)
{
    ZipEntry byDefault = Entry("d.txt", "default password");
    byDefault.password = DefaultPassword ? DefaultPassword : "";
    ZipEntry withDescriptor = Entry("e.txt", "checked against the time");
    withDescriptor.password = "caller";
    withDescriptor.descriptor = true;
    withDescriptor.dosTime = 0x7a00;  // high byte differs from the CRC's
    ASSERT_NE(ZipCrc32(withDescriptor.data) >> 24, 0x7au);

    Fixture plain(Archive({byDefault}));
    EXPECT_EQ(plain.Go().resultCode, 0);
    EXPECT_EQ(ReadFile(plain.out + "/d.txt"), "default password");

    Fixture caller(Archive({withDescriptor}));
    caller.options.hasPassword = 1;
    caller.options.password = "caller";
    EXPECT_EQ(caller.Go().resultCode, 0);
    // The caller's password stays in force for a later run without one.
    Fixture later(Archive({withDescriptor}));
    EXPECT_EQ(later.Go().resultCode, 0);
    EXPECT_EQ(ReadFile(later.out + "/e.txt"), withDescriptor.data);

    Fixture wrong(Archive({Entry("before.txt", "b"), byDefault}));
    RunRecord r = wrong.Go();
    EXPECT_EQ(r.resultCode, EXTRACT_FAILED);
    EXPECT_EQ(r.messages, std::vector<std::string>{"INCORRECT PASSWORD"});
    EXPECT_EQ(wrong.Output(), std::vector<std::string>{"before.txt"});

    CurrentPassword = nullptr;
    Fixture none(Archive({byDefault}));
    EXPECT_EQ(none.Go().messages, std::vector<std::string>{"NO PASSWORD"});
    CurrentPassword = DefaultPassword;
}

TEST(ArchiveRun, WrongPasswordWithMatchingCheckByteFailsOnTheCrc)
{
    ZipEntry secret = Entry("s.txt", Pattern(3000, 9));
    secret.password = "right";
    std::string bytes = Archive({secret});
    // Find a wrong password whose twelfth header byte decrypts to the check byte.
    const unsigned char *header = reinterpret_cast<const unsigned char *>(bytes.data()) + 30 + 5;
    std::string candidate;
    for (int n = 0; n < 100000 && candidate.empty(); n++) {
        std::string p = "wrong" + std::to_string(n);
        InitKeys(p.c_str());
        unsigned char last = 0;
        for (int i = 0; i < 12; i++) {
            last = header[i] ^ DecryptByte();
            UpdateKeys(last);
        }
        if (last == ZipCrc32(secret.data) >> 24)
            candidate = p;
    }
    ASSERT_FALSE(candidate.empty());
    Fixture f(bytes);
    f.options.hasPassword = 1;
    f.options.password = candidate.c_str();
    f.options.reportCrcErrors = 1;
    RunRecord r = f.Go();
    CurrentPassword = DefaultPassword;
    EXPECT_EQ(r.resultCode, EXTRACT_FAILED);
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0].rfind("Archiv besch", 0), 0u) << r.messages[0];
}

TEST(ArchiveRun, ProgressComesPerEntryAndPer10240BytesRead)
{
    struct Case {
        size_t size;
        std::vector<unsigned> progress;
    } cases[] = {
        {10239, {0}},
        {10240, {0, 1}},
        {28672 + 10240, {0, 2, 3}},
    };
    for (const Case &c : cases) {
        Fixture f(Archive({Entry("p.bin", Pattern(c.size), 0)}));
        RunRecord r = f.Go();
        EXPECT_EQ(r.progress, c.progress) << c.size;
    }
}

TEST(ArchiveRun, CancellationDeletesTheEntryBeingWritten)
{
    std::vector<ZipEntry> entries = {Entry("one.txt", "one"), Entry("two.bin", Pattern(200000), 0),
                                     Entry("three.txt", "three")};
    for (bool byReply : {true, false}) {
        Fixture f(Archive(entries));
        static int calls;
        calls = 0;
        // The forced reports of entries one and two pass; the first chunk of two cancels.
        if (byReply)
            ProgressReply = [](unsigned) -> intptr_t { return ++calls == 3; };
        else
            DrainReply = []() { return int(++calls == 3); };
        RunRecord r = f.Go();
        EXPECT_EQ(r.returned, 1);
        EXPECT_EQ(r.resultCode, EXTRACT_CANCELLED);
        EXPECT_TRUE(r.messages.empty());
        EXPECT_EQ(f.Output(), std::vector<std::string>{"one.txt"});
    }
}

TEST(ArchiveRun, ACallDuringARunIsRefused)
{
    Fixture f(Archive({Entry("a.txt", "a")}));
    static ExtractOptions nested;
    static int nestedResult;
    nested = ExtractOptions{};
    nested.resultCode = 12345;
    nestedResult = -1;
    ProgressReply = [](unsigned) -> intptr_t {
        nestedResult = ExtractArchive(&nested);
        return 0;
    };
    f.options.resultCode = 7;  // a completed run leaves it as the caller set it
    RunRecord r = f.Go();
    EXPECT_EQ(nestedResult, 0);
    EXPECT_EQ(nested.resultCode, 12345);
    EXPECT_EQ(r.returned, 1);
    EXPECT_EQ(r.resultCode, 7);
    EXPECT_EQ(ReadFile(f.out + "/a.txt"), "a");
}

TEST(ArchiveRun, ArchiveNamesAndOpening)
{
    ScratchFolder s;
    std::string bytes = Archive({Entry("a.txt", "a")});
    MakeFolder(s / "d.x");
    WriteFile(s / "plain.ZIP", bytes);
    WriteFile(s / "d.x/plain", bytes);
    struct Case {
        std::string path;
        bool opens;
        std::string shown;  // the name quoted by text 1031
    } cases[] = {
        {s / "plain", true, ""},
        {s / "d.x/plain", true, ""},
        {s / "missing", false, s / "missing.ZIP"},
        {s / std::string(300, 'l') + ".zip", false, (s / std::string(300, 'l')).substr(0, 259)},
    };
    for (const Case &c : cases) {
        ExtractOptions o{};
        o.archivePath = c.path.c_str();
        o.outputFolder = nullptr;
        RunRecord r = RunExtract(o);
        EXPECT_EQ(r.returned, 1) << c.path;
        if (c.opens) {
            EXPECT_EQ(r.resultCode, 0) << c.path;
            EXPECT_TRUE(r.messages.empty()) << c.path;
        } else {
            EXPECT_EQ(r.resultCode, EXTRACT_FAILED) << c.path;
            EXPECT_EQ(r.messages, std::vector<std::string>{Text(TEXT_CANNOT_OPEN_INPUT, c.shown.c_str())});
        }
    }
}

TEST(ArchiveRun, OutOfMemoryShowsText1035)
{
    // Allocations: window, input buffer, output buffer, the caller's password copy.
    for (int which : {1, 2, 3, 4}) {
        Fixture f(Archive({Entry("a.txt", "a")}));
        f.options.hasPassword = 1;
        f.options.password = DefaultPassword ? DefaultPassword : "";
        SeamFailAllocationAt = which;
        RunRecord r = f.Go();
        SeamFailAllocationAt = 0;
        EXPECT_EQ(r.resultCode, EXTRACT_FAILED) << which;
        EXPECT_EQ(r.messages, std::vector<std::string>{Text(TEXT_OUT_OF_MEMORY)}) << which;
        EXPECT_TRUE(f.Output().empty());
    }
    CurrentPassword = DefaultPassword;
}

TEST(ArchiveRun, AMissingFolderEndsWithText1030)
{
    Fixture f(Archive({Entry("missing/a.txt", "a")}));
    f.options.keepFolders = 1;
    RunRecord r = f.Go();
    EXPECT_EQ(r.resultCode, EXTRACT_FAILED);
    std::string name = Backslashed(f.out) + "\\missing\\a.txt";
    EXPECT_EQ(r.messages, std::vector<std::string>{Text(TEXT_CANNOT_CREATE_OUTPUT, name.c_str())});
}

TEST(ArchiveRun, AShortWriteEndsWithText1036)
{
    // A file size limit makes the second chunk's write come up short.
    Fixture f(Archive({Entry("small.txt", "s"), Entry("big.bin", Pattern(100000), 0)}));
    if (!LimitFileSize(40000))
        GTEST_SKIP() << "no file-size limit for a process here";
    RunRecord r = f.Go();
    UnlimitFileSize();
    EXPECT_EQ(r.resultCode, EXTRACT_FAILED);
    std::string name = Backslashed(f.out) + "\\big.bin";
    EXPECT_EQ(r.messages, std::vector<std::string>{Text(TEXT_WRITE_FAILED, name.c_str())});
    EXPECT_EQ(f.Output(), std::vector<std::string>{"small.txt"});
}

TEST(ArchiveRun, OemNamesAndLocalTimeStamps)
{
    ZipEntry e = Entry("\x81""ber.txt", "umlaut");  // "über" in code page 850
    e.dosDate = uint16_t(((2024 - 1980) << 9) | (7 << 5) | 15);
    e.dosTime = uint16_t((12 << 11) | (34 << 5) | (56 / 2));
    Fixture f(Archive({e, Entry("empty", "", 0)}));
    RunRecord r = f.Go();
    EXPECT_EQ(r.resultCode, 0);
    EXPECT_EQ(r.names.front(), "\x81""ber.txt");  // the display gets the OEM bytes
    std::string created = f.out + "/\xc3\xbc""ber.txt";
    EXPECT_EQ(ReadFile(created), "umlaut");
    LocalStamp stamp;
    ASSERT_TRUE(LocalWriteTime(created, &stamp));
    EXPECT_EQ(stamp.year, 2024);
    EXPECT_EQ(stamp.month, 7);
    EXPECT_EQ(stamp.day, 15);
    EXPECT_EQ(stamp.hour, 12);
    EXPECT_EQ(stamp.minute, 34);
    EXPECT_EQ(stamp.second, 56);
    ASSERT_TRUE(Exists(f.out + "/empty"));
    EXPECT_EQ(ReadFile(f.out + "/empty"), "");
}

}  // namespace
