#include "engine/json_place.h"

#include "engine/readings.h"

#include <algorithm>
#include <iterator>

namespace zanto {
namespace {

constexpr size_t SHOWN_STEPS = 8; // a deeper path is shown as its start; a story needs 7
constexpr size_t SHOWN_KEY_BYTES = 80;

bool is_plain_word(const std::string &key) {
    return !key.empty() && std::all_of(key.begin(), key.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '-';
    });
}

std::string step_text(const JsonPath::Step &step, bool first) {
    if (step.index)
        return "[" + std::to_string(*step.index) + "]";
    const std::string &key = step.key;
    if (!is_plain_word(key)) {
        const std::string quoted = Json(key).dump(-1, ' ', false, Json::error_handler_t::replace);
        return "[" +
               (quoted.size() > SHOWN_KEY_BYTES ? quoted.substr(0, SHOWN_KEY_BYTES) + "..."
                                                : quoted) +
               "]";
    }
    return (first ? "" : ".") + key;
}

// Reads a text one byte at a time for the JSON parser and counts the bytes it has taken, so
// that each of the parser's events can be given the offset it happened at.
class CountingReader {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char *;
    using reference = const char &;

    CountingReader(const char *at, size_t *taken) : at_(at), taken_(taken) {}
    reference operator*() const { return *at_; }
    CountingReader &operator++() {
        ++at_;
        ++*taken_;
        return *this;
    }
    CountingReader operator++(int) {
        CountingReader before = *this;
        ++*this;
        return before;
    }
    bool operator==(const CountingReader &other) const { return at_ == other.at_; }
    bool operator!=(const CountingReader &other) const { return at_ != other.at_; }

private:
    const char *at_;
    size_t *taken_; // bytes the parser has taken so far
};

// Follows the parser's events and notes where each value begins: after the last event, past
// white space and the separators "," and ":". (The parser reads one byte beyond a number; that
// byte is white space, a separator or the end of a container, so the rule still holds.)
class PlaceRecorder {
public:
    using Found = std::map<JsonPath, size_t>;

    PlaceRecorder(std::string_view text, const JsonPath *wanted, Found &found)
        : text_(text), wanted_(wanted), found_(found) {}

    bool null() { return scalar(); }
    bool boolean(bool) { return scalar(); }
    bool number_integer(Json::number_integer_t) { return scalar(); }
    bool number_unsigned(Json::number_unsigned_t) { return scalar(); }
    bool number_float(Json::number_float_t, const Json::string_t &) { return scalar(); }
    bool string(Json::string_t &) { return scalar(); }
    bool binary(Json::binary_t &) { return scalar(); }
    bool start_object(size_t) { return open(false); }
    bool start_array(size_t) { return open(true); }
    bool key(Json::string_t &name) {
        path_.push(name);
        note(value_start());
        last_end_ = taken_;
        return true;
    }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    bool parse_error(size_t, const std::string &, const nlohmann::detail::exception &) {
        return false;
    }

    size_t *taken() { return &taken_; }

private:
    size_t value_start() const {
        size_t at = last_end_;
        while (at < text_.size() && std::string_view(" \t\n\r,:").find(text_[at]) != text_.npos)
            ++at;
        return at;
    }
    void begin_value() {
        if (open_.empty() || !open_.back().array) {
            if (open_.empty())
                note(value_start());
            return; // a member's place is its name's, noted with the key
        }
        path_.push(open_.back().entries++);
        note(value_start());
    }
    void end_value() {
        last_end_ = taken_;
        if (!open_.empty())
            path_.pop();
    }
    bool scalar() {
        begin_value();
        end_value();
        return true;
    }
    bool open(bool array) {
        begin_value();
        open_.push_back({array, 0});
        last_end_ = taken_;
        return true;
    }
    bool close() {
        open_.pop_back();
        end_value();
        return true;
    }
    void note(size_t offset) {
        if (wanted_ == nullptr || path_ == *wanted_)
            found_.insert_or_assign(path_, offset);
    }

    struct Open {
        bool array;
        size_t entries; // an array's entries so far
    };

    std::string_view text_;
    const JsonPath *wanted_; // the one path asked about, or null for all
    Found &found_;
    JsonPath path_; // of the value being read
    std::vector<Open> open_;
    size_t taken_ = 0;    // bytes the parser has read
    size_t last_end_ = 0; // where the last event's token ended
};

PlaceRecorder::Found record_places(std::string_view text, const JsonPath *wanted) {
    PlaceRecorder::Found found;
    PlaceRecorder recorder(text, wanted, found);
    const CountingReader begin(text.data(), recorder.taken());
    const CountingReader end(text.data() + text.size(), recorder.taken());
    Json::sax_parse(begin, end, &recorder);
    return found;
}

} // namespace

JsonPath JsonPath::member(std::string key) const {
    JsonPath path = *this;
    path.push(std::move(key));
    return path;
}

JsonPath JsonPath::entry(size_t index) const {
    JsonPath path = *this;
    path.push(index);
    return path;
}

JsonPath JsonPath::joined(const JsonPath &below) const {
    JsonPath path = *this;
    path.steps_.insert(path.steps_.end(), below.steps_.begin(), below.steps_.end());
    return path;
}

std::string JsonPath::text() const {
    std::string text;
    for (size_t i = 0; i < steps_.size(); ++i) {
        if (i == SHOWN_STEPS)
            return text + "...";
        text += step_text(steps_[i], i == 0);
    }
    return text;
}

TextPlace place_of_offset(std::string_view text, size_t offset) {
    offset = std::min(offset, text.size());
    const std::string_view before = text.substr(0, offset);
    const size_t line_start = before.rfind('\n') == before.npos ? 0 : before.rfind('\n') + 1;
    const auto lines = std::count(before.begin(), before.end(), '\n');
    const auto continuations =
        std::count_if(before.begin() + static_cast<std::ptrdiff_t>(line_start), before.end(),
                      [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; });
    return {static_cast<size_t>(lines) + 1,
            offset - line_start - static_cast<size_t>(continuations) + 1};
}

std::optional<TextPlace> find_place(std::string_view text, const JsonPath &path) {
    const PlaceRecorder::Found found = record_places(text, &path);
    if (found.empty())
        return std::nullopt;
    return place_of_offset(text, found.begin()->second);
}

namespace {

// The line and column of every offset found, in one walk through the text: a story written on
// one line has thousands of values, and finding each from the start of the text again would
// take a time that grows with the square of its length.
std::map<JsonPath, TextPlace> places_of(std::string_view text,
                                        const PlaceRecorder::Found &offsets) {
    std::vector<size_t> wanted;
    for (const auto &[path, offset] : offsets)
        wanted.push_back(std::min(offset, text.size()));
    std::sort(wanted.begin(), wanted.end());
    std::map<size_t, TextPlace> at_offset;
    TextPlace place;
    auto next = wanted.begin();
    for (size_t offset = 0; next != wanted.end(); ++offset) {
        for (; next != wanted.end() && *next == offset; ++next)
            at_offset[offset] = place;
        if (offset == text.size())
            break;
        if (text[offset] == '\n')
            place = {place.line + 1, 1};
        else if ((static_cast<unsigned char>(text[offset]) & 0xC0) != 0x80)
            ++place.column;
    }
    std::map<JsonPath, TextPlace> places;
    for (const auto &[path, offset] : offsets)
        places.emplace(path, at_offset.at(std::min(offset, text.size())));
    return places;
}

} // namespace

JsonPlaces::JsonPlaces(std::string_view text)
    : places_(places_of(text, record_places(text, nullptr))) {}

std::optional<TextPlace> JsonPlaces::at(const JsonPath &path) const {
    const auto found = places_.find(path);
    if (found == places_.end())
        return std::nullopt;
    return found->second;
}

} // namespace zanto
