/*
 * Finds mistakes that show in the story data itself and places each one at its file, JSON path
 * and, where known, line. A Linter holds the loaded data, the optional media manifest and a
 * StoryPlaces. Its constructor reports the loader's unknown members first. findings() then runs
 * the checks in a fixed order (tags, mask bits, sound and note references, spoken names when a
 * manifest exists, preferred connections), all appending to one list. Tag reads and writes are
 * gathered into two FirstPlaces tables, so each tag is reported once, at the first place it
 * appears.
 */
#include "story_lint.h"

#include "story_check.h"
#include "text/name_clips.h"
#include "text/nearest_name.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>

namespace zanto::story {
namespace {

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty text rather than
// an exception.
std::string read_text(const std::filesystem::path &file) {
    std::ifstream stream(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), {});
}

// ": did you mean "name"?", or nothing when no name is near.
std::string hint(const std::string &nearest) {
    return nearest.empty() ? "" : ": did you mean \"" + nearest + "\"?";
}

// Names a signal in messages by its caller, or as "path 12" when the user name is missing or
// empty.
std::string caller_words(const Signal &signal) {
    return signal.user_name && !signal.user_name->empty()
               ? *signal.user_name
               : "path " + std::to_string(signal.path_id);
}

JsonPath signal_path(size_t signal) {
    return JsonPath("signals").entry(signal);
}

JsonPath connection_path(size_t signal, size_t connection) {
    return signal_path(signal).member("connections").entry(connection);
}

// The first place each name was seen, in the order the names were first seen.
class FirstPlaces {
public:
    // Only the first sighting counts: emplace fails on a duplicate, so neither the stored place
    // nor the name's position in order_ changes.
    void see(const std::string &name, FindingPlace place) {
        if (places_.emplace(name, std::move(place)).second)
            order_.push_back(name);
    }
    bool has(const std::string &name) const { return places_.count(name) != 0; }
    // Throws std::out_of_range for an unseen name; tags() only asks for names taken from the same
    // table's names().
    const FindingPlace &place(const std::string &name) const { return places_.at(name); }
    const std::vector<std::string> &names() const { return order_; }

private:
    std::map<std::string, FindingPlace> places_;
    std::vector<std::string> order_;
};

class Linter {
public:
    // Unknown members are reported here, so they come before every finding that findings() adds.
    explicit Linter(const LintInput &input)
        : data_(input.data), manifest_(input.manifest), places_(input.places) {
        for (const UnknownMember &member : input.unknown_members)
            unknown_member(member);
    }

    // The order of these calls is the order of finding kinds in the result. found_ is moved out,
    // so a second call returns only what the checks add again, without the unknown members.
    std::vector<Finding> findings() {
        tags();
        mask_bits();
        references();
        // The sound check tests for the manifest itself; the name check is skipped entirely
        // without one.
        if (manifest_ != nullptr)
            names();
        preferred_connections();
        return std::move(found_);
    }

private:
    void add(const char *kind, Json subject, std::string about, std::string fault,
             FindingPlace place) {
        Finding finding{kind, std::move(subject), std::move(about), false, std::move(fault), {}, {},
                        {}};
        finding.place = std::move(place);
        found_.push_back(std::move(finding));
    }

    void unknown_member(const UnknownMember &member) {
        // The subject is the last step's key, so member.path must have at least one step; the full
        // path text becomes the about line.
        const JsonPath::Step &last = member.path.steps().back();
        add("unknown_member", last.key, member.path.text(),
            "the game does not read this member" + hint(member.nearest),
            places_.in(member.file, member.path));
    }

    // The place of a connection's rules or tag changes: the overlay's when it replaced them.
    FindingPlace connection_place(size_t signal, size_t index, const char *member, bool replaced,
                                  const JsonPath &below) const {
        const Connection &connection = data_.signals[signal].connections[index];
        // A replaced list lives in the overlay under connection_overrides keyed by the
        // connection's id, so id must be set whenever the original list was kept.
        if (replaced)
            return places_.in_overlay(JsonPath("connection_overrides")
                                          .member(std::to_string(*connection.id))
                                          .member(member)
                                          .joined(below));
        return places_.in_story(connection_path(signal, index).member(member).joined(below));
    }

    void note_reads(const std::vector<Comparison> &rules,
                    const std::function<FindingPlace(const JsonPath &)> &place) {
        // i is the rule's position in its list, so the place points at that rule, e.g. entry 2's
        // origin.
        for (size_t i = 0; i < rules.size(); ++i) {
            if (rules[i].origin.empty())
                continue; // a rule without an origin is skipped, and reads nothing
            read_.see(rules[i].origin, place(JsonPath().entry(i).member("origin")));
            // A rule compared against another tag reads that tag too; a rule with a plain target
            // value reads only its origin.
            if (!rules[i].target_tag.empty())
                read_.see(rules[i].target_tag, place(JsonPath().entry(i).member("target_tag")));
        }
    }

    void note_writes(const TagTable &changes,
                     const std::function<FindingPlace(const JsonPath &)> &place) {
        // Only the names matter here; amounts are not looked at.
        for (const auto &[name, amount] : changes.entries())
            written_.see(name, place(JsonPath().member(name)));
    }

    // The walk goes initial tags, then each signal's comparisons and tag changes, then its
    // connections, so the first place a tag gets is its earliest appearance in this order.
    void gather_tags() {
        note_writes(data_.initial_tags, [&](const JsonPath &below) {
            return places_.in_story(JsonPath("initial_tags").joined(below));
        });
        for (size_t s = 0; s < data_.signals.size(); ++s) {
            const Signal &signal = data_.signals[s];
            note_reads(signal.comparisons, [&](const JsonPath &below) {
                return places_.in_story(signal_path(s).member("comparisons").joined(below));
            });
            note_writes(signal.tag_changes, [&](const JsonPath &below) {
                return places_.in_story(signal_path(s).member("tag_changes").joined(below));
            });
            for (size_t c = 0; c < signal.connections.size(); ++c) {
                const Connection &connection = signal.connections[c];
                // Whether the overlay replaced a list is told by the original being kept, which
                // sends connection_place to the overlay file.
                note_reads(connection.comparisons, [&](const JsonPath &below) {
                    return connection_place(s, c, "comparisons",
                                            connection.original_comparisons.has_value(), below);
                });
                note_writes(connection.tag_changes, [&](const JsonPath &below) {
                    return connection_place(s, c, "tag_changes",
                                            connection.original_tag_changes.has_value(), below);
                });
            }
        }
    }

    void tags() {
        gather_tags();
        // Each read-but-unwritten tag is reported once, at its first read, with a hint drawn from
        // the written names; the second loop does the reverse.
        for (const std::string &name : read_.names())
            if (!written_.has(name))
                add("tag_never_written", name, "tag " + name,
                    "a rule reads this tag, but no initial tag or tag change sets it, so it "
                    "always reads 0" +
                        hint(nearest_name(name, written_.names())),
                    read_.place(name));
        for (const std::string &name : written_.names())
            if (!read_.has(name))
                add("tag_never_read", name, "tag " + name,
                    "this tag is set, but no rule reads it" +
                        hint(nearest_name(name, read_.names())),
                    written_.place(name));
    }

    void mask_bits() {
        // Bits that some source sets: the initial mask, each hijack's generated mask and every
        // connection's mask, whether or not play reaches them.
        uint64_t set = static_cast<uint64_t>(data_.initial_mask);
        // Keyed by bit number; emplace keeps the first place that requires a bit, so a bit
        // required in several places is reported once.
        std::map<unsigned, FindingPlace> required;
        auto require = [&](int64_t mask, const FindingPlace &place) {
            for (unsigned bit = 0; bit < 64; ++bit)
                if ((static_cast<uint64_t>(mask) >> bit) & 1)
                    required.emplace(bit, place);
        };
        // Act tags count as required masks, as do each signal's asa_mask and each connection's
        // required_mask.
        for (size_t a = 0; a < data_.act_tags.size(); ++a)
            require(data_.act_tags[a], places_.in_story(JsonPath("act_tags").entry(a)));
        for (size_t s = 0; s < data_.signals.size(); ++s) {
            const Signal &signal = data_.signals[s];
            require(signal.asa_mask, places_.in_story(signal_path(s).member("asa_mask")));
            if (signal.hijack)
                set |= static_cast<uint64_t>(signal.generated_mask);
            for (size_t c = 0; c < signal.connections.size(); ++c) {
                const Connection &connection = signal.connections[c];
                set |= static_cast<uint64_t>(connection.mask);
                require(connection.required_mask,
                        places_.in_story(connection_path(s, c).member("required_mask")));
            }
        }
        // Example: a required_mask of 10 needs bits 1 and 3; if only 2 is set, bit 3 is reported
        // with subject 8 and about "mask bit 3 (8)".
        for (const auto &[bit, place] : required)
            if (((set >> bit) & 1) == 0)
                add("mask_bit_never_set", static_cast<int64_t>(uint64_t{1} << bit),
                    "mask bit " + std::to_string(bit) + " (" +
                        std::to_string(static_cast<int64_t>(uint64_t{1} << bit)) + ")",
                    "this bit is required, but neither the initial mask nor any connection's "
                    "mask or hijack's generated mask sets it",
                    place);
    }

    // Counts as recorded only when the audio key has a non-empty manifest entry; it reads
    // manifest_, so both callers ensure it is not null first.
    bool recorded(const std::string &reference) const {
        const auto entry = manifest_->audio.find(audio_key(reference));
        return entry != manifest_->audio.end() && !entry->second.empty();
    }

    void sound(const std::string &reference, const std::string &about, FindingPlace place) {
        // Unrecorded references are added to heard_ only at this point, so each one is reported
        // once, at its first place.
        if (manifest_ == nullptr || reference.empty() || recorded(reference) ||
            !heard_.insert(reference).second)
            return;
        add("sound_without_entry", reference, about,
            "the media manifest has no entry for the audio key \"" + audio_key(reference) + "\"",
            std::move(place));
    }

    void note(const std::string &key, const std::string &about, FindingPlace place) {
        // Empty keys and keys that have text return before noted_ is touched, so noted_ holds only
        // reported keys.
        if (key.empty() || data_.note_text(key) != nullptr || !noted_.insert(key).second)
            return;
        // Every known note key is a candidate for the hint.
        std::vector<std::string> keys;
        for (const auto &[known, text] : data_.notes)
            keys.push_back(known);
        add("note_without_text", key, about,
            "the story's notes have no log text for this key" + hint(nearest_name(key, keys)),
            std::move(place));
    }

    void references() {
        for (size_t s = 0; s < data_.signals.size(); ++s) {
            const Signal &signal = data_.signals[s];
            sound(signal.soundtrack, caller_words(signal),
                  places_.in_story(signal_path(s).member("soundtrack")));
            // A signal's own note is checked only for hijacks; connection notes are checked for
            // every signal.
            if (signal.hijack)
                note(signal.note, caller_words(signal),
                     places_.in_story(signal_path(s).member("note")));
            for (size_t c = 0; c < signal.connections.size(); ++c) {
                const Connection &connection = signal.connections[c];
                // The about line names both ends, e.g. "Mara → Harbour", or "unnamed connection"
                // when the connection has no name.
                const std::string about =
                    caller_words(signal) + " → " + connection.name.value_or("unnamed connection");
                sound(connection.sound, about,
                      places_.in_story(connection_path(s, c).member("sound")));
                note(connection.note, about,
                     places_.in_story(connection_path(s, c).member("note")));
            }
        }
    }

    // Every caller's and destination's name the game would speak, once, with no clip for it.
    void names() {
        // A local set, separate from heard_, so each name is reported once, whether it appears as
        // a caller or a destination.
        std::set<std::string> heard;
        const auto hear = [&](const std::optional<std::string> &name, const std::string &about,
                              const JsonPath &path) {
            const std::optional<std::string> clip = find_name_clip(name.value_or(""));
            // Names for which find_name_clip gives no clip key are skipped, as are names whose
            // clip is recorded and names already reported.
            if (!clip || recorded(*clip) || !heard.insert(*name).second)
                return;
            add("name_without_clip", *name, about,
                "no recording speaks this name: give the media manifest a \"" + *clip + "\" entry",
                places_.in_story(path));
        };
        for (size_t s = 0; s < data_.signals.size(); ++s) {
            const Signal &signal = data_.signals[s];
            hear(signal.user_name, "caller of " + caller_words(signal),
                 signal_path(s).member("user_name"));
            for (size_t c = 0; c < signal.connections.size(); ++c)
                hear(signal.connections[c].name, "destination of " + caller_words(signal),
                     connection_path(s, c).member("name"));
        }
    }

    void preferred_connections() {
        for (size_t s = 0; s < data_.signals.size(); ++s) {
            const Signal &signal = data_.signals[s];
            if (signal.preferred_connection.empty())
                continue;
            std::vector<std::string> names;
            // Unnamed connections cannot match and give no hint.
            for (const Connection &connection : signal.connections)
                if (connection.name)
                    names.push_back(*connection.name);
            if (std::find(names.begin(), names.end(), signal.preferred_connection) != names.end())
                continue;
            // The subject is the signal's path id; the hint comes only from this signal's own
            // connection names.
            add("unknown_preferred_connection", signal.path_id, caller_words(signal),
                "the preferred connection \"" + signal.preferred_connection +
                    "\" names no connection of this signal, so the switchboard selects the "
                    "first" +
                    hint(nearest_name(signal.preferred_connection, names)),
                places_.in_story(signal_path(s).member("preferred_connection")));
        }
    }

    // References into the LintInput, so the Linter must not outlive the data, manifest and places
    // it was built from.
    const GameData &data_;
    const MediaManifest *manifest_;
    const StoryPlaces &places_;
    FirstPlaces read_, written_;          // tags, where first read and first written
    std::set<std::string> heard_, noted_; // references already reported
    std::vector<Finding> found_;
};

} // namespace

// Members start in declaration order, so both paths are set before story_ and overlay_ read their
// files, each read once here.
StoryPlaces::StoryPlaces(const std::filesystem::path &data_dir)
    : story_file_(data_dir / "game_data.json"), overlay_file_(data_dir / RESTORED_CONTENT_FILE),
      story_(read_text(story_file_)), overlay_(read_text(overlay_file_)) {}

FindingPlace StoryPlaces::in(const std::filesystem::path &file, const JsonPath &path) const {
    // Any file other than the overlay is placed in game_data.json.
    return file == overlay_file_ ? in_overlay(path) : in_story(path);
}

std::vector<Finding> lint_story(const LintInput &input) {
    return Linter(input).findings();
}

} // namespace zanto::story
