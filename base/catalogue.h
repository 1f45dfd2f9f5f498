// The message catalogue as compiled data: the same texts as the string table, in code
// page 1252 bytes, for programs that have no string table (the native engine tools).
#pragma once

struct CatalogueEntry {
    unsigned short id;
    const char *text;
};

// The generated table, in id order.
const CatalogueEntry *CatalogueEntries(unsigned *count);

// The text of entry `id`, or a null pointer when there is none.
const char *CatalogueText(unsigned id);
