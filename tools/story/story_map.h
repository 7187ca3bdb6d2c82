// What a story map shows and says: the part of the story in view (one act, or the neighbourhood
// of one signal), the conditions that open a connection or a signal in words, and the marks a
// check run leaves on the map (blocked hijacks, acts that get stuck, signals never reached).
// The DOT graph and the HTML page draw from this.
#pragma once

#include "engine/content.h"
#include "story_search.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zanto::story {

// The part of the story a map shows; all of it by default.
struct MapView {
    std::optional<int64_t> act;    // acts passed (0 for the first act): the signals first on then
    std::optional<int64_t> around; // a signal's path id: it and its neighbours
    unsigned depth = 1;            // how many routes away a neighbour of `around` may be
};

// The signals (by number) in view: with `act`, those first on the field in that act; with
// `around`, the signals of that path and those up to `depth` routes from them either way; with
// both, those of the neighbourhood in that act. Throws ContentError when `around` names no
// signal.
std::set<uint32_t> signals_in_view(const StoryIndex &index, const Exploration &exploration,
                                   const MapView &view);

// A mask's bits in words: "bit 0", "bits 0 and 3", "bits 1, 2 and 5".
std::string mask_words(int64_t mask);
// Rules and required mask bits in words, joined by "and": "trust is at least 2 and mask bit 3";
// empty when nothing is required.
std::string condition_words(const std::vector<Comparison> &rules, int64_t required_mask);
// What a check run found of a signal, for its mark on the map; empty when nothing.
std::string signal_mark(const Exploration &exploration, uint32_t signal, bool hijack);
// The caller, path id and call name of a signal: "Mara (3) Harbour call".
std::string signal_title(const Signal &signal);

} // namespace zanto::story
