/*
 * Counts the typing slips between two names with an edit distance that also takes a swap of
 * neighbouring letters as one slip. nearest_name uses that count to pick the known name closest to
 * a misspelt one.
 */
#include "text/nearest_name.h"

#include <algorithm>

namespace zanto {

size_t slips_between(std::string_view a, std::string_view b) {
    // Distances between prefixes of a and b, three rows at a time: two back, one back, this one.
    std::vector<size_t> two_back(b.size() + 1), one_back(b.size() + 1), row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j)
        one_back[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t changed = one_back[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
            row[j] = std::min({one_back[j] + 1, row[j - 1] + 1, changed});
            // This is a swap of neighbours, such as "ab" against "ba". It costs one slip, counted
            // from two rows back, instead of the two changes the step above would count.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                row[j] = std::min(row[j], two_back[j - 2] + 1);
        }
        two_back.swap(one_back);
        one_back.swap(row);
    }
    // After the last swap, one_back holds the final row. When a is empty the loop never runs and
    // this is b's length.
    return one_back[b.size()];
}

std::string nearest_name(std::string_view name, const std::vector<std::string> &candidates) {
    // The allowance is a third of the name's length, and at least one: "amy" allows 1, "vincent"
    // allows 2. best starts one above it, so anything further is never taken, and the strict <
    // keeps the first of equally near candidates.
    const size_t allowed = std::max<size_t>(1, name.size() / 3);
    std::string nearest;
    size_t best = allowed + 1;
    for (const std::string &candidate : candidates) {
        if (candidate == name)
            continue;
        const size_t slips = slips_between(name, candidate);
        if (slips < best) {
            best = slips;
            nearest = candidate;
        }
    }
    return nearest;
}

} // namespace zanto
