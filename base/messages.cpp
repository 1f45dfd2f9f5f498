// LoadMessage and ShowMessage over the program's string table.
#include "base/messages.h"

#include "base/values.h"
#include "base/text.h"

namespace {

char resultBuffers[3][LoadMessageBufferSize];
int nextBuffer;  // 0, 1, 2, then 0 again, for the whole run

// Entry limits of the two readers, terminator included.
constexpr int kChainEntryLimit = 514;
constexpr int kShowEntryLimit = 512;

void ShowInternalError(const char *format, unsigned id)
{
    char text[80];
    FormatText(text, sizeof text, format, id);
    MessageBoxA(nullptr, text, nullptr, MB_ICONERROR);
}

}  // namespace

const char *LoadMessage(unsigned id)
{
    char *result = resultBuffers[nextBuffer];
    // The turn is taken before anything is loaded, so a failed call uses up a buffer too.
    nextBuffer = (nextBuffer + 1) % 3;
    result[0] = '\0';

    int assembled = 0;
    for (;;) {
        // Room for 513 characters, one above LoadMessageMaxText: a longer entry is cut to 513 and
        // still trips the length check below.
        char entry[kChainEntryLimit];
        int length = LoadStringA(SetupInstance, id, entry, sizeof entry);
        if (length <= 0) {
            ShowInternalError("Internal error: string resource not found: %d", id);
            return result;
        }
        // Checked before copying, with a leading '!' counted: after 500 characters, a continued
        // entry of 13 is refused although only 12 would be added.
        if (assembled + length > LoadMessageMaxText) {
            ShowInternalError("Internal error: string resource too long: %d", id);
            return result;
        }
        // A leading '!' is dropped and means that the text goes on in entry id + 1: "!One "
        // followed by "two" gives "One two".
        bool continued = entry[0] == '!';
        const char *piece = continued ? entry + 1 : entry;
        CopyText(result + assembled, sizeof resultBuffers[0] - assembled, piece);
        assembled += continued ? length - 1 : length;
        if (!continued)
            return result;
        id++;
    }
}

int ShowMessage(HWND owner, unsigned id, UINT style, ...)
{
    char format[kShowEntryLimit];
    if (LoadStringA(SetupInstance, id, format, sizeof format) <= 0) {
        ShowInternalError("Internal error: string resource not found: %d", id);
        return IDCANCEL;
    }
    // Holds the formatter's longest result, 1024 characters and the terminator.
    char text[1025];
    va_list args;
    va_start(args, style);
    FormatTextV(text, sizeof text, format, args);
    va_end(args);
    return MessageBoxA(owner, text, SetupCaption, style);
}

int ShowText(HWND owner, unsigned id, UINT style)
{
    // The text is never used as a format, so a percent sign in it shows as it stands.
    return MessageBoxA(owner, LoadMessage(id), SetupCaption, style);
}
