#include "canvas/canvas_fonts.h"

#include "canvas/font_file.h"
#include "files/checksum.h"
#include "files/regular_file.h"
#include "files/replace_file.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>

#include <sys/stat.h>

namespace zanto {
namespace {

struct PatternDeleter {
    void operator()(FcPattern *pattern) const { FcPatternDestroy(pattern); }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;

// Family names compare as fontconfig compares them: without blanks and case, so "segoeui"
// names "Segoe UI".
std::string folded(std::string_view name) {
    std::string result;
    for (char c : name) {
        if (c != ' ') {
            result.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
        }
    }
    return result;
}

bool has_family(FcPattern *match, std::string_view family) {
    const std::string wanted = folded(family);
    FcChar8 *name = nullptr;
    for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
        if (folded(reinterpret_cast<const char *>(name)) == wanted) {
            return true;
        }
    }
    return false;
}

// Whether the face in the file is bold by its own weight. The matched pattern may carry the
// weight that was asked for instead, so the file itself is asked.
bool is_bold_face(const FcChar8 *file, int index) {
    int faces = 0;
    PatternPtr face{FcFreeTypeQuery(file, index, nullptr, &faces)};
    FcValue weight;
    if (!face || FcPatternGet(face.get(), FC_WEIGHT, 0, &weight) != FcResultMatch) {
        return false;
    }
    switch (weight.type) {
    case FcTypeInteger:
        return weight.u.i >= FC_WEIGHT_BOLD;
    case FcTypeDouble:
        return weight.u.d >= FC_WEIGHT_BOLD;
    default:
        return false;
    }
}

// The cache file: a first line naming its format, then one fact per line, fields separated by
// tabs with a path always last, and a last line with the checksum of all before it, so that a
// cache cut short or pieced together by hand is never trusted. "env" lines give the environment
// fontconfig reads, "watch" lines the state of a file or folder its choice rests on, and "face"
// lines the choices. The choices are trusted only while every fact still holds, every variable
// has its line and every face's file is watched.
constexpr std::string_view CACHE_FORMAT = "zanto font choices 2";
constexpr std::uintmax_t CACHE_SIZE_LIMIT = 1 << 20;
constexpr std::size_t FOLDERS_WATCHED_LIMIT = 10000;

// Where fontconfig finds its configuration and the user's fonts.
constexpr std::array<const char *, 6> FONTCONFIG_ENVIRONMENT{
    "FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT", "HOME",
    "XDG_CONFIG_HOME", "XDG_DATA_HOME"};

bool is_fontconfig_variable(std::string_view name) {
    return std::find(FONTCONFIG_ENVIRONMENT.begin(), FONTCONFIG_ENVIRONMENT.end(), name) !=
           FONTCONFIG_ENVIRONMENT.end();
}

std::string environment_fact(const char *name) {
    const char *value = std::getenv(name);
    return std::string{"env\t"} + name + (value ? std::string{"\tset\t"} + value : "\tunset");
}

// A file's or folder's kind, change time and size; "absent" when there is none.
std::string stamp(const std::filesystem::path &path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        return "absent";
    }
    std::ostringstream text;
    text << (status.st_mode & S_IFMT) << ':' << status.st_mtim.tv_sec << '.'
         << status.st_mtim.tv_nsec << ':' << status.st_size;
    return text.str();
}

std::string watch_fact(const std::filesystem::path &path) {
    return "watch\t" + stamp(path) + "\t" + path.string();
}

// The line split at tabs into at most count fields, the last taking the rest.
std::vector<std::string> fields(const std::string &line, std::size_t count) {
    std::vector<std::string> result;
    std::size_t start = 0;
    while (result.size() + 1 < count) {
        const std::size_t tab = line.find('\t', start);
        if (tab == std::string::npos) {
            break;
        }
        result.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
    result.push_back(line.substr(start));
    return result;
}

std::optional<FontFace> face_from(const std::vector<std::string> &field) {
    if (field.size() != 6 || field[3].empty() || field[3].size() > 4 ||
        field[3].find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    return FontFace{field[5], std::stoi(field[3]), field[4] == "1"};
}

// What a cache file says, gathered line by line while every line still holds.
class CacheReading {
public:
    // Takes one line; false when it no longer holds or is not a line of the cache.
    bool take(const std::string &line) {
        if (line.starts_with("env\t")) {
            const std::vector<std::string> field = fields(line, 3);
            return field.size() >= 2 && is_fontconfig_variable(field[1]) &&
                   line == environment_fact(field[1].c_str()) &&
                   environment_.insert(field[1]).second;
        }
        if (line.starts_with("watch\t")) {
            const std::vector<std::string> field = fields(line, 3);
            return field.size() == 3 && line == watch_fact(field[2]) &&
                   watched_.insert(field[2]).second;
        }
        const std::vector<std::string> field = fields(line, 6);
        const std::optional<FontFace> face = field[0] == "face" ? face_from(field) : std::nullopt;
        return face && choices_.emplace(std::pair{field[1], field[2] == "1"}, *face).second;
    }

    // The choices, when the cache said everything a cache must say; none otherwise.
    FontChoices choices() const {
        const bool whole =
            environment_.size() == FONTCONFIG_ENVIRONMENT.size() &&
            std::all_of(choices_.begin(), choices_.end(), [this](const auto &choice) {
                return watched_.contains(choice.second.file);
            });
        return whole ? choices_ : FontChoices{};
    }

private:
    FontChoices choices_;
    std::set<std::string, std::less<>> environment_; // variables whose line holds
    std::set<std::string, std::less<>> watched_;     // paths whose line holds
};

// The folders under root, root included, as fontconfig scans them: a font added anywhere
// changes the time of the folder it lands in.
void add_folders(const std::filesystem::path &root, std::set<std::filesystem::path> &paths) {
    namespace fs = std::filesystem;
    paths.insert(root);
    std::error_code ignored;
    const auto options = fs::directory_options::follow_directory_symlink |
                         fs::directory_options::skip_permission_denied;
    for (fs::recursive_directory_iterator entry(root, options, ignored), end;
         entry != end && paths.size() < FOLDERS_WATCHED_LIMIT; entry.increment(ignored)) {
        if (entry->is_directory(ignored)) {
            paths.insert(entry->path());
        }
    }
}

// The user's own configuration places, watched even while they do not exist.
std::vector<std::filesystem::path> user_configuration() {
    std::vector<std::filesystem::path> paths;
    const char *home = std::getenv("HOME");
    const char *config = std::getenv("XDG_CONFIG_HOME");
    if (config && *config) {
        paths.emplace_back(std::filesystem::path{config} / "fontconfig");
    } else if (home) {
        paths.emplace_back(std::filesystem::path{home} / ".config" / "fontconfig");
    }
    if (home) {
        paths.emplace_back(std::filesystem::path{home} / ".fonts.conf");
        paths.emplace_back(std::filesystem::path{home} / ".fonts.conf.d");
    }
    return paths;
}

bool fits_on_a_line(const std::string &text) {
    return text.find_first_of("\t\n") == std::string::npos;
}

void write_choices(const std::filesystem::path &file, const SystemFonts &fonts,
                   const FontChoices &choices) {
    std::set<std::filesystem::path> watched;
    for (const std::filesystem::path &source : fonts.sources()) {
        add_folders(source, watched);
    }
    for (const std::filesystem::path &path : user_configuration()) {
        watched.insert(path);
    }
    const std::optional<std::string> text = font_cache_text(choices, std::move(watched));
    std::error_code failed;
    std::filesystem::create_directories(file.parent_path(), failed);
    if (text && !failed) {
        // A cache that could not be written only means asking fontconfig on the next start.
        const std::string_view pieces[] = {*text};
        replace_in_folder(file.parent_path(), file.filename().string(), pieces, {0600, false});
    }
}

} // namespace

// What fontconfig picks for a family and weight, along with whether it is that family at all.
struct SystemFonts::Match {
    FontFace face;
    bool same_family = false;
};

SystemFonts::SystemFonts() : config_(FcInitLoadConfigAndFonts()) {
    if (!config_) {
        throw std::runtime_error("Could not load the font configuration (fontconfig)");
    }
}

SystemFonts::~SystemFonts() {
    FcConfigDestroy(config_);
}

std::optional<SystemFonts::Match> SystemFonts::best_match(std::string_view family,
                                                          bool bold) const {
    const std::string name{family};
    PatternPtr pattern{FcPatternCreate()};
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8 *>(name.c_str()));
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    FcConfigSubstitute(config_, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());

    FcResult result = FcResultNoMatch;
    PatternPtr match{FcFontMatch(config_, pattern.get(), &result)};
    FcChar8 *file = nullptr;
    if (!match || FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch) {
        return std::nullopt;
    }
    int index = 0;
    FcPatternGetInteger(match.get(), FC_INDEX, 0, &index);
    return Match{FontFace{reinterpret_cast<const char *>(file), index, is_bold_face(file, index)},
                 has_family(match.get(), family)};
}

std::optional<FontFace> SystemFonts::find_face(std::string_view family, bool bold) const {
    auto match = best_match(family, bold);
    if (!match || !match->same_family) {
        return std::nullopt;
    }
    return match->face;
}

FontFace SystemFonts::choose(std::string_view family, bool bold) const {
    if (auto face = find_face(family, bold)) {
        return *face;
    }
    // Even without DejaVu Sans installed, whatever the system offers beats no text at all.
    if (auto fallback = best_match(DEFAULT_FONT_FAMILY, bold)) {
        return fallback->face;
    }
    throw std::runtime_error("No font found for the family " + std::string{family});
}

FontPtr SystemFonts::open(std::string_view family, int size, bool bold) const {
    const FontFace face = choose(family, bold);
    FontPtr font = open_face(face, size, bold);
    if (!font) {
        throw std::runtime_error("Could not open the font " + face.file + ": " + TTF_GetError());
    }
    return font;
}

std::vector<std::filesystem::path> SystemFonts::sources() const {
    std::vector<std::filesystem::path> paths;
    for (FcStrList *list : {FcConfigGetConfigFiles(config_), FcConfigGetConfigDirs(config_),
                            FcConfigGetFontDirs(config_)}) {
        while (const FcChar8 *path = FcStrListNext(list)) {
            paths.emplace_back(reinterpret_cast<const char *>(path));
        }
        FcStrListDone(list);
    }
    return paths;
}

FontChoices read_font_cache(const std::filesystem::path &file) {
    const FileContents contents = read_regular_file(file, CACHE_SIZE_LIMIT);
    const std::optional<std::string_view> text =
        contents.fault.empty() ? unseal(contents.bytes) : std::nullopt;
    if (!text) {
        return {};
    }
    std::istringstream lines{std::string{*text}};
    std::string line;
    if (!std::getline(lines, line) || line != CACHE_FORMAT) {
        return {};
    }
    CacheReading reading;
    while (std::getline(lines, line)) {
        if (!reading.take(line)) {
            return {};
        }
    }
    return reading.choices();
}

std::optional<std::string> font_cache_text(const FontChoices &choices,
                                           std::set<std::filesystem::path> watched) {
    std::string text{CACHE_FORMAT};
    text += '\n';
    for (const char *name : FONTCONFIG_ENVIRONMENT) {
        text += environment_fact(name) + '\n';
    }
    for (const auto &[request, face] : choices) {
        watched.insert(face.file);
        if (!fits_on_a_line(request.first) || !fits_on_a_line(face.file)) {
            return std::nullopt;
        }
        text += "face\t" + request.first + '\t' + (request.second ? "1" : "0") + '\t' +
                std::to_string(face.index) + '\t' + (face.bold ? "1" : "0") + '\t' + face.file +
                '\n';
    }
    for (const std::filesystem::path &path : watched) {
        if (!fits_on_a_line(path.string())) {
            return std::nullopt;
        }
        text += watch_fact(path) + '\n';
    }
    return seal(text);
}

FontPtr open_face(const FontFace &face, int size, bool bold) {
    // SDL_ttf would open anything, and a named pipe would hold it forever: it is handed the
    // file only once the files layer has opened it and found it a regular file.
    SDL_RWops *source = open_font_file(face.file);
    if (!source) {
        return nullptr;
    }
    FontPtr font{TTF_OpenFontIndexRW(source, 1, size, face.index)};
    if (font && bold && !face.bold) {
        TTF_SetFontStyle(font.get(), TTF_STYLE_BOLD);
    }
    return font;
}

FontFinder::FontFinder(std::filesystem::path cache_file)
    : cache_file_(std::move(cache_file)),
      remembered_(cache_file_.empty() ? FontChoices{} : read_font_cache(cache_file_)) {}

SystemFonts &FontFinder::system() {
    if (!system_) {
        system_ = std::make_unique<SystemFonts>();
    }
    return *system_;
}

FontPtr FontFinder::open(std::string_view family, int size, bool bold) {
    const FontChoices::key_type request{std::string{family}, bold};
    if (const auto found = remembered_.find(request); found != remembered_.end()) {
        if (FontPtr font = open_face(found->second, size, bold)) {
            chosen_[request] = found->second;
            return font;
        }
        remembered_.clear(); // a file it names cannot be opened: trust none of it
    }
    const FontFace face = system().choose(family, bold);
    FontPtr font = open_face(face, size, bold);
    if (!font) {
        throw std::runtime_error("Could not open the font " + face.file + ": " + TTF_GetError());
    }
    chosen_[request] = face;
    return font;
}

void FontFinder::remember() const {
    if (!cache_file_.empty() && system_) {
        write_choices(cache_file_, *system_, chosen_);
    }
}

} // namespace zanto
