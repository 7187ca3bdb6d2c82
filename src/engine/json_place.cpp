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
// member's place is its name's. The members and entries of the containers still open wait on a
// stack, each container's above its parent's, until it closes.
class PlaceRecorder {
public:
    using Value = JsonPlaces::Value;
    using Child = JsonPlaces::Child;

    // Records every value, or only those along one path (the top level and each of the path's
    // steps).
    PlaceRecorder(std::string_view text, const JsonPath *along, std::vector<Value> &values,
                  std::vector<Child> &children, std::string &names)
        : text_(text), along_(along), counter_(text), values_(values), children_(children),
          names_(names) {}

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
        member_ = kept(JsonPath::Step(name)) ? number_child(name) : NOT_KEPT;
        last_end_ = taken_;
        return true;
    }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    bool parse_error(size_t, const std::string &, const nlohmann::detail::exception &) {
        return false;
    }

    size_t *taken() { return &taken_; }
    // Settles the containers a fault of the JSON left open, so that the values read before it
    // are found.
    void settle_open() {
        for (; !open_.empty(); open_.pop_back())
            settle(open_.back());
    }

private:
    struct Open {
        bool array;
        size_t number;        // the container's
        size_t entries;       // an array's entries so far
        size_t first_waiting; // where its members or entries begin in waiting_
    };

    size_t value_start() const {
        size_t at = last_end_;
        while (at < text_.size() && std::string_view(" \t\n\r,:").find(text_[at]) != text_.npos)
            ++at;
        return at;
    }
    // Whether a member or entry of the innermost open container is to be recorded.
    bool kept(const JsonPath::Step &step) const {
        if (along_ == nullptr)
            return true;
        const size_t depth = open_.size() - 1; // the child's step along the path
        return open_.back().number != NOT_KEPT && depth < along_->steps().size() &&
               along_->steps()[depth] == step;
    }
    // Numbers the value that begins now and notes its place.
    size_t number() {
        values_.push_back({counter_.at(value_start())});
        return values_.size() - 1;
    }
    // Numbers a member or entry of the innermost open container, which it waits with.
    size_t number_child(std::string_view name = {}) {
        const size_t value = number();
        waiting_.push_back({value, names_.size(), name.size()});
        names_ += name;
        return value;
    }
    size_t begin_value() {
        if (open_.empty())
            return number();
        if (!open_.back().array)
            return member_;
        Open &array = open_.back();
        if (kept(JsonPath::Step(array.entries++)))
            return number_child();
        if (array.number != NOT_KEPT) // holds the place of the entries after it
            waiting_.push_back({NOT_KEPT});
        return NOT_KEPT;
    }
    bool scalar() {
        begin_value();
        last_end_ = taken_;
        return true;
    }
    bool open(bool array) {
        const size_t value = begin_value();
        open_.push_back({array, value, 0, waiting_.size()});
        last_end_ = taken_;
        return true;
    }
    bool close() {
        settle(open_.back());
        open_.pop_back();
        last_end_ = taken_;
        return true;
    }

    // Moves a closing container's members or entries in with the others, an object's by name; a
    // member given twice keeps the order of the text (of its numbers), so that its last is found.
    void settle(const Open &container) {
        const auto first = waiting_.begin() + static_cast<std::ptrdiff_t>(container.first_waiting);
        if (!container.array)
            std::sort(first, waiting_.end(), [this](const Child &a, const Child &b) {
                const auto order = a.name(names_) <=> b.name(names_);
                return order == 0 ? a.value < b.value : order < 0;
            });
        if (container.number != NOT_KEPT) {
            Value &value = values_[container.number];
            value.array = container.array;
            value.first_child = children_.size();
            value.children = waiting_.size() - container.first_waiting;
        }
        children_.insert(children_.end(), first, waiting_.end());
        waiting_.erase(first, waiting_.end());
    }

    static constexpr size_t NOT_KEPT = JsonPlaces::NOT_RECORDED;

    std::string_view text_;
    const JsonPath *along_; // the one path whose values are recorded, or null for all
    PlaceCounter counter_;
    std::vector<Value> &values_;
    std::vector<Child> &children_;
    std::string &names_;
    std::vector<Open> open_;
    std::vector<Child> waiting_; // of the containers still open, innermost last
    size_t member_ = 0;          // the number of the member whose name was read last
    size_t taken_ = 0;           // bytes the parser has read
    size_t last_end_ = 0;        // where the last event's token ended
};

} // namespace

JsonPath JsonPath::member(std::string key) const {
    return joined({}, Step(std::move(key)));
}

JsonPath JsonPath::entry(size_t index) const {
    return joined({}, Step(index));
}

JsonPath JsonPath::joined(const JsonPath &below) const {
    return joined(below.steps_, std::nullopt);
}

// Sized once: a copy grown afterwards would be allocated and its steps copied twice.
JsonPath JsonPath::joined(std::span<const Step> below, std::optional<Step> last) const {
    JsonPath path;
    path.steps_.reserve(steps_.size() + below.size() + (last ? 1 : 0));
    path.steps_.insert(path.steps_.end(), steps_.begin(), steps_.end());
    path.steps_.insert(path.steps_.end(), below.begin(), below.end());
    if (last)
        path.steps_.push_back(std::move(*last));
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

JsonPlaces::JsonPlaces(std::string_view text, const JsonPath *along) {
    PlaceRecorder recorder(text, along, values_, children_, names_);
    const CountingReader begin(text.data(), recorder.taken());
    const CountingReader end(text.data() + text.size(), recorder.taken());
    Json::sax_parse(begin, end, &recorder);
    recorder.settle_open();
}

std::optional<size_t> JsonPlaces::child(const Value &container, const JsonPath::Step &step) const {
    const auto first = children_.begin() + static_cast<std::ptrdiff_t>(container.first_child);
    const auto end = first + static_cast<std::ptrdiff_t>(container.children);
    if (container.array != step.index.has_value())
        return std::nullopt;
    if (step.index) {
        if (*step.index >= container.children || first[*step.index].value == NOT_RECORDED)
            return std::nullopt;
        return first[*step.index].value;
    }
    // An object's members are sorted by name; of a name given twice, the last is taken.
    const auto after =
        std::upper_bound(first, end, step.key, [this](const std::string &key, const Child &member) {
            return std::string_view(key) < member.name(names_);
        });
    if (after == first || std::prev(after)->name(names_) != step.key)
        return std::nullopt;
    return std::prev(after)->value;
}

std::optional<TextPlace> JsonPlaces::at(const JsonPath &path) const {
    if (values_.empty())
        return std::nullopt;
    size_t value = 0;
    for (const JsonPath::Step &step : path.steps()) {
        const auto found = child(values_[value], step);
        if (!found)
            return std::nullopt;
        value = *found;
    }
    return values_[value].place;
}

} // namespace zanto
