#include "engine/json_place.h"

#include "engine/readings.h"

#include <algorithm>
#include <cstdint>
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

// The line and column of offsets met in the order of the text, each found from the last one:
// a story written on one line has thousands of values, and counting each from the start of
// the text again would take a time that grows with the square of its length.
class PlaceCounter {
public:
    explicit PlaceCounter(std::string_view text) : text_(text) {}

    TextPlace at(size_t offset) {
        offset = std::min(offset, text_.size());
        if (offset < counted_)
            return place_of_offset(text_, offset);
        for (; counted_ < offset; ++counted_) {
            if (text_[counted_] == '\n')
                place_ = {place_.line + 1, 1};
            else if ((static_cast<unsigned char>(text_[counted_]) & 0xC0) != 0x80)
                ++place_.column;
        }
        return place_;
    }

private:
    std::string_view text_;
    size_t counted_ = 0; // bytes before place_
    TextPlace place_;
};

// Follows the parser's events and notes where each value begins: after the last event, past
// white space and the separators "," and ":". (The parser reads one byte beyond a number; that
// byte is white space, a separator or the end of a container, so the rule still holds.) A
// member's place is its name's.
class PlaceRecorder {
public:
    using Numbers = std::unordered_map<JsonPlaces::Child, size_t, JsonPlaces::ChildHash>;

    // Records every value, or only those along one path (the top level and each of the path's
    // steps).
    PlaceRecorder(std::string_view text, const JsonPath *along, std::vector<TextPlace> &places,
                  Numbers &numbers)
        : text_(text), along_(along), counter_(text), places_(places), numbers_(numbers) {}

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
        member_ = number(JsonPlaces::Child{open_.back().number, JsonPath::Step(std::move(name))});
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
    struct Open {
        bool array;
        size_t number;  // the container's
        size_t entries; // an array's entries so far
    };

    size_t value_start() const {
        size_t at = last_end_;
        while (at < text_.size() && std::string_view(" \t\n\r,:").find(text_[at]) != text_.npos)
            ++at;
        return at;
    }
    // Whether a member or entry of the innermost open container is to be recorded.
    bool kept(const JsonPlaces::Child &child) const {
        if (along_ == nullptr)
            return true;
        const size_t step = open_.size() - 1; // the child's step along the path
        return child.container != NOT_KEPT && step < along_->steps().size() &&
               along_->steps()[step] == child.step;
    }
    // Numbers the value that begins now, of the container given, and notes its place; a
    // member given twice is found as its last. NOT_KEPT for a value off the path recorded.
    size_t number(std::optional<JsonPlaces::Child> child) {
        if (child && !kept(*child))
            return NOT_KEPT;
        const size_t value = places_.size();
        places_.push_back(counter_.at(value_start()));
        if (child)
            numbers_.insert_or_assign(std::move(*child), value);
        return value;
    }
    size_t begin_value() {
        if (open_.empty())
            return number(std::nullopt);
        if (!open_.back().array)
            return member_;
        Open &array = open_.back();
        return number(JsonPlaces::Child{array.number, JsonPath::Step(array.entries++)});
    }
    bool scalar() {
        begin_value();
        last_end_ = taken_;
        return true;
    }
    bool open(bool array) {
        const size_t value = begin_value();
        open_.push_back({array, value, 0});
        last_end_ = taken_;
        return true;
    }
    bool close() {
        open_.pop_back();
        last_end_ = taken_;
        return true;
    }

    static constexpr size_t NOT_KEPT = SIZE_MAX;

    std::string_view text_;
    const JsonPath *along_; // the one path whose values are recorded, or null for all
    PlaceCounter counter_;
    std::vector<TextPlace> &places_;
    Numbers &numbers_;
    std::vector<Open> open_;
    size_t member_ = 0;   // the number of the member whose name was read last
    size_t taken_ = 0;    // bytes the parser has read
    size_t last_end_ = 0; // where the last event's token ended
};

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

size_t JsonPlaces::ChildHash::operator()(const Child &child) const {
    const size_t step = child.step.index ? std::hash<size_t>()(*child.step.index)
                                         : std::hash<std::string>()(child.step.key);
    return step ^ (child.container * 0x9E3779B97F4A7C15ull);
}

JsonPlaces::JsonPlaces(std::string_view text, const JsonPath *along) {
    PlaceRecorder recorder(text, along, places_, numbers_);
    const CountingReader begin(text.data(), recorder.taken());
    const CountingReader end(text.data() + text.size(), recorder.taken());
    Json::sax_parse(begin, end, &recorder);
}

std::optional<TextPlace> JsonPlaces::at(const JsonPath &path) const {
    if (places_.empty())
        return std::nullopt;
    size_t value = 0;
    for (const JsonPath::Step &step : path.steps()) {
        const auto found = numbers_.find(Child{value, step});
        if (found == numbers_.end())
            return std::nullopt;
        value = found->second;
    }
    return places_[value];
}

} // namespace zanto
