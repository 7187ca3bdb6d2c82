#include "engine/json_file.h"

#include "engine/json_fields.h"
#include "engine/out_of_memory.h"
#include "files/regular_file.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace zanto {
namespace {

// The parser's message in a reader's words: "syntax error while parsing object - …", without
// the library's own error code and place, which the message gives in its own form.
std::string syntax_fault(std::string text) {
    const std::string code = "[json.exception.";
    if (const size_t code_end = text.find("] "); text.rfind(code, 0) == 0 && code_end != text.npos)
        text.erase(0, code_end + 2);
    const std::string lead = "parse error at line ";
    if (const size_t place_end = text.find(": ");
        text.rfind(lead, 0) == 0 && place_end != text.npos)
        text.erase(0, place_end + 2);
    const std::string syntax = "syntax error";
    return text.rfind(syntax, 0) == 0 ? text : syntax + ": " + text;
}

constexpr size_t EXCERPT_BYTES = 80;
constexpr size_t PARSE_MESSAGE_BYTES = 240; // the reader's own words come before the bad token

// Cuts a text to at most limit bytes without splitting a UTF-8 sequence, marking the cut.
std::string cut(std::string_view text, size_t limit) {
    if (text.size() <= limit)
        return std::string(text);
    size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end; // text[end] continues the sequence that a cut there would split
    return std::string(text.substr(0, end)) + "...";
}

// Builds the document from the parser's events. An object's members are gathered in a list of
// their own and moved into it in one go when it closes: the order-keeping object's own insertion
// searches every earlier key, and growing it member by member copies every earlier member whole
// (its keys are const), which for a large story doubled the memory held at each step. A
// repeated key is found once the object is complete.
class DocumentBuilder {
public:
    bool null() { return add(Json()); }
    bool boolean(bool value) { return add(Json(value)); }
    bool number_integer(Json::number_integer_t value) { return add(Json(value)); }
    bool number_unsigned(Json::number_unsigned_t value) { return add(Json(value)); }
    bool number_float(Json::number_float_t value, const Json::string_t &) {
        return add(Json(value));
    }
    bool string(Json::string_t &value) { return add(Json(std::move(value))); }
    bool binary(Json::binary_t &) {
        return refuse(path(), "holds binary data, which JSON text cannot");
    }
    bool start_object(size_t) { return open(Json::object()); }
    bool start_array(size_t) { return open(Json::array()); }
    bool key(Json::string_t &name) {
        if (MemoryGuard::running_out())
            return stop_for_memory();
        open_.back().members.emplace_back(std::move(name), Json());
        return true;
    }
    bool end_object();
    bool end_array() {
        open_.pop_back();
        return true;
    }
    bool parse_error(size_t position, const std::string &,
                     const nlohmann::detail::exception &error) {
        fault_ = cut(syntax_fault(error.what()), PARSE_MESSAGE_BYTES);
        syntax_at_ = position > 0 ? position - 1 : 0; // the parser counts the byte it stopped at
        return false;
    }

    // The parsed document, once the parse succeeded.
    Json take() { return std::move(root_); }
    // Throws the error for why the parse stopped.
    [[noreturn]] void fail(std::string_view text) const;

private:
    using Members = std::vector<std::pair<std::string, Json>>;

    // Puts a value where the parser stands: the document itself, the next entry of an array, or
    // the member whose key was read last.
    Json &store(Json value);
    bool add(Json value) {
        if (MemoryGuard::running_out())
            return stop_for_memory();
        store(std::move(value));
        return true;
    }
    bool stop_for_memory() {
        fault_ = "ran out of memory";
        return false;
    }
    bool open(Json container);
    bool refuse(JsonPath path, const std::string &fault);
    JsonPath path() const;
    std::optional<std::string> repeated_key(const Members &members);

    // An array or object not yet closed.
    struct OpenContainer {
        Json *value;     // the container, in its parent or the document
        Members members; // an object's members so far
    };

    Json root_;                          // the document being built
    std::vector<OpenContainer> open_;    // outermost first
    std::vector<std::string_view> keys_; // scratch for finding a repeated key
    std::string fault_;                  // why the parse stopped
    std::optional<size_t> syntax_at_;    // where the text stopped being JSON
    std::optional<JsonPath> fault_path_; // the value that could not be taken
};

void DocumentBuilder::fail(std::string_view text) const {
    if (syntax_at_)
        throw SyntaxError(place_of_offset(text, *syntax_at_), fault_);
    if (fault_path_)
        throw ValueError(*fault_path_, fault_);
    throw ContentError(fault_);
}

Json &DocumentBuilder::store(Json value) {
    if (open_.empty())
        return root_ = std::move(value);
    OpenContainer &parent = open_.back();
    if (parent.value->is_array())
        return parent.value->get_ref<Json::array_t &>().emplace_back(std::move(value));
    return parent.members.back().second = std::move(value);
}

bool DocumentBuilder::open(Json container) {
    if (MemoryGuard::running_out())
        return stop_for_memory();
    if (open_.size() >= MAX_JSON_DEPTH)
        return refuse(path(),
                      "is nested deeper than " + std::to_string(MAX_JSON_DEPTH) + " levels");
    open_.push_back({&store(std::move(container)), {}});
    return true;
}

bool DocumentBuilder::end_object() {
    Members &members = open_.back().members;
    if (const auto twice = repeated_key(members))
        return refuse(path().member(*twice),
                      "is given twice in one object (a key may appear only once)");
    Json::object_t &object = open_.back().value->get_ref<Json::object_t &>();
    object.reserve(members.size());
    for (auto &[name, value] : members)
        object.emplace_back(std::move(name), std::move(value));
    open_.pop_back();
    return true;
}

bool DocumentBuilder::refuse(JsonPath path, const std::string &fault) {
    fault_path_ = std::move(path);
    fault_ = fault;
    return false;
}

// The path of the innermost open container.
JsonPath DocumentBuilder::path() const {
    JsonPath path;
    for (size_t i = 0; i + 1 < open_.size(); ++i) {
        if (open_[i].value->is_array())
            path.push(open_[i].value->size() - 1);
        else
            path.push(open_[i].members.back().first);
    }
    return path;
}

std::optional<std::string> DocumentBuilder::repeated_key(const Members &members) {
    if (members.size() < 2)
        return std::nullopt;
    keys_.clear();
    for (const auto &member : members)
        keys_.push_back(member.first);
    std::sort(keys_.begin(), keys_.end());
    const auto twice = std::adjacent_find(keys_.begin(), keys_.end());
    if (twice == keys_.end())
        return std::nullopt;
    return std::string(*twice);
}

// Where the value at path begins or, when the text does not hold it (a missing member), where
// the nearest value holding it begins.
std::optional<TextPlace> find_nearest_place(std::string_view text, JsonPath path) {
    const JsonPlaces places(text, &path);
    for (;; path.pop()) {
        if (const auto place = places.at(path))
            return place;
        if (path.empty())
            return std::nullopt;
    }
}

[[noreturn]] void fail_file(const std::filesystem::path &path, const std::string &fault) {
    throw ContentError(path.string() + ": " + fault);
}

// Receives a value's JSON text as the printer writes it and stops the printer once the text
// is longer than a message should quote.
class BoundedText final : public nlohmann::detail::output_adapter_protocol<char> {
public:
    struct Full {};

    explicit BoundedText(size_t limit) : limit_(limit) {}
    void write_character(char c) override { write_characters(&c, 1); }
    void write_characters(const char *s, size_t length) override {
        text_.append(s, std::min(length, limit_ + 1 - text_.size()));
        if (text_.size() > limit_)
            throw Full{};
    }
    const std::string &text() const { return text_; }

private:
    size_t limit_;     // the longest text kept whole
    std::string text_; // what was written, at most one byte past the limit
};

} // namespace

SyntaxError::SyntaxError(TextPlace place, std::string fault)
    : ContentError("line " + std::to_string(place.line) + ", column " +
                   std::to_string(place.column) + ": " + fault),
      place_(place), fault_(std::move(fault)) {}

Json parse_json_text(std::string_view text) {
    DocumentBuilder builder;
    if (!Json::sax_parse(text.begin(), text.end(), &builder))
        builder.fail(text);
    return builder.take();
}

Json read_json_object_file(const std::filesystem::path &path, std::uintmax_t max_bytes) {
    return guard_memory(path, [&] {
        FileContents contents = read_regular_file(path, max_bytes);
        if (!contents.fault.empty())
            fail_file(path, contents.fault);
        Json document;
        try {
            document = parse_json_text(contents.bytes);
        } catch (const SyntaxError &fault) {
            throw ContentError(file_message(path, fault.place(), fault.fault()));
        } catch (const ValueError &fault) {
            throw ContentError(
                file_message(path, find_nearest_place(contents.bytes, fault.path()), fault.what()));
        } catch (const ContentError &fault) {
            fail_file(path, fault.what());
        }
        if (!document.is_object())
            fail_file(path, "the top level is not a JSON object");
        return document;
    });
}

std::string file_message(const std::filesystem::path &file, const std::optional<TextPlace> &place,
                         const std::string &message) {
    if (!place)
        return file.string() + ": " + message;
    return file.string() + ":" + std::to_string(place->line) + ":" + std::to_string(place->column) +
           ": " + message;
}

ContentError located(const std::filesystem::path &file, const ValueError &fault) {
    const FileContents contents = read_regular_file(file, MAX_STORY_FILE_BYTES);
    const std::optional<TextPlace> place =
        contents.fault.empty() ? find_nearest_place(contents.bytes, fault.path()) : std::nullopt;
    return ContentError(file_message(file, place, fault.what()));
}

std::string json_excerpt(const Json &value) {
    const auto output = std::make_shared<BoundedText>(EXCERPT_BYTES);
    try {
        nlohmann::detail::serializer<Json>(output, ' ', Json::error_handler_t::replace)
            .dump(value, false, false, 0);
    } catch (const BoundedText::Full &) {
        return cut(output->text(), EXCERPT_BYTES);
    }
    return output->text();
}

std::string text_excerpt(std::string_view text) {
    return cut(text, EXCERPT_BYTES);
}

} // namespace zanto
