// Parsing of the IPv4 networks of Network entries: dotted addresses and "address/mask"
// texts, as numbers with the first octet in the top byte. Pure functions; any thread may
// call them.

#ifndef RULES_IPV4_H_
#define RULES_IPV4_H_

#include <cstdint>
#include <string_view>

#include "rules/location_entry.h"

namespace rules {

// The address of a dotted text of four parts; 0 for a text it rejects. Empty parts are
// dropped, and a part above 255 spills into the next higher byte.
uint32_t ParseIPv4(std::u16string_view text);

// Sets `entry`'s range from "address/mask": from the address to the address plus the
// inverted mask. False, nothing set, for a text of 256 bytes or more, one without '/', or
// one whose address or mask ParseIPv4 rejects.
bool ParseNetwork(std::string_view text, LocationEntry& entry);

}  // namespace rules

#endif  // RULES_IPV4_H_
