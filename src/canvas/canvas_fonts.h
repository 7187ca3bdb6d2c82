// Finds the game's fonts among the system's fonts by family name. A family counts as
// missing when fontconfig's best match for it is some other family; the game then uses
// DejaVu Sans at the same size, and emboldens a regular face where a bold one was asked for.
// Loading fontconfig takes tens of milliseconds, so the faces chosen are remembered in a small
// file and opened by their paths on the next start, for as long as nothing fontconfig's choice
// rests on has changed.
#pragma once

#include "canvas/canvas_handles.h"

#include <filesystem>
#include <fontconfig/fontconfig.h>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zanto {

// The family every missing one falls back to.
inline constexpr std::string_view DEFAULT_FONT_FAMILY = "DejaVu Sans";

// One face of an installed font file.
struct FontFace {
    std::string file;  // path of the font file
    int index = 0;     // face index inside a font collection
    bool bold = false; // the face itself is bold (not an emboldened regular face)

    bool operator==(const FontFace &) const = default;
};

// Faces chosen, by the family and the weight (bold or not) they were asked for.
using FontChoices = std::map<std::pair<std::string, bool>, FontFace>;

// Opens face at size (SDL2_ttf points), emboldened when bold is asked and the face is not bold
// itself; null, with SDL's error set, when the file is not a regular file or not a font.
FontPtr open_face(const FontFace &face, int size, bool bold);

// The choices a cache file remembers, when it is whole (written by font_cache_text) and every
// fact it rests on still holds; none otherwise.
FontChoices read_font_cache(const std::filesystem::path &file);
// The whole text of a cache file that remembers choices while the environment fontconfig
// reads, the files and folders watched and every chosen face's file stay as they are now;
// nothing when a name cannot be written on one line.
std::optional<std::string> font_cache_text(const FontChoices &choices,
                                           std::set<std::filesystem::path> watched);

// The system's fonts as fontconfig sees them, loaded once for a batch of look-ups.
class SystemFonts {
public:
    // Loads fontconfig's configuration and font list; throws when there is none.
    SystemFonts();
    ~SystemFonts();
    SystemFonts(const SystemFonts &) = delete;
    SystemFonts &operator=(const SystemFonts &) = delete;

    // The installed face of family that best fits the weight; nothing when family is missing.
    std::optional<FontFace> find_face(std::string_view family, bool bold) const;
    // The face that stands for family: its own, else the default family's, else whatever the
    // system offers. Throws when there is no font at all.
    FontFace choose(std::string_view family, bool bold) const;
    // Everything fontconfig's choices rest on: its configuration files and folders and its
    // font folders, present or not.
    std::vector<std::filesystem::path> sources() const;

    // Opens family at size (SDL2_ttf points), falling back to the default family and
    // emboldening as described above. Throws when no font at all can be opened.
    FontPtr open(std::string_view family, int size, bool bold) const;

private:
    struct Match;
    std::optional<Match> best_match(std::string_view family, bool bold) const;

    FcConfig *config_; // owned: the configuration and font list the look-ups use
};

// Opens fonts by the faces remembered in a cache file from an earlier start, while that file
// is still true; asks fontconfig otherwise, and then remembers what it chose.
class FontFinder {
public:
    // cache_file: where the choices are remembered; empty to ask fontconfig every time.
    explicit FontFinder(std::filesystem::path cache_file);

    // Opens family at size as SystemFonts::open does. Throws when no font at all can be opened.
    FontPtr open(std::string_view family, int size, bool bold);
    // Writes the faces chosen to the cache file, when fontconfig had to be asked for any.
    void remember() const;
    // Whether fontconfig was asked: the cache was missing, out of date or lacked a family.
    bool asked_fontconfig() const { return system_ != nullptr; }

private:
    SystemFonts &system();

    std::filesystem::path cache_file_;    // empty: nothing is remembered
    FontChoices remembered_;              // from a cache file found still true
    FontChoices chosen_;                  // the faces opened this time
    std::unique_ptr<SystemFonts> system_; // loaded when first needed
};

} // namespace zanto
