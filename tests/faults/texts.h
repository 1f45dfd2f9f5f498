// The texts a box of the setup may show: every entry of the message catalogue (a chain
// of entries read as one text, from any of its entries on) and the few fixed texts that
// are not in it, each with its arguments filled in.
#pragma once

#include <string>

namespace faults {

// True when `text` is one of them with some arguments.
bool KnownBoxText(const std::string &text);

// True when `text` is the failure end, text 1006.
bool IsFailureEnd(const std::string &text);

}  // namespace faults
