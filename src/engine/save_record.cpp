/*
 * Converts a SaveRecord to and from JSON. save_json writes the members in a fixed order, which
 * ordered_json keeps, and save_text dumps that object. read_save_record rejects anything but an
 * object, then reads each member through JsonFields. save_misfit checks a record's act against a
 * given story.
 */
#include "engine/save_record.h"

#include "engine/content.h"

namespace zanto {

Json save_json(const SaveRecord &record) {
    Json tags = Json::object();
    // Appends straight to the object's underlying vector, skipping the key lookup that operator[]
    // makes for each name.
    auto &members = tags.get_ref<Json::object_t &>();
    for (const auto &[name, value] : record.tags.entries())
        members.emplace_back(name, value); // tag names are unique: no search for an earlier one
    Json json = Json::object();
    json["mask"] = record.mask;
    json["tags"] = std::move(tags);
    // A std::set becomes a JSON array in ascending order.
    json["consumed"] = Json(record.consumed);
    json["notes"] = Json(record.notes);
    json["achievements"] = Json(record.achievements);
    json["act_index"] = record.act_index;
    json["game_over"] = record.game_over;
    return json;
}

std::string save_text(const SaveRecord &record) {
    return save_json(record).dump(2, ' ', true);
}

SaveRecord read_save_record(const Json &value) {
    if (!value.is_object())
        throw ContentError("the saved value is not a JSON object");
    JsonFields fields(value, {});
    SaveRecord record;
    record.mask = fields.mask("mask");
    record.tags = fields.tag_table("tags");
    // Repeated ids in the file's array collapse into one entry of the set.
    for (const int64_t path_id : fields.integers("consumed"))
        record.consumed.insert(path_id);
    record.notes = fields.texts("notes");
    record.achievements = fields.integers("achievements");
    record.act_index = fields.integer("act_index", 0);
    record.game_over = fields.flag("game_over", false);
    return record;
}

std::optional<std::string> save_misfit(const SaveRecord &record, const GameData &story) {
    const auto acts = static_cast<int64_t>(story.act_tags.size());
    // act_index may equal the number of acts, which is where _advance_act leaves a finished story.
    // With 3 acts, 0 .. 3 are accepted and -1 or 4 are refused.
    if (record.act_index >= 0 && record.act_index <= acts)
        return std::nullopt;
    return "act_index " + std::to_string(record.act_index) + " is outside 0 .. " +
           std::to_string(acts) + ", the acts of this story";
}

} // namespace zanto
