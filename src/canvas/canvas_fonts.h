// Finds the game's fonts among the system's fonts by family name. A family counts as
// missing when fontconfig's best match for it is some other family; the game then uses
// DejaVu Sans at the same size, and emboldens a regular face where a bold one was asked for.
#pragma once

#include "canvas/canvas_handles.h"

#include <fontconfig/fontconfig.h>
#include <optional>
#include <string>
#include <string_view>

namespace zanto {

// The family every missing one falls back to.
inline constexpr std::string_view DEFAULT_FONT_FAMILY = "DejaVu Sans";

// One face of an installed font file.
struct FontFace {
    std::string file;  // path of the font file
    int index = 0;     // face index inside a font collection
    bool bold = false; // the face itself is bold (not an emboldened regular face)
};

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

    // Opens family at size (SDL2_ttf points), falling back to the default family and
    // emboldening as described above. Throws when no font at all can be opened.
    FontPtr open(std::string_view family, int size, bool bold) const;

private:
    struct Match;
    std::optional<Match> best_match(std::string_view family, bool bold) const;

    FcConfig *config_; // owned: the configuration and font list the look-ups use
};

} // namespace zanto
