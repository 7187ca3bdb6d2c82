#include "engine/save_record.h"

#include "engine/story_engine.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

namespace zanto {
namespace {

std::filesystem::path home_directory(const Environment &environment) {
    if (const auto home = environment("HOME"))
        return *home;
    const passwd *user = getpwuid(getuid());
    return user != nullptr && user->pw_dir != nullptr ? user->pw_dir : "";
}

std::string system_fault(const std::filesystem::path &place) {
    return place.string() + ": " + std::strerror(errno);
}

// Reads, parses and checks a save file; throws ContentError naming the file and the fault.
SaveRecord read_checked_save(const std::filesystem::path &file) {
    const Json value = read_json_object_file(file);
    try {
        return read_save_record(value);
    } catch (const ContentError &fault) {
        throw ContentError(file.string() + ": " + fault.what());
    }
}

// Writes all of a text to an open file and flushes it to the disk.
bool write_fully(int fd, std::string_view text, const ChunkWriter &write_chunk) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t written = write_chunk(fd, text.data() + done, text.size() - done);
        if (written < 0)
            return false;
        if (written == 0) {
            errno = EIO; // no progress and no error: never loop forever on it
            return false;
        }
        done += static_cast<size_t>(written);
    }
    return fsync(fd) == 0;
}

// Makes a finished rename durable; the new file is already in place, so a failure here is
// not a failed save.
void flush_folder(const std::filesystem::path &folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

} // namespace

std::optional<std::string> process_environment(const char *name) {
    const char *value = std::getenv(name);
    return value == nullptr ? std::nullopt : std::optional<std::string>(value);
}

std::filesystem::path save_file_path(bool packaged, const std::filesystem::path &root,
                                     const Environment &environment) {
    if (!packaged)
        return root / SAVE_FILE_NAME;
    std::filesystem::path base = environment("LOCALAPPDATA").value_or(home_directory(environment));
    if (base.empty())
        base = std::filesystem::current_path();
    return base / SAVE_FOLDER_NAME / SAVE_FILE_NAME;
}

Json save_json(const SaveRecord &record) {
    Json tags = Json::object();
    for (const auto &[name, value] : record.tags.entries())
        tags[name] = value;
    Json json = Json::object();
    json["mask"] = record.mask;
    json["tags"] = std::move(tags);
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
    JsonFields fields(value, "");
    SaveRecord record;
    record.mask = fields.mask("mask");
    record.tags = fields.tag_table("tags");
    for (const int64_t path_id : fields.integers("consumed"))
        record.consumed.insert(path_id);
    record.notes = fields.texts("notes");
    record.achievements = fields.integers("achievements");
    record.act_index = fields.integer("act_index", 0);
    record.game_over = fields.flag("game_over", false);
    return record;
}

ssize_t system_write(int fd, const char *bytes, size_t size) {
    ssize_t written;
    do
        written = write(fd, bytes, size);
    while (written < 0 && errno == EINTR);
    return written;
}

std::optional<std::string> replace_file_atomically(const std::filesystem::path &file,
                                                   std::string_view text,
                                                   const ChunkWriter &write_chunk) {
    const std::filesystem::path folder =
        file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    std::string temporary = (folder / ("." + file.filename().string() + ".XXXXXX")).string();
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return system_fault(temporary);
    std::optional<std::string> fault;
    if (!write_fully(fd, text, write_chunk))
        fault = system_fault(temporary);
    if (close(fd) != 0 && !fault)
        fault = system_fault(temporary);
    if (!fault && rename(temporary.c_str(), file.c_str()) != 0)
        fault = system_fault(file);
    if (fault) {
        unlink(temporary.c_str());
        return fault;
    }
    flush_folder(folder);
    return std::nullopt;
}

std::optional<std::string> write_save_file(const std::filesystem::path &file,
                                           const StoryEngine &engine,
                                           const ChunkWriter &write_chunk) {
    const std::string prefix = "Could not save: ";
    if (file.has_parent_path()) {
        std::error_code error;
        std::filesystem::create_directories(file.parent_path(), error);
        if (error)
            return prefix + file.parent_path().string() + ": " + error.message();
    }
    std::string text;
    try {
        text = save_text(engine.to_save());
    } catch (const Json::exception &error) {
        return prefix + error.what();
    }
    if (auto fault = replace_file_atomically(file, text, write_chunk))
        return prefix + *fault;
    return std::nullopt;
}

std::optional<std::string> read_save_file(const std::filesystem::path &file, StoryEngine &engine) {
    std::error_code error;
    const bool present = std::filesystem::exists(file, error);
    if (!present && !error)
        return NO_SAVE_MESSAGE;
    const std::string prefix = "Could not load save: ";
    if (error)
        return prefix + file.string() + ": " + error.message();
    SaveRecord record;
    try {
        record = read_checked_save(file);
    } catch (const ContentError &fault) {
        return prefix + fault.what();
    }
    engine.load_save(record);
    return std::nullopt;
}

SaveRecord StoryEngine::to_save() const {
    return SaveRecord{mask, tags, consumed, notes, achievements, act_index, game_over};
}

void StoryEngine::load_save(const SaveRecord &payload) {
    mask = payload.mask;
    tags = data.initial_tags;
    for (const auto &[name, value] : payload.tags.entries())
        tags.set(name, value);
    consumed = payload.consumed;
    notes = payload.notes;
    achievements = payload.achievements;
    act_index = payload.act_index;
    game_over = payload.game_over;
    active.clear();
    queued_hijack = nullptr;
    last_connection.reset();
    refresh();
}

} // namespace zanto
