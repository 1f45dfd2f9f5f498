// Lookup in the compiled message catalogue.
#include "base/catalogue.h"

const char *CatalogueText(unsigned id)
{
    unsigned count = 0;
    const CatalogueEntry *entries = CatalogueEntries(&count);
    for (unsigned i = 0; i < count; i++)
        if (entries[i].id == id)
            return entries[i].text;
    return nullptr;
}
