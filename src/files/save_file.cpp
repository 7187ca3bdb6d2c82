#include "files/save_file.h"

namespace zanto {
namespace {

const std::string LOAD_FAILURE_PREFIX = "Could not load save: ";

// Reads, parses and checks a save file; throws ContentError naming the file and the fault.
SaveRecord read_checked_save(const std::filesystem::path &file) {
    const Json value = read_json_object_file(file, MAX_SAVE_FILE_BYTES);
    try {
        return read_save_record(value);
    } catch (const ContentError &fault) {
        throw ContentError(file.string() + ": " + fault.what());
    }
}

} // namespace

std::optional<std::string> write_save_file(const std::filesystem::path &file,
                                           const SaveRecord &record,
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
        text = save_text(record);
    } catch (const Json::exception &error) {
        return prefix + error.what();
    }
    if (auto fault = replace_file_atomically(file, text, write_chunk))
        return prefix + *fault;
    return std::nullopt;
}

SaveRead read_save_file(const std::filesystem::path &file, const GameData &story) {
    SaveRead read = read_save_file(file);
    if (!read.record)
        return read;
    if (const auto misfit = save_misfit(*read.record, story))
        return {std::nullopt, LOAD_FAILURE_PREFIX + file.string() + ": " + *misfit};
    return read;
}

SaveRead read_save_file(const std::filesystem::path &file) {
    std::error_code error;
    const bool present = std::filesystem::exists(file, error);
    if (!present && !error)
        return {std::nullopt, NO_SAVE_MESSAGE};
    if (error)
        return {std::nullopt, LOAD_FAILURE_PREFIX + file.string() + ": " + error.message()};
    try {
        return {read_checked_save(file), ""};
    } catch (const ContentError &fault) {
        return {std::nullopt, LOAD_FAILURE_PREFIX + fault.what()};
    }
}

} // namespace zanto
