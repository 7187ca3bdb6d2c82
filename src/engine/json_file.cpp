#include "engine/json_file.h"

#include "engine/json_fields.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zanto {
namespace {

constexpr size_t EXCERPT_BYTES = 80;
constexpr size_t PARSE_MESSAGE_BYTES = 240; // the reader's own words come before the bad token
constexpr size_t PLACE_STEPS = 4;           // a place deeper than this is shown as its start
constexpr size_t READ_CHUNK_BYTES = size_t{1} << 16;

// Cuts a text to at most limit bytes without splitting a UTF-8 sequence, marking the cut.
std::string cut(std::string_view text, size_t limit) {
    if (text.size() <= limit)
        return std::string(text);
    size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end; // text[end] continues the sequence that a cut there would split
    return std::string(text.substr(0, end)) + "...";
}

// Builds the document from the parser's events. Members are appended to their object directly,
// as the order-keeping object's own insertion searches every earlier key; a repeated key is
// found once the object is complete.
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
    bool binary(Json::binary_t &) { return refuse("holds binary data, which JSON text cannot"); }
    bool start_object(size_t) { return open(Json::object()); }
    bool start_array(size_t) { return open(Json::array()); }
    bool key(Json::string_t &name) {
        open_.back()->get_ref<Json::object_t &>().emplace_back(std::move(name), Json());
        return true;
    }
    bool end_object();
    bool end_array() {
        open_.pop_back();
        return true;
    }
    bool parse_error(size_t, const std::string &, const nlohmann::detail::exception &error) {
        fault_ = "not valid UTF-8 JSON: " + cut(error.what(), PARSE_MESSAGE_BYTES);
        return false;
    }

    // The parsed document, once the parse succeeded.
    Json take() { return std::move(root_); }
    // Why the parse stopped.
    const std::string &fault() const { return fault_; }

private:
    // Puts a value where the parser stands: the document itself, the next entry of an array, or
    // the member whose key was read last.
    Json &store(Json value);
    bool add(Json value) {
        store(std::move(value));
        return true;
    }
    bool open(Json container);
    bool refuse(const std::string &fault);
    std::string place() const;
    std::optional<std::string> repeated_key(const Json::object_t &members);

    Json root_;                          // the document being built
    std::vector<Json *> open_;           // the arrays and objects not yet closed, outermost first
    std::vector<std::string_view> keys_; // scratch for finding a repeated key
    std::string fault_;                  // why the parse stopped
};

Json &DocumentBuilder::store(Json value) {
    if (open_.empty())
        return root_ = std::move(value);
    Json &parent = *open_.back();
    if (parent.is_array())
        return parent.get_ref<Json::array_t &>().emplace_back(std::move(value));
    return parent.get_ref<Json::object_t &>().back().second = std::move(value);
}

bool DocumentBuilder::open(Json container) {
    if (open_.size() >= MAX_JSON_DEPTH)
        return refuse("is nested deeper than " + std::to_string(MAX_JSON_DEPTH) + " levels");
    open_.push_back(&store(std::move(container)));
    return true;
}

bool DocumentBuilder::end_object() {
    if (const auto twice = repeated_key(open_.back()->get_ref<Json::object_t &>())) {
        const std::string object = place();
        const std::string member = cut(*twice, EXCERPT_BYTES);
        fault_ = (object.empty() ? member : object + "." + member) +
                 " is given twice in one object (a key may appear only once)";
        return false;
    }
    open_.pop_back();
    return true;
}

bool DocumentBuilder::refuse(const std::string &fault) {
    const std::string where = place();
    fault_ = (where.empty() ? "the top level" : where) + " " + fault;
    return false;
}

std::string DocumentBuilder::place() const {
    std::string where;
    for (size_t i = 0; i + 1 < open_.size(); ++i) {
        if (i == PLACE_STEPS)
            return where + "...";
        if (open_[i]->is_array())
            where += "[" + std::to_string(open_[i]->size() - 1) + "]";
        else
            where += (i == 0 ? "" : ".") +
                     cut(open_[i]->get_ref<const Json::object_t &>().back().first, EXCERPT_BYTES);
    }
    return where;
}

std::optional<std::string> DocumentBuilder::repeated_key(const Json::object_t &members) {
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

// A file descriptor closed when it goes out of scope.
class OpenFile {
public:
    explicit OpenFile(int fd) : fd_(fd) {}
    ~OpenFile() {
        if (fd_ >= 0)
            close(fd_);
    }
    OpenFile(const OpenFile &) = delete;
    OpenFile &operator=(const OpenFile &) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

[[noreturn]] void fail_file(const std::filesystem::path &path, const std::string &fault) {
    throw ContentError(path.string() + ": " + fault);
}

[[noreturn]] void fail_too_large(const std::filesystem::path &path, std::uintmax_t max_bytes) {
    fail_file(path, "is larger than " + std::to_string(max_bytes >> 20) +
                        " MB, far more than this file ever holds");
}

std::string system_fault() {
    return std::string("cannot be read (") + std::strerror(errno) + ")";
}

} // namespace

// The file is opened without waiting for a writer (a named pipe would block forever), and
// anything but a regular file is refused, so no pipe or device such as /dev/zero is ever read;
// the size is checked before and while reading, as a file can grow meanwhile.
std::string read_regular_file(const std::filesystem::path &path, std::uintmax_t max_bytes) {
    const OpenFile file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat status {};
    if (file.fd() < 0 || fstat(file.fd(), &status) != 0)
        fail_file(path, system_fault());
    if (S_ISDIR(status.st_mode))
        fail_file(path, "is a folder, not a file");
    if (!S_ISREG(status.st_mode))
        fail_file(path, "is not a regular file (a device, named pipe or socket is never read)");
    if (static_cast<std::uintmax_t>(status.st_size) > max_bytes)
        fail_too_large(path, max_bytes);
    std::string bytes;
    bytes.reserve(static_cast<size_t>(status.st_size));
    std::array<char, READ_CHUNK_BYTES> chunk;
    for (;;) {
        const ssize_t count = read(file.fd(), chunk.data(), chunk.size());
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            fail_file(path, system_fault());
        if (count == 0)
            return bytes;
        bytes.append(chunk.data(), static_cast<size_t>(count));
        if (bytes.size() > max_bytes)
            fail_too_large(path, max_bytes);
    }
}

namespace {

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

Json parse_json_text(std::string_view text) {
    DocumentBuilder builder;
    if (!Json::sax_parse(text.begin(), text.end(), &builder))
        throw ContentError(builder.fault());
    return builder.take();
}

Json read_json_object_file(const std::filesystem::path &path, std::uintmax_t max_bytes) {
    const std::string bytes = read_regular_file(path, max_bytes);
    Json document;
    try {
        document = parse_json_text(bytes);
    } catch (const ContentError &fault) {
        fail_file(path, fault.what());
    }
    if (!document.is_object())
        fail_file(path, "the top level is not a JSON object");
    return document;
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
