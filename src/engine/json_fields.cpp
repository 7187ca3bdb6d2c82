/*
 * Implements the readers for the members of one JSON object. Each accessor looks its key up
 * through find, which records the key in read_ whether or not it is present, and then applies the
 * game's integer, mask or truth reading or a type check. Any fault throws a ValueError whose path
 * joins the object's own path with the key or entry below it, so the file's reader can later find
 * the value's line and column. extra and unknown_members report the members not asked for so far,
 * so they belong after all of a record's reads; called earlier, they also list members that are
 * read afterwards.
 */
#include "engine/json_fields.h"

#include "engine/json_file.h"
#include "text/nearest_name.h"

namespace zanto {

ValueError::ValueError(JsonPath path, std::string fault)
    : ContentError(path.text() + " " + fault), path_(std::move(path)), fault_(std::move(fault)) {}

JsonFields::JsonFields(const Json &object, JsonPath where)
    : object_(object), where_(std::move(where)) {}

// The key is recorded before the lookup, so a member asked for but absent still counts as known
// and can be offered as a nearest name.
const Json *JsonFields::find(const char *key) {
    read_.insert(key);
    const auto found = object_.find(key);
    return found == object_.end() ? nullptr : &*found;
}

const Json &JsonFields::required(const char *key) {
    const Json *value = find(key);
    if (value == nullptr)
        fail(key, "is missing");
    return *value;
}

// The thrown path is the object's own path joined with below, so the message locates the value
// from the top of the file.
void JsonFields::fail(const JsonPath &below, const std::string &fault) const {
    throw ValueError(at(below), fault);
}

int64_t JsonFields::integer(const char *key, int64_t fallback) {
    const Json *value = find(key);
    return value == nullptr ? fallback : integer_of(*value, key);
}

int64_t JsonFields::integer_of(const Json &value, const JsonPath &below) const {
    const auto number = read_integer(value);
    if (!number)
        fail(below, "is not an integer: " + json_excerpt(value));
    return *number;
}

int64_t JsonFields::mask(const char *key) {
    const Json *value = find(key);
    return value == nullptr ? 0 : mask_of(*value, key);
}

int64_t JsonFields::mask_of(const Json &value, const JsonPath &below) const {
    const auto number = read_mask(value);
    if (!number)
        fail(below, "is not an integer mask: " + json_excerpt(value));
    return *number;
}

bool JsonFields::flag(const char *key, bool fallback) {
    const Json *value = find(key);
    return value == nullptr ? fallback : truth_value(*value);
}

std::optional<std::string> JsonFields::optional_text(const char *key) {
    const Json *value = find(key);
    if (value == nullptr)
        return std::nullopt;
    if (!value->is_string())
        fail(key, "is not a text: " + json_excerpt(*value));
    return value->get<std::string>();
}

std::string JsonFields::text(const char *key) {
    return optional_text(key).value_or("");
}

std::string JsonFields::nullable_text(const char *key) {
    const Json *value = find(key);
    // Null is caught before text, which would reject it as not a text; find marking the key twice
    // is harmless in a set.
    if (value != nullptr && value->is_null())
        return "";
    return text(key);
}

const Json &JsonFields::array(const char *key) {
    // A function-local static, so the returned reference stays valid after the call for a missing
    // member.
    static const Json empty = Json::array();
    const Json *value = find(key);
    if (value == nullptr)
        return empty;
    if (!value->is_array())
        fail(key, "is not an array");
    return *value;
}

const Json &JsonFields::object(const char *key) {
    static const Json empty = Json::object();
    const Json *value = find(key);
    if (value == nullptr)
        return empty;
    if (!value->is_object())
        fail(key, "is not an object");
    return *value;
}

TagTable JsonFields::tag_table(const char *key) {
    return tag_table_of(object(key), key);
}

// Each amount's path ends in its tag name, so a bad amount is reported at that tag rather than at
// the whole table.
TagTable JsonFields::tag_table_of(const Json &object, const JsonPath &below) const {
    TagTable table;
    for (const auto &[name, amount] : object.items())
        table.set(name, integer_of(amount, below.member(name)));
    return table;
}

std::vector<int64_t> JsonFields::integers(const char *key) {
    return numbers(key, &JsonFields::integer_of);
}

std::vector<int64_t> JsonFields::masks(const char *key) {
    return numbers(key, &JsonFields::mask_of);
}

// Each entry's path is the key followed by its index, so a bad third entry is reported at index 2
// of that key.
std::vector<int64_t> JsonFields::numbers(const char *key, NumberReading reading) {
    std::vector<int64_t> numbers;
    const Json &values = array(key);
    for (size_t i = 0; i < values.size(); ++i)
        numbers.push_back((this->*reading)(values[i], JsonPath(key).entry(i)));
    return numbers;
}

std::vector<std::string> JsonFields::texts(const char *key) {
    std::vector<std::string> texts;
    const Json &values = array(key);
    for (size_t i = 0; i < values.size(); ++i) {
        if (!values[i].is_string())
            fail(JsonPath(key).entry(i), "is not a text: " + json_excerpt(values[i]));
        texts.push_back(values[i].get<std::string>());
    }
    return texts;
}

Json JsonFields::extra() const {
    // rest stays null until the first unread key, which is what keeps extra null for a fully read
    // object.
    Json rest;
    for (const auto &[key, value] : object_.items())
        if (read_.count(key) == 0) {
            if (rest.is_null())
                rest = Json::object();
            // Keys are unique: no search for an earlier one.
            rest.get_ref<Json::object_t &>().emplace_back(key, value);
        }
    return rest;
}

std::vector<UnknownMember> JsonFields::unknown_members(const std::filesystem::path &file) const {
    // Copied from the set, so the candidates are every name asked for, present in the object or
    // not.
    const std::vector<std::string> known(read_.begin(), read_.end());
    std::vector<UnknownMember> unknown;
    for (const auto &[key, value] : object_.items())
        if (read_.count(key) == 0)
            unknown.push_back({file, at(key), nearest_name(key, known)});
    return unknown;
}

} // namespace zanto
