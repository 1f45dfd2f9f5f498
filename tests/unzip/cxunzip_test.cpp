// The native cxunzip as people and scripts run it: options, exit status, the -v lines and
// the engine's texts on stderr as UTF-8.
#include <gtest/gtest.h>

#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <string>

#include "tests/unzip/harness.h"
#include "tools/cxzip/zipwriter.h"

namespace {

// Result of one tool run. status is the exit code, or -1 when the shell did not exit normally, so
// a crash there can't pass for one of the expected codes.
struct Outcome {
    int status;
    std::string out, err;
};

// Goes through the shell: the cd lets tests name archives relative to the scratch folder.
// arguments is left unquoted so that the shell splits it into words; the folder's path must hold
// no single quote.
Outcome RunTool(const ScratchFolder &s, const std::string &arguments)
{
    std::string command = "cd '" + s.Path() + "' && '" CXUNZIP "' " + arguments + " >stdout.txt 2>stderr.txt";
    int raw = system(command.c_str());
    Outcome o{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(s / "stdout.txt"), ReadFile(s / "stderr.txt")};
    // Both captures are already in memory; removing them leaves only the archives and what the
    // tool wrote.
    remove((s / "stdout.txt").c_str());
    remove((s / "stderr.txt").c_str());
    return o;
}

// Three entries in fixed order: one in a folder with the writer's default method, one stored, one
// empty. The empty entry never gets the password.
std::string Sample(const std::string &password = "")
{
    ZipWriter zip;
    ZipEntry a;
    a.name = "dir/a.txt";
    a.data = "alpha";
    a.password = password;
    ZipEntry b;
    b.name = "b.bin";
    b.data = std::string(5000, 'b');
    b.method = 0;
    b.password = password;
    ZipEntry empty;
    empty.name = "empty.txt";
    empty.method = 0;
    zip.Add(a);
    zip.Add(b);
    zip.Add(empty);
    zip.Finish();
    return zip.Bytes();
}

TEST(Cxunzip, ListsDecodedEntriesWithTheirCrcs)
{
    ScratchFolder s;
    WriteFile(s / "s.zip", Sample());
    Outcome o = RunTool(s, "-t -v s.zip");
    EXPECT_EQ(o.status, 0);
    char expected[256];
    // Both CRC columns match because the archive is intact. The last column is 0 for the method 8
    // entry and "-" for the stored ones.
    snprintf(expected, sizeof expected,
             "dir/a.txt\t8\t%08x\t%08x\t0\nb.bin\t0\t%08x\t%08x\t-\nempty.txt\t0\t00000000\t00000000\t-\n",
             ZipCrc32("alpha"), ZipCrc32("alpha"), ZipCrc32(std::string(5000, 'b')),
             ZipCrc32(std::string(5000, 'b')));
    EXPECT_EQ(o.out, expected);
    EXPECT_EQ(o.err, "");
}

TEST(Cxunzip, OptionsReachTheEngine)
{
    // Status 1 stands for a bad command line, 2 for a failed run. A failure ends the run: the
    // wrong password leaves even the unencrypted empty.txt unwritten, and the reported damage
    // keeps a.txt, which comes before it.
    struct Case {
        const char *what;
        std::string arguments;
        int status;
        const char *listing;  // below out/ afterwards (out/dir is made beforehand)
    } cases[] = {
        {"plain", "-d out s.zip", 0, "a.txt b.bin dir empty.txt"},
        {"keep folders", "-f -d out s.zip", 0, "b.bin dir dir/a.txt empty.txt"},
        {"skip empty", "-s -d out s.zip", 0, "a.txt b.bin dir"},
        {"name list", "-d out s.zip b.bin DIR/A.TXT", 0, "a.txt b.bin dir"},
        {"start offset", "-o 16 -d out prefixed.zip", 0, "a.txt b.bin dir empty.txt"},
        {"password", "-P secret -d out secret.zip", 0, "a.txt b.bin dir empty.txt"},
        {"wrong password", "-P wrong -d out secret.zip", 2, "dir"},
        {"missing archive", "-d out missing.zip", 2, "dir"},
        {"no archive named", "-d out", 1, ""},
        {"unknown option", "-x s.zip", 1, ""},
        {"bad offset", "-o 12x s.zip", 1, ""},
        // b.bin's signature damaged: the scan passes over it, unless damage is reported.
        {"lost entry", "-d out lost.zip", 0, "a.txt dir empty.txt"},
        {"lost entry reported", "-c -d out lost.zip", 2, "a.txt dir"},
    };
    for (const Case &c : cases) {
        ScratchFolder s;
        WriteFile(s / "s.zip", Sample());
        WriteFile(s / "prefixed.zip", std::string(16, 'M') + Sample());
        WriteFile(s / "secret.zip", Sample("secret"));
        std::string lost = Sample();
        // Searching from 4 skips the first entry's signature at 0 and finds b.bin's, whose third
        // byte goes from 3 to 2.
        lost[lost.find("PK\x03\x04", 4) + 2] = '\x02';
        WriteFile(s / "lost.zip", lost);
        mkdir((s / "out").c_str(), 0777);
        // Because this folder exists beforehand, "dir" is listed even without -f.
        mkdir((s / "out/dir").c_str(), 0777);
        Outcome o = RunTool(s, c.arguments);
        EXPECT_EQ(o.status, c.status) << c.what << ": " << o.err;
        std::string listing;
        for (const std::string &n : s.List())
            if (n.rfind("out/", 0) == 0)
                listing += (listing.empty() ? "" : " ") + n.substr(4);
        // Cases with status 1 have an empty listing as a placeholder, though out/dir exists, so it
        // isn't compared.
        if (c.status != 1)
            EXPECT_EQ(listing, std::string(c.listing)) << c.what;
    }
}

TEST(Cxunzip, EngineTextsGoToStderrAsUtf8Lines)
{
    ScratchFolder s;
    ZipWriter zip;
    ZipEntry bad;
    bad.name = "bad.txt";
    bad.data = "x";
    bad.overrideCrc = true;
    bad.crc = 0xdeadbeef;
    zip.Add(bad);
    zip.Finish();
    WriteFile(s / "crc.zip", zip.Bytes());
    // 40 bytes hold the 30-byte local header, the 7-byte name and three bytes more.
    WriteFile(s / "short.zip", zip.Bytes().substr(0, 40));
    Outcome o = RunTool(s, "-t -c crc.zip");
    EXPECT_EQ(o.status, 2);
    char expected[256];
    // The literal is split after \xa4 because the d of "digt" would otherwise be read as another
    // hex digit.
    snprintf(expected, sizeof expected,
             "Archiv besch\xc3\xa4""digt: Datei bad.txt: Fehlerhafter CRC %08x (sollte deadbeef sein)\n",
             ZipCrc32("x"));
    EXPECT_EQ(o.err, expected);
    o = RunTool(s, "-t short.zip");
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.err, "Fehler beim Lesen von short.zip.  M\xc3\xb6gliche Ursache: fehlerhafter Datentr\xc3\xa4ger\n");
}

}  // namespace
