#include "engine/content.h"

#include "engine/out_of_memory.h"

#include "text/text.h"

#include <algorithm>

namespace zanto {
namespace {

JsonFields fields_of(const Json &value, const std::string &where,
                     const std::filesystem::path &file) {
    if (!value.is_object())
        throw ContentError(file.string() + ": " + where + " is not an object");
    return JsonFields(value, where, file);
}

std::string indexed(const std::string &where, const char *key, size_t index) {
    return (where.empty() ? std::string(key) : where + "." + key) + "[" + std::to_string(index) +
           "]";
}

Comparison read_comparison(const Json &value, const std::string &where,
                           const std::filesystem::path &file) {
    JsonFields fields = fields_of(value, where, file);
    Comparison rule;
    rule.origin = fields.nullable_text("origin");
    rule.operation = fields.integer("operation", 0);
    rule.target_tag = fields.nullable_text("target_tag");
    rule.target_value = fields.integer("target_value", 0);
    rule.extra = fields.extra();
    return rule;
}

std::vector<Comparison> read_comparisons(const Json &values, const std::string &where,
                                         const std::filesystem::path &file) {
    std::vector<Comparison> rules;
    for (size_t i = 0; i < values.size(); ++i)
        rules.push_back(read_comparison(values[i], where + "[" + std::to_string(i) + "]", file));
    return rules;
}

std::vector<Comparison> comparisons_of(JsonFields &fields) {
    return read_comparisons(fields.array("comparisons"), fields.place("comparisons"),
                            fields.file());
}

Connection read_connection(const Json &value, const std::string &where,
                           const std::filesystem::path &file, bool id_required) {
    JsonFields fields = fields_of(value, where, file);
    Connection connection;
    const Json *id = fields.find("id");
    if (id == nullptr && id_required)
        fields.fail("id", "is missing (the restoration overlay addresses connections by id)");
    if (id != nullptr && (id_required || read_integer(*id)))
        connection.id = fields.integer_of(*id, "id");
    connection.name = fields.optional_text("name");
    connection.required_mask = fields.mask("required_mask");
    connection.comparisons = comparisons_of(fields);
    connection.tag_changes = fields.tag_table("tag_changes");
    connection.mask = fields.mask("mask");
    connection.note = fields.nullable_text("note");
    connection.achievements = fields.integers("achievements");
    connection.sound = fields.text("sound");
    connection.extra = fields.extra();
    if (id != nullptr && !connection.id)
        connection.extra["id"] = *id; // never read without the overlay: kept as written
    return connection;
}

Signal read_signal(const Json &value, const std::string &where, const std::filesystem::path &file,
                   bool connection_ids_required) {
    JsonFields fields = fields_of(value, where, file);
    Signal signal;
    signal.path_id = fields.integer_of(fields.required("path_id"), "path_id");
    signal.id = fields.integer("id", -1);
    signal.hijack = fields.flag("hijack", false);
    signal.asa_mask = fields.mask("asa_mask");
    signal.comparisons = comparisons_of(fields);
    signal.tag_changes = fields.tag_table("tag_changes");
    signal.generated_mask = fields.mask("generated_mask");
    const Json &connections = fields.array("connections");
    for (size_t i = 0; i < connections.size(); ++i)
        signal.connections.push_back(read_connection(
            connections[i], indexed(where, "connections", i), file, connection_ids_required));
    signal.preferred_connection = fields.text("preferred_connection");
    signal.user_name = fields.optional_text("user_name");
    signal.name = fields.optional_text("name");
    signal.soundtrack = fields.text("soundtrack");
    signal.note = fields.nullable_text("note");
    signal.achievements = fields.integers("achievements");
    signal.extra = fields.extra();
    return signal;
}

// One override of restored_content.json, validated before anything is applied.
struct ConnectionOverride {
    std::optional<std::vector<Comparison>> comparisons;
    std::optional<TagTable> tag_changes;
    bool mark_restored = true;
    std::string reason;
};

using Overrides = std::unordered_map<std::string, ConnectionOverride>;

Overrides read_overrides(const std::filesystem::path &file) {
    const Json document = read_json_object_file(file);
    JsonFields top(document, "", file);
    Overrides overrides;
    for (const auto &[key, value] : top.object("connection_overrides").items()) {
        if (value.is_null() || (value.is_object() && value.empty()))
            continue; // skipped: neither replaces nor marks anything
        const std::string where = "connection_overrides." + text_excerpt(key);
        JsonFields fields = fields_of(value, where, file);
        ConnectionOverride entry;
        if (fields.find("comparisons") != nullptr)
            entry.comparisons = comparisons_of(fields);
        if (fields.find("tag_changes") != nullptr)
            entry.tag_changes = fields.tag_table("tag_changes");
        entry.mark_restored = fields.flag("mark_restored", true);
        entry.reason = fields.text("reason");
        overrides.emplace(key, std::move(entry));
    }
    return overrides;
}

void apply_override(Connection &connection, const ConnectionOverride &entry) {
    if (entry.comparisons) {
        connection.original_comparisons = connection.comparisons;
        connection.comparisons = *entry.comparisons;
    }
    if (entry.tag_changes) {
        connection.original_tag_changes = connection.tag_changes;
        connection.tag_changes = *entry.tag_changes;
    }
    connection.restored = entry.mark_restored;
    connection.restoration_companion = !entry.mark_restored;
    connection.restoration_reason = entry.reason;
}

void apply_overrides(GameData &data, const Overrides &overrides) {
    for (Signal &signal : data.signals)
        for (Connection &connection : signal.connections) {
            const auto found = overrides.find(std::to_string(*connection.id));
            if (found != overrides.end())
                apply_override(connection, found->second);
        }
}

GameData read_game_data(const std::filesystem::path &path, bool connection_ids_required) {
    const Json document = read_json_object_file(path);
    JsonFields top(document, "", path);
    GameData data;
    const Json &signals = top.required("signals");
    if (!signals.is_array())
        top.fail("signals", "is not an array");
    for (size_t i = 0; i < signals.size(); ++i) {
        if (MemoryGuard::running_out())
            throw OutOfMemoryError(path); // stop before the reserve given up is spent too
        data.signals.push_back(
            read_signal(signals[i], indexed("", "signals", i), path, connection_ids_required));
    }
    const Json &initial_tags = top.required("initial_tags");
    if (!initial_tags.is_object())
        top.fail("initial_tags", "is not an object");
    data.initial_tags = top.tag_table_of(initial_tags, "initial_tags");
    JsonFields manager(top.object("manager"), "manager", path);
    data.initial_mask = manager.mask("initial_mask");
    data.manager_extra = manager.extra();
    data.act_tags = top.masks("act_tags");
    for (const auto &[key, text] : top.object("notes").items()) {
        if (!text.is_string())
            top.fail("notes." + text_excerpt(key), "is not a text");
        data.notes.emplace_back(key, text.get<std::string>());
    }
    data.achievement_names = top.texts("achievement_names");
    data.extra = top.extra();
    return data;
}

MediaManifest read_media_manifest(const std::filesystem::path &path) {
    const Json document = read_json_object_file(path);
    JsonFields top(document, "", path);
    MediaManifest manifest;
    for (const auto &[key, file] : top.object("audio").items()) {
        if (file.is_null())
            continue;
        if (!file.is_string())
            top.fail("audio." + text_excerpt(key), "is not a text");
        manifest.audio.emplace(key, file.get<std::string>());
    }
    return manifest;
}

} // namespace

const std::string *GameData::note_text(std::string_view key) const {
    const auto found = std::find_if(notes.begin(), notes.end(),
                                    [&](const auto &note) { return note.first == key; });
    return found == notes.end() ? nullptr : &found->second;
}

GameData load_game_data(const std::filesystem::path &path, bool restored_content) {
    return guard_memory(path, [&] {
        const std::filesystem::path overlay = path.parent_path() / "restored_content.json";
        const bool apply_overlay = restored_content && std::filesystem::exists(overlay);
        GameData data = read_game_data(path, apply_overlay);
        if (apply_overlay)
            apply_overrides(data, guard_memory(overlay, [&] { return read_overrides(overlay); }));
        return data;
    });
}

MediaManifest load_media_manifest(const std::filesystem::path &path) {
    return guard_memory(path, [&] { return read_media_manifest(path); });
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
    if (found == manifest.audio.end() || found->second.empty())
        return std::nullopt;
    return root / found->second;
}

} // namespace zanto
