// What held the story still: at a dead end, or over a whole search for something no
// play-through reaches. Each way on that stayed shut (a connection, a signal or hijack that
// could come on, an act) is held by the first of its conditions that failed there, a tag rule
// or a mask bit; the holds are told in a few words for a person, most common first, and listed
// whole for scripts.
#pragma once

#include "story_search.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace zanto::story {

// The values a tag took: one, or the lowest and highest over many states.
struct TagRange {
    int64_t low = 0, high = 0;
    bool operator==(const TagRange &) const = default;
};

// The tags and mask that conditions are judged against: one story's, or what any state of a
// search held.
class Scene {
public:
    // One story as it stands.
    static Scene of_story(const StoryState &story);
    // Every state that a search visited, taken together: a condition that fails here fails in
    // every one of them.
    static Scene of_search(const StoryIndex &index, const Exploration &seen);
    // The scene after a table of tag changes is added, as an interception adds its signal's.
    Scene with_changes(const TagTable &changes) const;

    // A tag's values; a tag the scene does not hold reads 0.
    TagRange tag(const std::string &name) const;
    // The bits of a mask that are never set here.
    int64_t missing_bits(int64_t mask) const { return mask & ~mask_; }
    // Whether the scene stands for every state of a search rather than one story.
    bool everywhere() const { return everywhere_; }

private:
    std::unordered_map<std::string, TagRange> tags_;
    int64_t mask_ = 0;
    bool everywhere_ = false;
};

// One condition that held a way on shut.
struct Hold {
    enum class Kind : uint8_t { Tag, MaskBit };
    Kind kind = Kind::Tag;
    std::string tag;         // Tag: the rule's origin
    TagRange value;          // Tag: the origin's value there
    std::string needs;       // Tag: what the rule asks of it, "> 3" or ">= tag \"doubt\" = 2"
    int64_t bit = 0;         // MaskBit: the bit's value, 4 for the third bit
    std::string way;         // the way on it held shut, "connection \"Dock\" of signal 12"
    bool everywhere = false; // held in every state of a search, not one story
};

// The holds of a finding, and how many ways on there were, held by a nameable condition or not.
struct Holds {
    std::vector<Hold> holds;
    size_t ways = 0;
};

// What held a hijack's switchboard shut in the story where it blocked: its connections.
Holds held_blocked(const StoryIndex &index, const StoryState &story, uint32_t hijack);
// What held a stuck story: with signals on the field, their connections as their interception
// judges them (after the signal's own tag changes); with none, the signals and hijacks that
// have not come on.
Holds held_stuck(const StoryIndex &index, const StoryState &story);
// What kept a signal or hijack, a connection (by its number), or an act (by its index, from 1:
// the act the first threshold begins) out of every play-through.
Holds held_signal(const StoryIndex &index, const Scene &everywhere, uint32_t signal);
Holds held_connection(const StoryIndex &index, const Scene &everywhere, uint32_t connection);
Holds held_act(const StoryIndex &index, const Scene &everywhere, size_t act);

// The holds in words, most common condition first: "held by tag "trust" = 2 (needs > 3 for
// connection "Dock" of signal 12), mask bit 4 not set (needed by hijack 3)". Empty when nothing
// nameable held.
std::string held_words(const Holds &held);
// The holds for --json, in the order of held_words.
Json held_json(const Holds &held);

} // namespace zanto::story
