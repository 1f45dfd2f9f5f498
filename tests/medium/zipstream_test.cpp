// cxzip's streaming writer against the in-memory ZipWriter the tests' archives come from:
// the same entries give the same bytes, whatever their sizes beside the writer's chunks,
// stored or deflated, encrypted or not, with or without descriptors; a write that fails
// names the system's reason.
#include "tools/cxzip/zipstream.h"
#include "tools/cxzip/zipwriter.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Two writers get identical entries and their archives are compared byte for byte, so the
// in-memory one acts as the reference for the streaming one. The streaming writer reads its input
// from disk, which is why each test owns a temporary folder that is deleted when the test's scope
// ends. For each style the order is Create, one AddFile per entry, then Finish, and only then is
// the archive read back.
struct Scratch {
    std::string folder;
    Scratch()
    {
        // A writable array, since mkdtemp replaces the six X's in place.
        char name[] = "/tmp/cxzip-stream-XXXXXX";
        folder = mkdtemp(name);
    }
    ~Scratch() { std::system(("rm -rf '" + folder + "'").c_str()); }
    std::string Write(const std::string &name, const std::string &data) const
    {
        std::string path = folder + "/" + name;
        // The temporary stream is closed at the end of this statement, so the data is on file
        // before the path is returned.
        std::ofstream(path, std::ios::binary) << data;
        return path;
    }
    std::string Read(const std::string &name) const
    {
        std::ifstream in(folder + "/" + name, std::ios::binary);
        std::ostringstream all;
        all << in.rdbuf();
        return all.str();
    }
};

// Text-like data that Deflate shrinks, and noise that it cannot, of `size` bytes.
std::string Content(size_t size, bool noise)
{
    std::string data(size, '\0');
    // The fixed seed gives the same bytes on each run.
    uint32_t state = 12345;
    for (size_t i = 0; i < size; i++) {
        state = state * 1103515245u + 12345u;
        // Both kinds use the state's high bits, because the low bits of such a generator repeat
        // after short periods. The top four bits give 0 to 15, and the remainder keeps them inside
        // the 14 characters: 14 becomes 'c' again.
        data[i] = noise ? char(state >> 24) : "corvex setup \n"[(state >> 28) % 14];
    }
    return data;
}

TEST(ZipStream, WritesTheBytesZipWriterMakesOfTheSameEntries)
{
    // Around the writer's 256 KiB chunks, so that reading, deflating and encrypting in
    // place each cross a boundary.
    const std::vector<std::pair<std::string, std::string>> files = {
        {"EMPTY.TXT", ""},
        {"SMALL.TXT", "tips"},
        {"TEXT.TXT", Content(700 * 1024, false)},
        {"NOISE.BIN", Content(256 * 1024 + 1, true)},
        {"data/LAST.BIN", Content(262144, true)},
    };
    struct Style {
        const char *what;
        bool stored, descriptor, signature;
        // An empty password means no encryption.
        const char *password;
    };
    const Style styles[] = {
        {"deflated", false, false, true, ""},
        {"stored", true, false, true, ""},
        {"encrypted", false, false, true, "Vendor Secret 7"},
        {"encrypted, stored, bare descriptors", true, true, false, "pw"},
        {"encrypted with descriptors", false, true, true, "pw"},
    };
    Scratch scratch;
    std::vector<std::string> paths;
    for (const auto &[name, data] : files)
        paths.push_back(scratch.Write("source-" + std::to_string(paths.size()), data));
    for (const Style &s : styles) {
        SCOPED_TRACE(s.what);
        ZipStyle style;
        style.stored = s.stored;
        style.descriptor = s.descriptor;
        style.descriptorSignature = s.signature;
        style.password = s.password;
        ZipWriter expected;
        ZipFileWriter streamed;
        std::string archive = scratch.folder + "/streamed.zip";
        // Create refuses a file that exists, and each style reuses this name.
        unlink(archive.c_str());
        ASSERT_TRUE(streamed.Create(archive)) << streamed.Error();
        for (size_t i = 0; i < files.size(); i++) {
            ZipEntry e;
            e.name = files[i].first;
            e.data = files[i].second;
            // ZIP's method numbers: 0 is stored, 8 is Deflate.
            e.method = s.stored ? 0 : 8;
            e.password = s.password;
            e.descriptor = s.descriptor;
            e.descriptorSignature = s.signature;
            // A different date for each entry, so mixed-up headers would show in the comparison.
            e.dosDate = uint16_t(0x5a8c + i);
            e.dosTime = 0x6000;
            expected.Add(e);
            ASSERT_TRUE(streamed.AddFile(paths[i], e.name, e.dosDate, e.dosTime, style, nullptr))
                << streamed.Error();
            // The checksum is of the plain data, even when the entry is compressed or encrypted.
            EXPECT_EQ(ZipCrc32(e.data), streamed.LastCrc());
        }
        expected.Finish();
        ASSERT_TRUE(streamed.Finish()) << streamed.Error();
        // Not EXPECT_EQ, which would print both archives on a mismatch.
        EXPECT_TRUE(expected.Bytes() == scratch.Read("streamed.zip"));
        EXPECT_EQ(expected.Bytes().size(), streamed.Size());
    }
}

TEST(ZipStream, AFailedWriteNamesTheSystemsReason)
{
    Scratch scratch;
    ZipFileWriter existing;
    std::string taken = scratch.Write("taken.zip", "x");
    EXPECT_FALSE(existing.Create(taken));
    EXPECT_EQ("cannot create " + taken + ": File exists", existing.Error());

    ZipFileWriter missing;
    std::string source = scratch.folder + "/none.txt";
    ASSERT_TRUE(missing.Create(scratch.folder + "/a.zip"));
    // Create has already succeeded here, so the error must come from opening the source, and it
    // names the source's path rather than the entry.
    EXPECT_FALSE(missing.AddFile(source, "NONE.TXT", 0x5a8c, 0, ZipStyle(), nullptr));
    EXPECT_EQ("cannot read " + source + ": No such file or directory", missing.Error());
}

}  // namespace
