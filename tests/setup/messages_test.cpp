// The texts: the catalogue as the string table holds it, LoadMessage's chains, limits and
// rotating buffers, and ShowMessage's box.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/boxes.h"
#include "tests/support/driver.h"
#include "base/catalogue.h"
#include "base/messages.h"
#include "setup/setup.h"

namespace {

// The fixture makes the test program's own module the source of the string resources, so the tests
// read the table linked into it. SetupCaption is set to a known text so that a box using it can be
// told from one with the system's caption.
class Messages : public testing::Test {
protected:
    void SetUp() override
    {
        SetupInstance = GetModuleHandleA(nullptr);
        lstrcpyA(SetupCaption, "Corvex Setup");
    }

    // The caption the system gives a box that has none of its own.
    static std::string DefaultCaption()
    {
        // The recorder has to exist before the box opens, because MessageBoxA does not return
        // until the box is answered. The caption is asked of the system rather than written down,
        // since it depends on the language of Windows.
        BoxRecorder boxes({IDOK});
        MessageBoxA(nullptr, "probe", nullptr, MB_OK);
        return boxes.FinishOne().caption;
    }
};

TEST_F(Messages, TheStringTableHoldsExactlyTheCatalogueIds)
{
    // The compiled catalogue comes from the same setup/messages.txt as the string table.
    unsigned count = 0;
    const CatalogueEntry *entries = CatalogueEntries(&count);
    std::vector<unsigned> expected;
    for (unsigned i = 0; i < count; i++)
        expected.push_back(entries[i].id);
    // Without this an empty catalogue would match an empty string table and the test would pass
    // without checking anything.
    ASSERT_FALSE(expected.empty());
    std::vector<unsigned> present;
    // The scan stops below 9000, where the chains used by the limit tests begin. It collects ids
    // in ascending order, so the catalogue must be sorted by id and free of duplicates to compare
    // equal.
    for (unsigned id = 0; id < 9000; id++) {
        // Eight bytes are enough: a longer text is cut, and only a length above zero matters.
        char text[8];
        if (LoadStringA(SetupInstance, id, text, sizeof text) > 0)
            present.push_back(id);
    }
    EXPECT_EQ(expected, present);
}

TEST_F(Messages, TextsArriveAsCodePage1252BytesWithTheirBlanks)
{
    // Some literals are split after a hex escape because the escape takes in every hex digit that
    // follows: "\xF6" joined to "chten" would be read as \xF6c.
    struct { unsigned id; const char *text; } const cases[] = {
        {1021, "Corvex Setup"},
        {1022, "Corvex Zedozi Home"},
        {1005, "Setup hat die Installation noch nicht abgeschlossen.\nM\xF6" "chten Sie wirklich abbrechen?"},
        {1016, "Ursprungs- und Zielordner der Installation d\xFCrfen nicht identisch sein. "},
        {1033, "Archiv besch\xE4" "digt: Datei %s: Fehlerhafter CRC %08lx (sollte %08lx sein)"},
        {1036, "Fehler beim Schreiben von %s.  M\xF6gliche Ursache: Datentr\xE4ger voll"},
        {1037, "Fehler beim Lesen von %s.  M\xF6gliche Ursache: fehlerhafter Datentr\xE4ger"},
        {1045, "1) DenDatei-Manager schlie\xDF" "en oder, sofern Sie ein Programm wie Norton Desktop "
               "verwenden, das Setup-Programm beenden und Windows neu starten.\n\n2) Das Corvex "
               "Setup-Programm erneut ausf\xFChren."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(std::string(c.text), LoadMessage(c.id));
    }
    std::string running = LoadMessage(1025);
    EXPECT_NE(std::string::npos, running.find("auf \"Abbrechen\" klicken"));
    EXPECT_NE(std::string::npos, running.find("schlie\xDF" "en und auf \"Wiederholen\""));
}

TEST_F(Messages, ChainsAreJoinedWithoutTheirExclamationMarks)
{
    std::string chain = LoadMessage(1039);
    EXPECT_EQ(477u, chain.size());
    EXPECT_EQ(0u, chain.find("Das Setup-Programm kann die \"Corvex Explorer-Erweiterung\""));
    EXPECT_EQ(std::string::npos, chain.find('!'));
    char last[514];
    LoadStringA(SetupInstance, 1042, last, sizeof last);
    // The last entry's text must first occur exactly its own length before the end, which shows
    // that the chain ends with it.
    EXPECT_EQ(chain.size() - lstrlenA(last), chain.find(last));

    std::string addOn = LoadMessage(1044);
    // The searched text spans the seam between two entries, as 1045 begins with "1)
    // DenDatei-Manager".
    EXPECT_NE(std::string::npos, addOn.find("m\xFCssen Sie\n\n1) DenDatei-Manager"));

    std::string switchedOff = LoadMessage(1046);
    EXPECT_EQ(0u, switchedOff.find("\nDie \"Corvex Explorer-Erweiterung\" wurde zeitweise deaktiviert."));
    const std::string end = "automatisch wieder aktiviert.\n";
    EXPECT_EQ(switchedOff.size() - end.size(), switchedOff.rfind(end));
}

TEST_F(Messages, AChainOfExactly512CharactersIsWhole)
{
    std::string text = LoadMessage(9000);
    // 255 + 255 + 2 = 512 characters, so the last two must not be lost.
    EXPECT_EQ(std::string(255, 'a') + std::string(255, 'b') + "cc", text);
}

TEST_F(Messages, LimitErrorsNameTheFailingEntryAndKeepWhatCameBefore)
{
    const std::string defaultCaption = DefaultCaption();
    // In the first case 510 characters are already joined when 9012 fails; it is dropped whole,
    // not cut to the two that would still fit. In the last case the very first entry is missing,
    // so nothing is kept.
    struct { unsigned id; const char *error; std::string kept; } const cases[] = {
        {9010, "Internal error: string resource too long: 9012", std::string(255, 'a') + std::string(255, 'b')},
        {9020, "Internal error: string resource not found: 9021", "abc"},
        {8999, "Internal error: string resource not found: 8999", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        BoxRecorder boxes({IDOK});
        std::string text = LoadMessage(c.id);
        SeenBox box = boxes.FinishOne();
        EXPECT_EQ(c.kept, text);
        EXPECT_EQ(c.error, box.text);
        EXPECT_EQ(defaultCaption, box.caption);
        EXPECT_EQ(UINT(MB_ICONERROR), box.icon);
    }
}

TEST_F(Messages, EveryFourthCallReusesABuffer)
{
    const char *first = LoadMessage(1021);
    const char *second = LoadMessage(1022);
    const char *third = LoadMessage(1056);
    EXPECT_TRUE(first != second && second != third && first != third);
    // With three buffers in rotation the fourth call returns the first pointer again, whichever
    // buffer the rotation started at. A returned text therefore lasts only through the next two
    // calls, and `first` now reads as message 1052.
    const char *fourth = LoadMessage(1052);
    EXPECT_EQ(first, fourth);
    EXPECT_STREQ("Corvex kann unter dieser Windows-Version nicht installiert werden.", first);
    EXPECT_STREQ("Corvex Zedozi Home", second);
    EXPECT_STREQ("Installieren in:", third);
}

TEST_F(Messages, ShowMessageFormatsOneEntryAndReturnsTheButtonChosen)
{
    // The expected texts are std::string copies, so later LoadMessage calls cannot overwrite them.
    struct { unsigned id; UINT style; int button; const char *argument; std::string text; } const cases[] = {
        {1018, MB_ICONERROR, IDOK, "C:\\Corvex\\CORVEX32.EXE",
         "C:\\Corvex\\CORVEX32.EXE kann nicht ge\xF6" "ffnet werden - kein Schreibzugriff"},
        {1025, MB_ICONERROR | MB_RETRYCANCEL, IDCANCEL, nullptr, LoadMessage(1025)},
        {1025, MB_ICONERROR | MB_RETRYCANCEL, IDRETRY, nullptr, LoadMessage(1025)},
        {1005, MB_YESNO | MB_ICONQUESTION, IDYES, nullptr, LoadMessage(1005)},
        // A chain head is shown alone, with its "!".
        {1041, MB_ICONINFORMATION, IDOK, nullptr, "!M\xF6" "chten Sie fortfahren?\n\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        BoxRecorder boxes({c.button});
        int result = ShowMessage(nullptr, c.id, c.style, c.argument);
        SeenBox box = boxes.FinishOne();
        EXPECT_EQ(c.button, result);
        EXPECT_EQ("Corvex Setup", box.caption);
        EXPECT_EQ(c.text, box.text);
        // The mask removes the button bits: MB_ICONERROR | MB_RETRYCANCEL is 0x15, which leaves
        // 0x10.
        EXPECT_EQ(c.style & MB_ICONMASK, box.icon);
    }
}

}  // namespace
