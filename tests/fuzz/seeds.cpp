// Makes the fuzz targets' seed corpora at build time: archives of every kind the engine
// reads (an options byte first) and raw Deflate streams.
//   cx_fuzz_seeds FOLDER   (writes FOLDER/archive/*, FOLDER/inflate/*, FOLDER/differential/*)
#include <filesystem>
#include <string>

#include "tools/cxzip/zipwriter.h"

namespace fs = std::filesystem;

namespace {

// Repeats one sentence and cuts it to exactly `size` bytes, which gives the compressor long
// matches; size 0 gives an empty string.
std::string Text(size_t size)
{
    std::string s;
    while (s.size() < size)
        s += "Corvex Setup entpackt setup.cx in den Installationsordner. ";
    s.resize(size);
    return s;
}

std::string Binary(size_t size, uint32_t seed)
{
    // A fixed generator with wrapping 32-bit arithmetic, so the same seed gives the same bytes at
    // every build. A byte is zero unless bits 16 and up of the state divide by 7, which leaves
    // scattered values between runs of zeros.
    std::string s(size, '\0');
    for (char &c : s) {
        seed = seed * 1103515245u + 12345u;
        c = char((seed >> 16) % 7 == 0 ? seed >> 24 : 0);
    }
    return s;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 2)
        return 1;
    fs::path archive = fs::path(argv[1]) / "archive", inflate = fs::path(argv[1]) / "inflate";
    fs::path differential = fs::path(argv[1]) / "differential";
    // fopen creates no folders, so all three must exist before the first seed is written.
    fs::create_directories(archive);
    fs::create_directories(inflate);
    fs::create_directories(differential);

    const std::string data[] = {"", "a", Text(700), Binary(3000, 1), Text(40000)};
    int n = 0;
    // Five texts at three levels give streams 0 to 14. Level 0 comes first in each group, so n % 3
    // is 0 exactly for level 0, and those streams get the zero window in the differential seeds.
    for (const std::string &d : data)
        for (int level : {0, 1, 9}) {
            std::string stream = DeflateRaw(d, level);
            FILE *f = fopen((inflate / ("stream" + std::to_string(n))).c_str(), "wb");
            fwrite(stream.data(), 1, stream.size(), f);
            fclose(f);
            // The differential target's window pick and old slot byte come first.
            std::string picked = std::string(1, char(n % 3 ? n : 0)) + char(n * 37) + stream;
            // n moves on only here, after both files of the pair have used it, so a stream has the
            // same number in both folders. Stream 1, for example, is preceded by the bytes 1 and
            // 37.
            f = fopen((differential / ("stream" + std::to_string(n++))).c_str(), "wb");
            fwrite(picked.data(), 1, picked.size(), f);
            fclose(f);
        }

    // `options` holds the bits fuzz_archive takes from its first byte: 1 no output folder, 2 keep
    // folders, 4 skip empty, 8 report CRC errors, 16 password, 32 run inside "out". So 34 keeps
    // folders while running inside "out".
    struct Seed {
        const char *name;
        unsigned char options;
        bool stored, descriptor, signature, encrypted;
        const char *entryName;
        bool streamed = false;  // CRC and sizes only in the descriptor
        size_t size = 3000;     // of the entry's data
    } seeds[] = {
        {"deflated", 0, false, false, true, false, "a.txt"},
        {"stored", 0, true, false, true, false, "a.txt"},
        {"folders", 2, false, false, true, false, "sub/b.txt"},
        {"descriptor", 0, false, true, true, false, "c.txt"},
        {"bare-descriptor", 0, true, true, false, false, "d.txt"},
        {"encrypted", 16, false, false, true, true, "e.txt"},
        {"encrypted-descriptor", 16, true, true, true, true, "f.txt"},
        {"test-only-crc", 9, false, false, true, false, "g.txt"},
        {"current-folder", 32, false, false, true, false, "/h.txt"},
        {"current-folder-folders", 34, false, false, true, false, "sub/i.txt"},
        {"streamed-deflated", 0, false, true, true, false, "j.txt", true},
        {"streamed-deflated-bare-crc", 8, false, true, false, false, "k.txt", true},
        {"streamed-deflated-skip-empty", 4, false, true, true, false, "l.txt", true},
        {"streamed-stored", 0, true, true, true, false, "m.txt", true},
        {"streamed-stored-bare-crc", 8, true, true, false, false, "n.txt", true},
        {"streamed-encrypted", 16, true, true, true, true, "o.txt", true},
        {"streamed-encrypted-deflated", 24, false, true, true, true, "p.txt", true},
        // The descriptor straddles the end of the first chunk read (28672 bytes).
        {"streamed-stored-chunk", 8, true, true, true, false, "q.txt", true, 28672 - 60},
    };
    for (const Seed &s : seeds) {
        ZipWriter zip;
        ZipEntry e;
        e.name = s.entryName;
        // The default 3000 gives 2000 bytes of text and 1000 of binary. A size below 1000 would
        // wrap around in the subtraction.
        e.data = Text(s.size - 1000) + Binary(1000, 5);
        e.method = s.stored ? 0 : 8;
        e.descriptor = s.descriptor;
        e.streamed = s.streamed;
        e.descriptorSignature = s.signature;
        // Must equal the password that fuzz_archive sets, or the encrypted seeds would not decrypt
        // there.
        if (s.encrypted)
            e.password = "secret";
        zip.Add(e);
        ZipEntry folder;
        folder.name = "sub/";
        folder.method = 0;
        zip.Add(folder);
        ZipEntry empty;
        empty.name = "empty";
        // A streamed Deflate seed gets a Deflate empty entry too; in the others the empty entry is
        // stored.
        empty.method = s.streamed && !s.stored ? 8 : 0;
        empty.descriptor = empty.streamed = s.streamed;
        zip.Add(empty);
        zip.Finish("comment");
        // fuzz_archive strips this first byte and writes the rest to "in.zip", so the archive
        // itself starts at offset 1.
        std::string bytes = std::string(1, char(s.options)) + zip.Bytes();
        FILE *f = fopen((archive / s.name).c_str(), "wb");
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
    }
    return 0;
}
