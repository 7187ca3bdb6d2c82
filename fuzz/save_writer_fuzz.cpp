// Feeds the save writer arbitrary situations: what is at the save path before (nothing, a file
// with any permission bits, links, a named pipe, a folder, a loop of links), what earlier
// writers left beside it (a killed writer's temporary file, a living writer's, a link and a
// folder that only look like one), another copy of the game holding the folder, and a disk that
// takes the bytes in small pieces or fills up part-way. The rest of the input is a note of the
// saved record. A save either succeeds, and the file reads back to the record with the old
// permission bits while only the killed writer's file is swept, or it is refused with one line
// "Could not save: …" and every file is as it was.
#include "files/folder_lock.h"
#include "files/regular_file.h"
#include "files/replace_file.h"
#include "files/save_file.h"
#include "fuzz_support.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using zanto::fuzz::require;

constexpr std::string_view OLD_SAVE = R"({"mask": 7})";
constexpr std::string_view OUTSIDE_TEXT = "a file that is not the game's";
constexpr size_t SITUATION_BYTES = 7;
constexpr uint8_t NEVER_FAILS = 255;
constexpr size_t FAILURE_STEP_BYTES = 16;

enum class AtPath { nothing, file, link_to_file, link_to_nothing, pipe, folder, link_loop, count };

struct Situation {
    AtPath at_path;
    mode_t mode;        // of the file there before
    uint8_t leftovers;  // bit 0 killed, 1 living, 2 a link, 3 a folder named like temporaries
    bool claimed;       // another copy of the game holds the folder
    bool with_lock;     // this copy saves as the game does, claiming the folder
    size_t fails_after; // bytes the disk takes before it is full; SIZE_MAX: never full
    size_t chunk;       // the most one write takes; 0: all
    std::string note;   // of the record saved
};

Situation situation_of(const uint8_t *bytes, size_t size) {
    Situation given;
    given.at_path = static_cast<AtPath>(bytes[0] % static_cast<uint8_t>(AtPath::count));
    // The owner may always read and write, so that the checks can read the file back.
    given.mode = static_cast<mode_t>(((bytes[1] << 8 | bytes[2]) & 0777) | 0600);
    given.leftovers = bytes[3];
    given.claimed = (bytes[4] & 1) != 0;
    given.with_lock = (bytes[4] & 2) != 0;
    given.fails_after = bytes[5] == NEVER_FAILS ? SIZE_MAX : bytes[5] * FAILURE_STEP_BYTES;
    given.chunk = bytes[6];
    given.note.assign(reinterpret_cast<const char *>(bytes) + SITUATION_BYTES,
                      size - SITUATION_BYTES);
    return given;
}

const zanto::fuzz::ScratchFolder &scratch() {
    // A file system in memory where there is one: every save is flushed to the disk.
    static const zanto::fuzz::ScratchFolder folder(
        fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path());
    return folder;
}

struct Places {
    fs::path game = scratch().path() / "game";
    fs::path other = scratch().path() / "other";
    fs::path outside = scratch().path() / "outside.txt";
    fs::path file = game / zanto::SAVE_FILE_NAME;
    fs::path written; // where the links from file end
};

void write(const fs::path &file, std::string_view text, mode_t mode = 0600) {
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    require(fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()));
    require(fchmod(fd, mode) == 0 && close(fd) == 0);
}

std::string read_bytes(const fs::path &file) {
    const zanto::FileContents contents = zanto::read_regular_file(file, 1 << 20);
    require(contents.fault.empty());
    return contents.bytes;
}

mode_t mode_of(const fs::path &file) {
    struct stat status {};
    require(lstat(file.c_str(), &status) == 0);
    return status.st_mode;
}

// Lays out what is at the save path; the path the links from it end at.
fs::path lay_out(const Places &places, const Situation &given) {
    switch (given.at_path) {
    case AtPath::nothing:
        return places.file;
    case AtPath::file:
        write(places.file, OLD_SAVE, given.mode);
        return places.file;
    case AtPath::link_to_file:
        write(places.other / zanto::SAVE_FILE_NAME, OLD_SAVE, given.mode);
        fs::create_symlink(places.other / zanto::SAVE_FILE_NAME, places.file);
        return places.other / zanto::SAVE_FILE_NAME;
    case AtPath::link_to_nothing:
        fs::create_symlink("target.json", places.file);
        return places.game / "target.json";
    case AtPath::pipe:
        require(mkfifo(places.file.c_str(), 0600) == 0);
        return places.file;
    case AtPath::folder:
        fs::create_directory(places.file);
        write(places.file / "inside.txt", OLD_SAVE);
        return places.file;
    case AtPath::link_loop:
    case AtPath::count:
        fs::create_symlink("loop.json", places.file);
        fs::create_symlink(zanto::SAVE_FILE_NAME, places.game / "loop.json");
        return places.file;
    }
    return places.file;
}

// The temporary-looking entries beside the written file, planted as the leftovers bits say.
struct Leftovers {
    fs::path killed, living, link, folder;
    int living_lock = -1; // held open and locked, as a living writer does
};

Leftovers plant(const fs::path &written, const Places &places, uint8_t bits) {
    const fs::path folder = written.parent_path();
    const std::string prefix = "." + written.filename().string() + ".";
    Leftovers planted;
    if (bits & 1) {
        planted.killed = folder / (prefix + "Kil1ed");
        write(planted.killed, "{\"mask\": ");
    }
    if (bits & 2) {
        planted.living = folder / (prefix + "Liv1ng");
        write(planted.living, "{\"notes\": ");
        planted.living_lock = open(planted.living.c_str(), O_RDONLY | O_CLOEXEC);
        require(planted.living_lock >= 0 && flock(planted.living_lock, LOCK_EX | LOCK_NB) == 0);
    }
    if (bits & 4) {
        planted.link = folder / (prefix + "L1nkXX");
        fs::create_symlink(places.outside, planted.link);
    }
    if (bits & 8) {
        planted.folder = folder / (prefix + "F0lder");
        fs::create_directory(planted.folder);
    }
    return planted;
}

// The temporary files of the written file now in its folder, planted ones aside.
size_t new_temporaries(const fs::path &written, const Leftovers &planted) {
    size_t count = 0;
    for (const auto &entry : fs::directory_iterator(written.parent_path())) {
        const fs::path &path = entry.path();
        if (zanto::is_temporary_of(path.filename().string(), written.filename().string()) &&
            path != planted.killed && path != planted.living && path != planted.link &&
            path != planted.folder)
            ++count;
    }
    return count;
}

// A disk that takes at most chunk bytes a write and is full after fails_after bytes.
zanto::ChunkWriter disk(const Situation &given) {
    return [given, taken = size_t{0}](int fd, const char *bytes, size_t size) mutable {
        if (taken >= given.fails_after) {
            errno = ENOSPC;
            return ssize_t{-1};
        }
        size = std::min(size, given.fails_after - taken);
        if (given.chunk != 0)
            size = std::min(size, given.chunk);
        const ssize_t written = zanto::system_write(fd, bytes, size);
        taken += written > 0 ? static_cast<size_t>(written) : 0;
        return written;
    };
}

bool existed_as_file(const Situation &given) {
    return given.at_path == AtPath::file || given.at_path == AtPath::link_to_file;
}

void check_saved(const Situation &given, const fs::path &written, const Leftovers &planted,
                 const zanto::SaveRecord &record) {
    require(given.at_path != AtPath::pipe && given.at_path != AtPath::folder &&
            given.at_path != AtPath::link_loop);
    require(!(given.claimed && given.with_lock));
    require(read_bytes(written) == zanto::save_text(record));
    require((mode_of(written) & 07777) == (existed_as_file(given) ? given.mode : 0600));
    require(planted.killed.empty() || !fs::exists(planted.killed));
}

void check_refused(const Situation &given, const fs::path &written, const std::string &message) {
    require(message.starts_with("Could not save: ") && message.find('\n') == std::string::npos);
    if (existed_as_file(given)) {
        require(read_bytes(written) == OLD_SAVE);
        require((mode_of(written) & 07777) == given.mode);
    }
    if (given.at_path == AtPath::pipe)
        require(S_ISFIFO(mode_of(written)));
    if (given.at_path == AtPath::folder)
        require(read_bytes(written / "inside.txt") == OLD_SAVE);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size) {
    if (size < SITUATION_BYTES)
        return 0;
    const Situation given = situation_of(bytes, size);
    const Places places;
    fs::remove_all(places.game);
    fs::remove_all(places.other);
    fs::create_directories(places.game);
    fs::create_directories(places.other);
    write(places.outside, OUTSIDE_TEXT);
    const fs::path written = lay_out(places, given);
    const Leftovers planted = plant(written, places, given.leftovers);
    zanto::FolderLock other_copy;
    if (given.claimed)
        require(!other_copy.claim(places.game));

    zanto::SaveRecord record;
    record.mask = static_cast<int64_t>(size);
    record.notes = {given.note};
    zanto::FolderLock this_copy;
    const auto message = given.with_lock
                             ? zanto::write_save_file(places.file, record, this_copy, disk(given))
                             : zanto::write_save_file(places.file, record, disk(given));
    if (message)
        check_refused(given, written, *message);
    else
        check_saved(given, written, planted, record);
    require(new_temporaries(written, planted) == 0);
    require(read_bytes(places.outside) == OUTSIDE_TEXT);
    require(planted.link.empty() || fs::is_symlink(planted.link));
    require(planted.folder.empty() || fs::is_directory(planted.folder));
    require(planted.living.empty() || fs::exists(planted.living));

    if (planted.living_lock >= 0)
        close(planted.living_lock);
    return 0;
}
