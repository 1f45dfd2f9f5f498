// The native console: arguments arrive as UTF-8 and become code page 1252; texts are
// written back as UTF-8, names decoded as code page 850 as a German console shows them.
#include "tools/cxunzip/console.h"

#include "unzip/codepages.h"

void StartConsole() {}

bool ArgumentToAnsi(const char *argument, std::string &ansi)
{
    std::string buffer(4 * std::string(argument).size() + 1, '\0');
    if (!Utf8ToAnsi(&buffer[0], buffer.size(), argument))
        return false;
    ansi = buffer.c_str();
    return true;
}

void WriteTextLine(FILE *stream, const char *text)
{
    std::string line(4 * std::string(text).size() + 1, '\0');
    AnsiToUtf8(&line[0], line.size(), text);
    fprintf(stream, "%s\n", line.c_str());
}

void WriteName(FILE *stream, const char *name)
{
    std::string line(4 * std::string(name).size() + 1, '\0');
    OemToUtf8(&line[0], line.size(), name);
    fputs(line.c_str(), stream);
}
