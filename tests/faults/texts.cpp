// Box texts matched against the catalogue's formats: "%s" stands for any text, "%d",
// "%u", "%ld" and "%lu" for a decimal number, "%08lx" and "%lx" for hexadecimal digits,
// "%%" for a percent sign.
#include "tests/faults/texts.h"

#include <ctype.h>
#include <string.h>

#include <vector>

#include "base/catalogue.h"

namespace faults {

namespace {

// The texts outside the catalogue that the setup shows in boxes.
const char *const kFixedTexts[] = {
    "Internal error: string resource not found: %d",
    "Internal error: string resource too long: %d",
    "Error running %s%s",
    "setup.cx is missing",
    "INCORRECT PASSWORD",
    "NO PASSWORD",
};

constexpr unsigned kFailureEnd = 1006;

bool Matches(const char *format, const char *text)
{
    while (*format != '\0') {
        if (*format != '%') {
            if (*format++ != *text++)
                return false;
            continue;
        }
        const char *directive = format + 1;
        if (*directive == '%') {
            if (*text++ != '%')
                return false;
            format = directive + 1;
            continue;
        }
        while (isdigit(static_cast<unsigned char>(*directive)) || *directive == 'l')
            directive++;
        char conversion = *directive;
        format = directive + 1;
        if (conversion == 's') {
            for (const char *rest = text;; rest++) {
                if (Matches(format, rest))
                    return true;
                if (*rest == '\0')
                    return false;
            }
        }
        bool hex = conversion == 'x';
        if (!hex && *text == '-')
            text++;
        const char *digits = text;
        while (hex ? isxdigit(static_cast<unsigned char>(*text)) : isdigit(static_cast<unsigned char>(*text)))
            text++;
        if (text == digits)
            return false;
    }
    return *text == '\0';
}

// Every text the catalogue can give: an entry starting with '!' goes on with the next id.
std::vector<std::string> CatalogueTexts()
{
    unsigned count = 0;
    const CatalogueEntry *entries = CatalogueEntries(&count);
    std::vector<std::string> texts;
    for (unsigned first = 0; first < count; first++) {
        std::string text;
        unsigned at = first;
        const char *part = entries[at].text;
        while (part[0] == '!' && at + 1 < count) {
            text += part + 1;
            part = entries[++at].text;
        }
        text += part[0] == '!' ? part + 1 : part;
        texts.push_back(text);
    }
    return texts;
}

}  // namespace

bool KnownBoxText(const std::string &text)
{
    static const std::vector<std::string> catalogue = CatalogueTexts();
    for (const std::string &format : catalogue)
        if (Matches(format.c_str(), text.c_str()))
            return true;
    for (const char *format : kFixedTexts)
        if (Matches(format, text.c_str()))
            return true;
    return false;
}

bool IsFailureEnd(const std::string &text)
{
    return text == CatalogueText(kFailureEnd);
}

}  // namespace faults
