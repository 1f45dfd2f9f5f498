// Stand-in of the web browser that the shell starts for an http address: registered by a
// test as the http open command "browser.exe /record PATH %1", it writes the address it
// was given (the rest of its command line after PATH) to PATH and ends.
#include "tests/standins/standin.h"

#include <string.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR arguments, int)
{
    char recordPath[MAX_PATH];
    if (!ArgumentValue(arguments, "/record", recordPath, sizeof recordPath))
        return 2;
    // The address follows the record path (quoted or not) after one blank.
    const char *rest = strstr(arguments, recordPath) + strlen(recordPath);
    if (*rest == '"')
        rest++;
    while (*rest == ' ')
        rest++;
    WriteRecord(recordPath, rest);
    return 0;
}
