// The Windows console: arguments are ANSI already and texts go out as the bytes they
// are; the engine's texts come from the string table linked into the program.
#include "tools/cxunzip/console.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include "base/values.h"

void StartConsole()
{
    SetupInstance = GetModuleHandleA(nullptr);
    // Lines end in LF as in the native build, so scripts read both alike.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

bool ArgumentToAnsi(const char *argument, std::string &ansi)
{
    ansi = argument;
    return true;
}

void WriteTextLine(FILE *stream, const char *text)
{
    fprintf(stream, "%s\n", text);
}

void WriteName(FILE *stream, const char *name)
{
    fputs(name, stream);
}
