/*
 * Estimates how large a story's state space could grow before it is checked, with both measures
 * kept as powers of two so that large counts never overflow. forecast walks every signal once. It
 * counts the signals that are not hijacks, and it feeds each tag's possible per-signal additions,
 * taken from signal_choices, into one TagSpread for that tag. The field measure is log2 of the
 * number of ways to choose at most ACTIVE_LIMIT of the normal signals, and the tag measure is the
 * sum of the per-tag spreads. explosion_warnings then turns each measure that is above
 * EXPLOSION_BITS into one line of text.
 */
#include "story_forecast.h"

#include "engine/story_engine.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace zanto::story {
namespace {

// What one signal can add to each tag over a story: nothing, or its own change with that of
// one of its connections.
using Choices = std::map<std::string, std::set<int64_t>>;

// For each connection, sums the signal's own change and the connection's change for every tag
// either one names. For example, a signal adding 1 to "trust", with connections adding 2 and -1,
// gives {3, 0}; the duplicate 0 added afterwards collapses into the set.
Choices signal_choices(const Signal &signal) {
    Choices choices;
    auto add = [&](const TagTable &connection_changes) {
        std::set<std::string> names;
        for (const auto &entry : signal.tag_changes.entries())
            names.insert(entry.first);
        for (const auto &entry : connection_changes.entries())
            names.insert(entry.first);
        for (const std::string &name : names)
            choices[name].insert(signal.tag_changes.get(name) + connection_changes.get(name));
    };
    // A signal without connections still counts its own changes once, paired with an empty table.
    if (signal.connections.empty())
        add(TagTable());
    for (const Connection &connection : signal.connections)
        add(connection.tag_changes);
    // Zero is always a choice, since the signal may never be intercepted in a play-through.
    for (auto &[name, values] : choices)
        values.insert(0);
    return choices;
}

// The values a tag's sum can take: the choices of every signal that changes it, multiplied,
// but never more than the range from the lowest sum to the highest.
struct TagSpread {
    double product_bits = 0;
    double lowest = 0, highest = 0;

    // Adds log2 of the choice count instead of multiplying the counts, so the product cannot
    // overflow. Because the set is ordered, begin is its lowest value and rbegin its highest.
    void add(const std::set<int64_t> &choices) {
        product_bits += std::log2(static_cast<double>(choices.size()));
        lowest += static_cast<double>(*choices.begin());
        highest += static_cast<double>(*choices.rbegin());
    }
    // Three signals that each offer {0, 1} give a product of 3 bits (8 ways), but their sums only
    // run from 0 to 3, which is 4 values or 2 bits, so the result is 2.
    double bits() const { return std::min(product_bits, std::log2(highest - lowest + 1)); }
};

// log2 of n choose k, computed through lgamma so that large n stays finite instead of overflowing
// a factorial.
double log2_choose(double n, double k) {
    return (std::lgamma(n + 1) - std::lgamma(k + 1) - std::lgamma(n - k + 1)) / std::log(2.0);
}

std::string rounded(double value) {
    return std::to_string(static_cast<long long>(std::lround(value)));
}

} // namespace

Forecast forecast(const GameData &data) {
    Forecast result;
    std::map<std::string, TagSpread> spreads;
    for (const Signal &signal : data.signals) {
        // Hijacks are left out of the field count.
        if (!signal.hijack)
            ++result.normal_signals;
        // A tag whose only choice is a single value cannot vary because of this signal, so it adds
        // no spread.
        for (const auto &[name, choices] : signal_choices(signal))
            if (choices.size() > 1)
                spreads[name].add(choices);
    }
    double on_field = 0;
    // Sums C(n, held) for held from 0 up to the limit. With 5 normal signals and a limit of 3,
    // this is 1 + 5 + 10 + 10 = 26 ways, or about 4.7 bits.
    for (size_t held = 0; held <= std::min(ACTIVE_LIMIT, result.normal_signals); ++held)
        on_field += std::exp2(
            log2_choose(static_cast<double>(result.normal_signals), static_cast<double>(held)));
    // on_field is at least 1 because of the empty field, so field_bits is never negative.
    result.field_bits = std::log2(on_field);
    for (const auto &entry : spreads)
        result.tag_bits += entry.second.bits();
    // Counts only the tags that got a spread, meaning some signal gave them more than one choice.
    result.changed_tags = spreads.size();
    return result;
}

std::vector<std::string> explosion_warnings(const Forecast &forecast) {
    std::vector<std::string> warnings;
    const std::string consequence = ": its check may stop at a limit before it proves anything";
    // The two checks are independent and both are strict, so a forecast can produce zero, one or
    // two warnings.
    if (forecast.field_bits > EXPLOSION_BITS)
        warnings.push_back("warning: " + std::to_string(forecast.normal_signals) +
                           " signals can be on the field in about 2^" +
                           rounded(forecast.field_bits) + " ways" + consequence);
    if (forecast.tag_bits > EXPLOSION_BITS)
        warnings.push_back("warning: " + std::to_string(forecast.changed_tags) +
                           " tags can take about 2^" + rounded(forecast.tag_bits) +
                           " combinations of values" + consequence);
    return warnings;
}

} // namespace zanto::story
