/*
 * Reads the story's JSON file into GameData and, when asked and present, an overlay file whose
 * entries replace the rules of connections chosen by id; it also reads the media manifest and
 * turns audio references into files. Each record passes through Reading::fields, which insists on
 * an object, and ends with Reading::extra, which keeps the members no reader asked for and, when
 * the caller wants them, reports them too. Reading goes from load_game_data down through signals
 * and connections to comparisons. All overrides are read and checked before any of them is applied
 * to the data.
 */
#include "engine/content.h"

#include "engine/out_of_memory.h"

#include "text/text.h"

#include <algorithm>

namespace zanto {
namespace {

// One story file being read: it names the file, and gathers the members that no reader asked
// for when the caller wants to know them.
struct Reading {
    std::filesystem::path file;
    // Null when the caller does not want unknown members reported; they are kept in each record's
    // extra all the same.
    std::vector<UnknownMember> *unknown = nullptr;

    JsonFields fields(const Json &value, const JsonPath &where) const {
        if (!value.is_object())
            throw ValueError(where, "is not an object");
        return JsonFields(value, where);
    }
    // The members of a record that no reader asked for, kept as they were.
    Json extra(const JsonFields &fields) const {
        // Appends to the caller's list, so unknown members from the story and from the overlay
        // gather in one list.
        if (unknown != nullptr) {
            const std::vector<UnknownMember> found = fields.unknown_members(file);
            unknown->insert(unknown->end(), found.begin(), found.end());
        }
        return fields.extra();
    }
};

Comparison read_comparison(const Json &value, const JsonPath &where, const Reading &reading) {
    JsonFields fields = reading.fields(value, where);
    Comparison rule;
    rule.origin = fields.nullable_text("origin");
    // Missing operation and target_value members take the 0 given here.
    rule.operation = fields.integer("operation", 0);
    rule.target_tag = fields.nullable_text("target_tag");
    rule.target_value = fields.integer("target_value", 0);
    rule.extra = reading.extra(fields);
    return rule;
}

std::vector<Comparison> comparisons_of(JsonFields &fields, const Reading &reading) {
    const Json &values = fields.array("comparisons");
    std::vector<Comparison> rules;
    for (size_t i = 0; i < values.size(); ++i)
        rules.push_back(read_comparison(values[i], fields.at("comparisons").entry(i), reading));
    return rules;
}

Connection read_connection(const Json &value, const JsonPath &where, const Reading &reading,
                           bool id_required) {
    JsonFields fields = reading.fields(value, where);
    Connection connection;
    const Json *id = fields.find("id");
    if (id == nullptr && id_required)
        fields.fail("id", "is missing (the restoration overlay addresses connections by id)");
    // Without the overlay an id is read only when it reads as an integer; any other id leaves
    // connection.id empty instead of failing the load.
    if (id != nullptr && (id_required || read_integer(*id)))
        connection.id = fields.integer_of(*id, "id");
    connection.name = fields.optional_text("name");
    connection.required_mask = fields.mask("required_mask");
    connection.comparisons = comparisons_of(fields, reading);
    connection.tag_changes = fields.tag_table("tag_changes");
    connection.mask = fields.mask("mask");
    connection.note = fields.nullable_text("note");
    connection.achievements = fields.integers("achievements");
    connection.sound = fields.text("sound");
    connection.extra = reading.extra(fields);
    if (id != nullptr && !connection.id)
        connection.extra["id"] = *id; // never read without the overlay: kept as written
    return connection;
}

Signal read_signal(const Json &value, const JsonPath &where, const Reading &reading,
                   bool connection_ids_required) {
    JsonFields fields = reading.fields(value, where);
    Signal signal;
    // path_id has no fallback and must be present, unlike id, which falls back to -1.
    signal.path_id = fields.integer_of(fields.required("path_id"), "path_id");
    signal.id = fields.integer("id", -1);
    signal.hijack = fields.flag("hijack", false);
    signal.asa_mask = fields.mask("asa_mask");
    signal.comparisons = comparisons_of(fields, reading);
    signal.tag_changes = fields.tag_table("tag_changes");
    signal.generated_mask = fields.mask("generated_mask");
    const Json &connections = fields.array("connections");
    for (size_t i = 0; i < connections.size(); ++i)
        signal.connections.push_back(read_connection(
            connections[i], fields.at("connections").entry(i), reading, connection_ids_required));
    signal.preferred_connection = fields.text("preferred_connection");
    signal.user_name = fields.optional_text("user_name");
    signal.name = fields.optional_text("name");
    signal.soundtrack = fields.text("soundtrack");
    signal.note = fields.nullable_text("note");
    signal.achievements = fields.integers("achievements");
    signal.extra = reading.extra(fields);
    return signal;
}

// One override of restored_content.json, validated before anything is applied.
struct ConnectionOverride {
    // An empty optional leaves the connection's own rules in place, and a present one replaces
    // them whole.
    std::optional<std::vector<Comparison>> comparisons;
    std::optional<TagTable> tag_changes;
    bool mark_restored = true;
    std::string reason;
};

using Overrides = std::unordered_map<std::string, ConnectionOverride>;

Overrides read_overrides(const Reading &reading) {
    const Json document = read_json_object_file(reading.file);
    JsonFields top(document, {});
    Overrides overrides;
    for (const auto &[key, value] : top.object("connection_overrides").items()) {
        // A null value and an empty object are both treated this way.
        if (value.is_null() || (value.is_object() && value.empty()))
            continue; // skipped: neither replaces nor marks anything
        JsonFields fields = reading.fields(value, top.at("connection_overrides").member(key));
        ConnectionOverride entry;
        if (fields.find("comparisons") != nullptr)
            entry.comparisons = comparisons_of(fields, reading);
        if (fields.find("tag_changes") != nullptr)
            entry.tag_changes = fields.tag_table("tag_changes");
        entry.mark_restored = fields.flag("mark_restored", true);
        entry.reason = fields.text("reason");
        // The result is dropped: the call is made only to report the entry's unknown members.
        reading.extra(fields);
        overrides.emplace(key, std::move(entry));
    }
    // Unknown top-level members of the overlay are likewise reported and not kept.
    reading.extra(top);
    return overrides;
}

void apply_override(Connection &connection, const ConnectionOverride &entry) {
    if (entry.comparisons) {
        // The story's own rules are saved before they are replaced, so both stay available.
        connection.original_comparisons = connection.comparisons;
        connection.comparisons = *entry.comparisons;
    }
    if (entry.tag_changes) {
        connection.original_tag_changes = connection.tag_changes;
        connection.tag_changes = *entry.tag_changes;
    }
    connection.restored = entry.mark_restored;
    // An entry with mark_restored false still replaces rules, but marks the connection as a
    // companion rather than as restored.
    connection.restoration_companion = !entry.mark_restored;
    connection.restoration_reason = entry.reason;
}

void apply_overrides(GameData &data, const Overrides &overrides) {
    for (Signal &signal : data.signals)
        for (Connection &connection : signal.connections) {
            // Overrides are applied only with the overlay, and then every connection had to carry
            // an id, so dereferencing it here finds a value. The id is matched as decimal text: id
            // 42 finds the key "42".
            const auto found = overrides.find(std::to_string(*connection.id));
            if (found != overrides.end())
                apply_override(connection, found->second);
        }
}

GameData read_game_data(const Reading &reading, bool connection_ids_required) {
    const Json document = read_json_object_file(reading.file);
    JsonFields top(document, {});
    GameData data;
    const Json &signals = top.required("signals");
    if (!signals.is_array())
        top.fail("signals", "is not an array");
    for (size_t i = 0; i < signals.size(); ++i) {
        if (MemoryGuard::running_out())
            throw OutOfMemoryError(reading.file); // stop before the reserve given up is spent too
        data.signals.push_back(read_signal(signals[i], JsonPath("signals").entry(i), reading,
                                           connection_ids_required));
    }
    const Json &initial_tags = top.required("initial_tags");
    if (!initial_tags.is_object())
        top.fail("initial_tags", "is not an object");
    // The object check comes first, so a wrong type fails with this message before tag_table_of
    // reads it.
    data.initial_tags = top.tag_table_of(initial_tags, "initial_tags");
    JsonFields manager(top.object("manager"), "manager");
    data.initial_mask = manager.mask("initial_mask");
    data.manager_extra = reading.extra(manager);
    data.act_tags = top.masks("act_tags");
    // Notes keep the file's order in a vector, and each value must be a text.
    for (const auto &[key, text] : top.object("notes").items()) {
        if (!text.is_string())
            top.fail(JsonPath("notes").member(key), "is not a text");
        data.notes.emplace_back(key, text.get<std::string>());
    }
    data.achievement_names = top.texts("achievement_names");
    data.extra = reading.extra(top);
    return data;
}

MediaManifest read_media_manifest(const std::filesystem::path &path) {
    const Json document = read_json_object_file(path);
    JsonFields top(document, {});
    MediaManifest manifest;
    // A null file is skipped, leaving that key without audio, just as a missing key would.
    for (const auto &[key, file] : top.object("audio").items()) {
        if (file.is_null())
            continue;
        if (!file.is_string())
            top.fail(JsonPath("audio").member(key), "is not a text");
        manifest.audio.emplace(key, file.get<std::string>());
    }
    return manifest;
}

} // namespace

// A linear search that returns the first note with the key, or null when no note has it.
const std::string *GameData::note_text(std::string_view key) const {
    const auto found = std::find_if(notes.begin(), notes.end(),
                                    [&](const auto &note) { return note.first == key; });
    return found == notes.end() ? nullptr : &found->second;
}

GameData load_game_data(const std::filesystem::path &path, bool restored_content,
                        std::vector<UnknownMember> *unknown_members) {
    return guard_memory(path, [&] {
        const Reading story{path, unknown_members};
        const Reading overlay{path.parent_path() / RESTORED_CONTENT_FILE, unknown_members};
        // The overlay applies only when restored content is asked for and the file lies in the
        // story's folder; otherwise connection ids stay optional.
        const bool apply_overlay = restored_content && std::filesystem::exists(overlay.file);
        GameData data = with_places(path, [&] { return read_game_data(story, apply_overlay); });
        if (apply_overlay)
            apply_overrides(data, guard_memory(overlay.file, [&] {
                                return with_places(overlay.file,
                                                   [&] { return read_overrides(overlay); });
                            }));
        return data;
    });
}

MediaManifest load_media_manifest(const std::filesystem::path &path) {
    return guard_memory(
        path, [&] { return with_places(path, [&] { return read_media_manifest(path); }); });
}

std::string audio_key(std::string_view reference) {
    const size_t separator = reference.find_last_of("/\\");
    return lower_ascii(separator == std::string_view::npos ? reference
                                                           : reference.substr(separator + 1));
}

std::optional<std::filesystem::path> resolve_audio(const MediaManifest &manifest,
                                                   const std::filesystem::path &root,
                                                   std::string_view reference) {
    const auto found = manifest.audio.find(audio_key(reference));
    // An empty file name counts as no file. A found name is joined to root without checking that
    // the file exists.
    if (found == manifest.audio.end() || found->second.empty())
        return std::nullopt;
    return root / found->second;
}

} // namespace zanto
