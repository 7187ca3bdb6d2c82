// Finds the name an author most likely meant when a name in a story file matches nothing:
// the known name fewest typing slips away (a letter left out, added, changed, or two letters
// swapped), when it is near enough to be a slip at all.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zanto {

// The number of slips (a letter left out, added or changed, two neighbours swapped) that turn
// one text into the other.
size_t slips_between(std::string_view a, std::string_view b);

// The candidate nearest to name, other than name itself, when it is at most a third of the
// name's length (and at least one slip) away; empty when none is. The first of equally near
// candidates wins.
std::string nearest_name(std::string_view name, const std::vector<std::string> &candidates);

} // namespace zanto
