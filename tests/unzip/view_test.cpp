// The native seam's views of the archive and the SIGBUS action they bring: a bus error
// outside the view is left to the action the process had, and that action is back once
// the archive is closed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>

#include "tests/unzip/harness.h"
#include "unzip/seam.h"

namespace {

void (*ActionOf(int number))(int)
{
    struct sigaction now;
    sigaction(number, nullptr, &now);
    return now.sa_handler;
}

void Ours(int)
{
}

// The first view of the file at `path`: the engine's archive, open until SeamClose.
SeamFile Viewed(const std::string &path, const unsigned char **bytes)
{
    SeamFile file = SeamOpenArchive(path.c_str());
    unsigned count = 0;
    EXPECT_NE(file, NoFile);
    EXPECT_EQ(SeamViewArchive(file, 0, bytes, &count), 1);
    EXPECT_EQ(count, SeamViewSize);
    return file;
}

TEST(ArchiveView, ABusErrorOutsideTheViewIsLeftToTheActionBefore)
{
    ScratchFolder scratch;
    std::string archive = scratch / "arch.bin", other = scratch / "other.bin";
    WriteFile(archive, std::string(SeamViewSize + 10, 'a'));
    WriteFile(other, std::string(65536, 'b'));
    EXPECT_EXIT(
        {
            const unsigned char *bytes;
            Viewed(archive, &bytes);
            // Another mapping whose file is cut short under it.
            int fd = open(other.c_str(), O_RDONLY);
            auto *elsewhere = static_cast<volatile unsigned char *>(
                mmap(nullptr, 65536, PROT_READ, MAP_PRIVATE, fd, 0));
            if (elsewhere == MAP_FAILED || truncate(other.c_str(), 0) != 0)
                _exit(2);
            _exit(elsewhere[4096] == 'b' ? 3 : 4);
        },
        ::testing::KilledBySignal(SIGBUS), "");
}

TEST(ArchiveView, TheActionBeforeIsBackAfterTheClose)
{
    ScratchFolder scratch;
    std::string archive = scratch / "arch.bin";
    void (*before)(int) = signal(SIGBUS, Ours);
    for (bool cutShort : {false, true}) {
        SCOPED_TRACE(cutShort);
        WriteFile(archive, std::string(SeamViewSize, 'a'));
        const unsigned char *bytes;
        SeamFile file = Viewed(archive, &bytes);
        EXPECT_NE(ActionOf(SIGBUS), Ours);
        if (cutShort) {
            ASSERT_TRUE(CutFileShort(archive, 4096));
            EXPECT_EQ(static_cast<const volatile unsigned char *>(bytes)[8192], 0)
                << "lost bytes read as zeros";
            unsigned count;
            EXPECT_EQ(SeamViewArchive(file, 0, &bytes, &count), -1);
        }
        SeamClose(file);
        EXPECT_EQ(ActionOf(SIGBUS), Ours);
    }
    signal(SIGBUS, before);
}

}  // namespace
