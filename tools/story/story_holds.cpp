/*
 * Finds and words the conditions that kept ways on shut. A Scene holds the tag ranges and mask to
 * judge against, built either from one story's exact values or from a whole search's lowest and
 * highest values. WayJudge counts each way it is given and records a Hold for the first condition
 * that surely fails: a missing mask bit is checked first, then the first tag rule that no values
 * in the ranges can pass. The held_* entry points decide which ways are judged. held_words and
 * held_json both group the holds through by_condition, largest groups first, for a person or for a
 * script.
 */
#include "story_holds.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>

namespace zanto::story {
namespace {

// A condition's holds are named up to this many ways, and at most this many conditions are
// named; the rest are counted.
constexpr size_t WAYS_NAMED = 2;
constexpr size_t CONDITIONS_NAMED = 3;

// The range used when nothing is known of a tag, or when shifting a range overflows; no rule can
// be proven to fail against it except != on equal single values.
constexpr TagRange ANY_VALUE = {std::numeric_limits<int64_t>::min(),
                                std::numeric_limits<int64_t>::max()};

// Indexed by Comparison::operation, in the same order as the cases of never_passes.
constexpr std::array<const char *, 6> OPERATORS = {"=", ">=", ">", "<=", "<", "!="};

// Whether a rule fails for every value of its two sides.
bool never_passes(int64_t operation, TagRange left, TagRange right) {
    switch (operation) {
    case 0:
        return left.high < right.low || right.high < left.low;
    case 1:
        return left.high < right.low;
    case 2:
        return left.high <= right.low;
    case 3:
        return left.low > right.high;
    case 4:
        return left.low >= right.high;
    case 5:
        return left.low == left.high && right.low == right.high && left.low == right.low;
    default:
        return true;
    }
}

std::string range_words(TagRange range) {
    return range.low == range.high
               ? std::to_string(range.low)
               : std::to_string(range.low) + " to " + std::to_string(range.high);
}

std::string quoted(const std::string &text) {
    return "\"" + text + "\"";
}

// What a rule asks of its origin: "> 3", or ">= tag "doubt" (2)".
std::string needs_words(const Comparison &rule, const Scene &scene) {
    // An operation outside the table is worded explicitly, matching the default case of
    // never_passes.
    if (rule.operation < 0 || static_cast<size_t>(rule.operation) >= OPERATORS.size())
        return "operation " + std::to_string(rule.operation) + ", which never passes";
    const std::string op = OPERATORS[static_cast<size_t>(rule.operation)];
    if (rule.target_tag.empty())
        return op + " " + std::to_string(rule.target_value);
    // A rule against another tag shows that tag's range in this scene, which is the range the
    // judgement used.
    return op + " tag " + quoted(rule.target_tag) + " (" + range_words(scene.tag(rule.target_tag)) +
           ")";
}

std::string signal_way(const Signal &signal) {
    return (signal.hijack ? "hijack " : "signal ") + std::to_string(signal.path_id);
}

// A connection is called by its quoted name, or by its position in the switchboard when it has no
// name.
std::string connection_way(const Signal &signal, size_t place) {
    const Connection &connection = signal.connections[place];
    const std::string name = connection.name ? quoted(*connection.name) : std::to_string(place);
    return "connection " + name + " of " + signal_way(signal);
}

// Judges ways on and keeps, for each that is shut, the first condition that shut it.
class WayJudge {
public:
    // A way that opens when every bit of `mask` is set and every rule passes.
    void judge(const Scene &scene, std::string way, int64_t mask,
               const std::vector<Comparison> &rules) {
        // Every judged way is counted, held or not, so held_words can tell whether one condition
        // held all of them.
        ++held_.ways;
        // Mask bits are checked before any tag rule, and only the lowest missing bit is kept:
        // missing & (~missing + 1) isolates it, so 0b1100 gives 4. A mask hold leaves the tag,
        // value and needs empty.
        if (const uint64_t missing = static_cast<uint64_t>(scene.missing_bits(mask))) {
            Hold hold{Hold::Kind::MaskBit, {}, {}, {}, 0, std::move(way), scene.everywhere()};
            hold.bit = static_cast<int64_t>(missing & (~missing + 1));
            held_.holds.push_back(std::move(hold));
            return;
        }
        // A rule with an empty origin is not judged. The right side is either the constant
        // target_value as a single-value range or the target tag's range.
        for (const Comparison &rule : rules) {
            if (rule.origin.empty())
                continue;
            const TagRange right = rule.target_tag.empty()
                                       ? TagRange{rule.target_value, rule.target_value}
                                       : scene.tag(rule.target_tag);
            if (!never_passes(rule.operation, scene.tag(rule.origin), right))
                continue;
            held_.holds.push_back(Hold{Hold::Kind::Tag, rule.origin, scene.tag(rule.origin),
                                       needs_words(rule, scene), 0, std::move(way),
                                       scene.everywhere()});
            // Only the first failing rule is recorded. A way whose rules might all pass is still
            // counted in ways but adds no hold.
            return;
        }
    }

    // A way that no condition holds, such as a caller who lists no connection.
    void open_way() { ++held_.ways; }

    void connections(const Scene &scene, const Signal &signal) {
        for (size_t place = 0; place < signal.connections.size(); ++place) {
            const Connection &connection = signal.connections[place];
            judge(scene, connection_way(signal, place), connection.required_mask,
                  connection.comparisons);
        }
    }

    void signal(const Scene &scene, const Signal &signal) {
        judge(scene, signal_way(signal), signal.asa_mask, signal.comparisons);
    }

    // Moves the collected holds out, so each judge yields its result once.
    Holds result() { return std::move(held_); }

private:
    Holds held_;
};

// Two holds of one condition: one tag at one value, or one mask bit.
bool same_condition(const Hold &a, const Hold &b) {
    if (a.kind != b.kind)
        return false;
    return a.kind == Hold::Kind::MaskBit ? a.bit == b.bit : a.tag == b.tag && a.value == b.value;
}

// The holds grouped by condition, the conditions that hold most ways first and otherwise in
// the order they were found.
std::vector<std::vector<const Hold *>> by_condition(const Holds &held) {
    std::vector<std::vector<const Hold *>> groups;
    for (const Hold &hold : held.holds) {
        const auto group = std::find_if(groups.begin(), groups.end(), [&](const auto &members) {
            return same_condition(*members.front(), hold);
        });
        if (group == groups.end())
            groups.push_back({&hold});
        else
            group->push_back(&hold);
    }
    std::stable_sort(groups.begin(), groups.end(),
                     [](const auto &a, const auto &b) { return a.size() > b.size(); });
    return groups;
}

// A hold from a whole search uses "never set" or "always", because the condition failed in every
// visited state. For example, tag "trust" with a search range of 2 to 5 reads: tag "trust" always
// 2 to 5.
std::string condition_words(const Hold &hold) {
    if (hold.kind == Hold::Kind::MaskBit)
        return "mask bit " + std::to_string(hold.bit) +
               (hold.everywhere ? " never set" : " not set");
    return "tag " + quoted(hold.tag) + (hold.everywhere ? " always " : " = ") +
           range_words(hold.value);
}

// "tag "trust" = 2 (needs > 3 for signal 12, needs >= 5 for signal 4, and 3 more)".
std::string group_words(const std::vector<const Hold *> &group) {
    const bool mask = group.front()->kind == Hold::Kind::MaskBit;
    std::string ways;
    for (size_t at = 0; at < group.size() && at < WAYS_NAMED; ++at)
        ways += (at > 0 ? ", " : "") +
                (mask ? group[at]->way : "needs " + group[at]->needs + " for " + group[at]->way);
    if (group.size() > WAYS_NAMED)
        ways += ", and " + std::to_string(group.size() - WAYS_NAMED) + " more";
    return condition_words(*group.front()) + (mask ? " (needed by " : " (") + ways + ")";
}

} // namespace

// Each tag becomes a single-value range; everywhere stays false, so holds are worded for this one
// story.
Scene Scene::of_story(const StoryState &story) {
    Scene scene;
    for (const auto &[name, value] : story.tags.entries())
        scene.tags_[name] = {value, value};
    scene.mask_ = story.mask;
    return scene;
}

// Reads the ranges by tag index and names them through the index. The scene is marked everywhere
// so that holds found in it read as holding in every visited state.
Scene Scene::of_search(const StoryIndex &index, const Exploration &seen) {
    Scene scene;
    // A search stopped before it saw a state knows nothing of the tags: any value may come.
    for (uint32_t tag = 0; tag < seen.tag_low.size(); ++tag)
        scene.tags_[index.tag_name(tag)] = seen.tag_low[tag] <= seen.tag_high[tag]
                                               ? TagRange{seen.tag_low[tag], seen.tag_high[tag]}
                                               : ANY_VALUE;
    scene.mask_ = seen.mask_seen;
    scene.everywhere_ = true;
    return scene;
}

Scene Scene::with_changes(const TagTable &changes) const {
    Scene changed = *this;
    for (const auto &[name, amount] : changes.entries()) {
        // Copies the tag's current range into the map first, so a tag the scene lacked starts at 0
        // to 0 before the change.
        TagRange &range = changed.tags_[name] = tag(name);
        // One value wraps as the story's sums do; a range that would run past either end could
        // then hold any value.
        if (range.low == range.high) {
            // A single value is added through unsigned arithmetic, so it wraps: INT64_MAX plus 1
            // becomes INT64_MIN. A range instead widens to ANY_VALUE if either end overflows.
            range.low = range.high = static_cast<int64_t>(static_cast<uint64_t>(range.low) +
                                                          static_cast<uint64_t>(amount));
        } else if (__builtin_add_overflow(range.low, amount, &range.low) ||
                   __builtin_add_overflow(range.high, amount, &range.high)) {
            range = ANY_VALUE;
        }
    }
    return changed;
}

// A tag the scene does not hold reads as TagRange{}, which is 0 to 0.
TagRange Scene::tag(const std::string &name) const {
    const auto found = tags_.find(name);
    return found == tags_.end() ? TagRange{} : found->second;
}

// The hijack's connections are judged against the story as it stands, without adding the hijack's
// own tag changes.
Holds held_blocked(const StoryIndex &index, const StoryState &story, uint32_t hijack) {
    WayJudge judge;
    judge.connections(Scene::of_story(story), index.data().signals[hijack]);
    return judge.result();
}

Holds held_stuck(const StoryIndex &index, const StoryState &story) {
    const Scene scene = Scene::of_story(story);
    WayJudge judge;
    // A signal without connections counts as one open way. The connections call is then a no-op
    // for it, and every other signal's connections are judged after its own tag changes.
    for (const Signal *signal : story.active) {
        if (signal->connections.empty())
            judge.open_way();
        judge.connections(scene.with_changes(signal->tag_changes), *signal);
    }
    // With nothing on the field, every signal or hijack whose path id is not in consumed is judged
    // by its own mask and rules, against the unchanged scene.
    if (story.active.empty())
        for (const Signal &signal : index.data().signals)
            if (story.consumed.count(signal.path_id) == 0)
                judge.signal(scene, signal);
    return judge.result();
}

Holds held_signal(const StoryIndex &index, const Scene &everywhere, uint32_t signal) {
    WayJudge judge;
    judge.signal(everywhere, index.data().signals[signal]);
    return judge.result();
}

Holds held_connection(const StoryIndex &index, const Scene &everywhere, uint32_t connection) {
    const uint32_t owner = index.signal_of_connection(connection);
    const Signal &signal = index.data().signals[owner];
    // The connection's place in the switchboard is its offset from the number of its owner's first
    // connection.
    const size_t place = connection - index.connection_number(owner, 0);
    // A transmission's switchboard is judged after its own tag changes, a hijack's before.
    const Scene scene = signal.hijack ? everywhere : everywhere.with_changes(signal.tag_changes);
    WayJudge judge;
    judge.judge(scene, connection_way(signal, place), signal.connections[place].required_mask,
                signal.connections[place].comparisons);
    return judge.result();
}

Holds held_act(const StoryIndex &index, const Scene &everywhere, size_t act) {
    WayJudge judge;
    // The act is judged only by its mask from act_tags, with no rules. The act must be at least 1,
    // because act_tags is read at act - 1.
    judge.judge(everywhere, "act " + std::to_string(act + 1), index.data().act_tags[act - 1], {});
    return judge.result();
}

// Returns empty when nothing was held. If a single condition holds every counted way, and there is
// more than one way, that is said outright.
std::string held_words(const Holds &held) {
    const auto groups = by_condition(held);
    if (groups.empty())
        return "";
    if (groups.size() == 1 && groups.front().size() == held.ways && held.ways > 1)
        return "every way on is held by " + group_words(groups.front());
    std::string words = "held by ";
    // Names at most CONDITIONS_NAMED groups, so 5 groups name three and add "and 2 more
    // conditions".
    for (size_t at = 0; at < groups.size() && at < CONDITIONS_NAMED; ++at)
        words += (at > 0 ? ", " : "") + group_words(groups[at]);
    if (groups.size() > CONDITIONS_NAMED)
        words += ", and " + std::to_string(groups.size() - CONDITIONS_NAMED) + " more conditions";
    return words;
}

// Writes one object per hold, in held_words order. Mask holds report value false and needs "set".
// A tag value is a number when it is a single value and a [low, high] array otherwise.
Json held_json(const Holds &held) {
    Json list = Json::array();
    for (const auto &group : by_condition(held))
        for (const Hold *hold : group) {
            if (hold->kind == Hold::Kind::MaskBit) {
                list.push_back({{"kind", "mask_bit"},
                                {"bit", hold->bit},
                                {"value", false},
                                {"needs", "set"},
                                {"for", hold->way}});
                continue;
            }
            const Json value = hold->value.low == hold->value.high
                                   ? Json(hold->value.low)
                                   : Json::array({hold->value.low, hold->value.high});
            list.push_back({{"kind", "tag"},
                            {"name", hold->tag},
                            {"value", value},
                            {"needs", hold->needs},
                            {"for", hold->way}});
        }
    return list;
}

} // namespace zanto::story
