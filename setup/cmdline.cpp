// The command line: "-argv0" followed by text that is passed on to the main program.
#include "setup/setup.h"

#include "base/text.h"

void ParseCommandLine(const char *commandLine)
{
    HandOffText[0] = '\0';
    if (commandLine == nullptr)
        return;
    const char *p = commandLine;
    while (*p == ' ')
        p++;
    // No separator is needed after the switch: "-argv0x" leaves the text "x".
    if (!StartsWithIgnoringCase(p, "-argv0"))
        return;
    p += 6;
    while (*p == ' ')
        p++;
    CopyText(HandOffText, sizeof HandOffText, p);  // a longer rest is cut at 259
}
