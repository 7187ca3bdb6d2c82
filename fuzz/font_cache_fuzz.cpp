// Feeds the font cache reader arbitrary cache files. When the first byte is 'S' the rest is a
// text that the harness seals with its checksum line, as the game's writer does, so that the
// reader's line checks are reached and not only its checksum; otherwise the rest is the file as
// it is. The environment and the files a cache may name are fixed at start: the harness works
// in a folder of its own holding a font, a file that is no font, a named pipe and a folder,
// all with a fixed modification time, and "@/" in an input stands for that folder, so that a
// seed's lines hold on any machine. Every face
// the reader trusts is opened as the game opens it: that must neither hang on the pipe nor
// hand anything but a regular file to SDL_ttf.
#include "canvas/canvas_fonts.h"
#include "files/checksum.h"
#include "fuzz_support.h"

#include <array>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using zanto::fuzz::require;

constexpr char SEALED = 'S';
constexpr std::string_view FOLDER_MARK = "@/";
constexpr time_t FIXED_TIME = 1700000000;
const fs::path SYSTEM_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

void set_time(const fs::path &path) {
    const std::array<timespec, 2> times{timespec{FIXED_TIME, 0}, timespec{FIXED_TIME, 0}};
    require(utimensat(AT_FDCWD, path.c_str(), times.data(), 0) == 0);
}

// A scratch folder with fixed contents, in a fixed environment, so that the facts a cache
// states can hold.
const zanto::fuzz::ScratchFolder &prepared() {
    static const zanto::fuzz::ScratchFolder scratch;
    static const bool ready = [] {
        for (const char *name : {"FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT",
                                 "XDG_CONFIG_HOME", "XDG_DATA_HOME"})
            unsetenv(name);
        setenv("HOME", "/zanto-fuzz-home", 1);
        const fs::path &folder = scratch.path();
        if (fs::exists(SYSTEM_FONT))
            fs::copy_file(SYSTEM_FONT, folder / "dejavu.ttf");
        scratch.write("notafont.ttf", "0123456789abcdef");
        require(mkfifo((folder / "pipe.ttf").c_str(), 0600) == 0);
        fs::create_directory(folder / "folder");
        for (const char *name : {"dejavu.ttf", "notafont.ttf", "pipe.ttf", "folder"})
            if (fs::exists(folder / name))
                set_time(folder / name);
        return TTF_Init() == 0;
    }();
    require(ready);
    return scratch;
}

// The text with every "@/" standing for the scratch folder.
std::string placed(std::string_view text, const fs::path &folder) {
    std::string result;
    for (size_t at; (at = text.find(FOLDER_MARK)) != std::string_view::npos;
         text.remove_prefix(at + FOLDER_MARK.size()))
        result.append(text.substr(0, at)).append(folder.string()).push_back('/');
    return result.append(text);
}

bool is_regular_file(const std::string &file) {
    struct stat status {};
    return stat(file.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size) {
    const zanto::fuzz::ScratchFolder &scratch = prepared();
    if (size == 0)
        return 0;
    const std::string text = placed(
        std::string_view(reinterpret_cast<const char *>(bytes) + 1, size - 1), scratch.path());
    const fs::path cache = scratch.write("fonts", bytes[0] == SEALED ? zanto::seal(text) : text);

    for (const auto &[request, face] : zanto::read_font_cache(cache)) {
        const zanto::FontPtr font = zanto::open_face(face, 12, request.second);
        require(!font || is_regular_file(face.file));
    }
    return 0;
}
