#include "canvas/canvas_fonts.h"

#include <cctype>
#include <memory>
#include <stdexcept>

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

FontPtr SystemFonts::open(std::string_view family, int size, bool bold) const {
    auto face = find_face(family, bold);
    if (!face) {
        // Even without DejaVu Sans installed, whatever the system offers beats no text at all.
        if (auto fallback = best_match(DEFAULT_FONT_FAMILY, bold)) {
            face = fallback->face;
        }
    }
    if (!face) {
        throw std::runtime_error("No font found for the family " + std::string{family});
    }
    FontPtr font{TTF_OpenFontIndex(face->file.c_str(), size, face->index)};
    if (!font) {
        throw std::runtime_error("Could not open the font " + face->file + ": " + TTF_GetError());
    }
    if (bold && !face->bold) {
        TTF_SetFontStyle(font.get(), TTF_STYLE_BOLD);
    }
    return font;
}

} // namespace zanto
