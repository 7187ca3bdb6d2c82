/*
 * Writes and reads the player's save file and turns faults into messages with a fixed prefix
 * rather than exceptions. Writing makes the parent folders, claims the folder lock in one
 * overload, turns the record into text and replaces the file atomically. Reading checks that the
 * file exists and parses its JSON within MAX_SAVE_FILE_BYTES. It then converts that JSON to a
 * SaveRecord and, when a story is given, checks that the save fits it. A ContentError from any of
 * these steps becomes a load-failure message.
 */
#include "files/save_file.h"

#include "engine/json_file.h"
#include "engine/out_of_memory.h"

namespace zanto {
namespace {

const std::string LOAD_FAILURE_PREFIX = "Could not load save: ";
const std::string SAVE_FAILURE_PREFIX = "Could not save: ";

// Reads, parses and checks the save file, and when a story is given, whether the save can
// continue it; throws ContentError naming the file and the fault.
SaveRead read_checked_save(const std::filesystem::path &file, const GameData *story) {
    return guard_memory(file, [&]() -> SaveRead {
        std::error_code error;
        const bool present = std::filesystem::exists(file, error);
        // A missing file is not a fault: it yields no record and NO_SAVE_MESSAGE, without the
        // load-failure prefix.
        if (!present && !error)
            return {std::nullopt, NO_SAVE_MESSAGE};
        if (error)
            throw ContentError(file.string() + ": " + error.message());
        const Json value = read_json_object_file(file, MAX_SAVE_FILE_BYTES);
        SaveRecord record;
        try {
            record = read_save_record(value);
        } catch (const ValueError &fault) {
            throw located(file, fault);
        } catch (const ContentError &fault) {
            // A ContentError from reading the record is thrown again with the file name put in
            // front, so the message names the file.
            throw ContentError(file.string() + ": " + fault.what());
        }
        // save_misfit is consulted only when a story is given; read_save_file without a story
        // skips this check.
        if (const auto misfit = story ? save_misfit(record, *story) : std::nullopt)
            throw ContentError(file.string() + ": " + *misfit);
        return {std::move(record), ""};
    });
}

SaveRead read_reporting_faults(const std::filesystem::path &file, const GameData *story) {
    try {
        return read_checked_save(file, story);
    } catch (const ContentError &fault) {
        return {std::nullopt, LOAD_FAILURE_PREFIX + fault.what()};
    }
}

// Creates the folders the save goes in; the reason when they cannot be made.
std::optional<std::string> make_folders(const std::filesystem::path &file) {
    if (!file.has_parent_path())
        return std::nullopt;
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    if (error)
        return file.parent_path().string() + ": " + error.message();
    return std::nullopt;
}

std::optional<std::string> write_text(const std::filesystem::path &file, const SaveRecord &record,
                                      const ChunkWriter &write_chunk) {
    std::string text;
    try {
        text = save_text(record);
    } catch (const Json::exception &error) {
        // An error while turning the record into text is returned as text like any write fault, so
        // it too gets the save prefix.
        return error.what();
    }
    return replace_file_atomically(file, text, write_chunk);
}

std::optional<std::string> with_prefix(std::optional<std::string> fault) {
    return fault ? std::optional(SAVE_FAILURE_PREFIX + *fault) : std::nullopt;
}

} // namespace

std::optional<std::string> write_save_file(const std::filesystem::path &file,
                                           const SaveRecord &record,
                                           const ChunkWriter &write_chunk) {
    if (auto fault = make_folders(file))
        return with_prefix(fault);
    return with_prefix(write_text(file, record, write_chunk));
}

std::optional<std::string> write_save_file(const std::filesystem::path &file,
                                           const SaveRecord &record, FolderLock &lock,
                                           const ChunkWriter &write_chunk) {
    if (auto fault = make_folders(file))
        return with_prefix(fault);
    // The folders are made before the claim because the lock opens the parent folder itself. If
    // another copy holds it, the refusal stops the write and gets the save prefix.
    if (auto refusal = lock.claim(file.parent_path()))
        return with_prefix(refusal);
    return with_prefix(write_text(file, record, write_chunk));
}

SaveRead read_save_file(const std::filesystem::path &file, const GameData &story) {
    return read_reporting_faults(file, &story);
}

SaveRead read_save_file(const std::filesystem::path &file) {
    return read_reporting_faults(file, nullptr);
}

} // namespace zanto
