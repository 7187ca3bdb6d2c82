/*
 * Renders lines of text through SDL_ttf and breaks paragraphs greedily into lines that fit a
 * width, keeping both results in LRU caches keyed by font, one number and the text. TextKeyHash
 * mixes the three key parts, and pack_color turns a colour into the number. render and lines first
 * look up a view key that borrows the caller's text, and copy the text into an owned key only when
 * they must insert a new entry.
 */
#include "canvas/text_cache.h"

#include "text/text.h"

#include <functional>

namespace zanto {
namespace {

// Mixes more into hash with the golden-ratio constant and two shifts of the running hash, so the
// same parts combined in another order give another hash.
void combine(std::size_t &hash, std::size_t more) {
    hash ^= more + 0x9e3779b97f4a7c15ULL + (hash << 6) + (hash >> 2);
}

// Words are runs of non-space characters, so leading, trailing and repeated spaces give no empty
// words: "  a  b " yields "a" and "b". The views point into value and live only as long as it
// does.
std::vector<std::string_view> split_words(std::string_view value) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < value.size()) {
        while (at < value.size() && is_space(value[at])) {
            ++at;
        }
        const std::size_t start = at;
        while (at < value.size() && !is_space(value[at])) {
            ++at;
        }
        if (at > start) {
            words.push_back(value.substr(start, at - start));
        }
    }
    return words;
}

int text_width(TTF_Font *font, const std::string &value) {
    int width = 0;
    TTF_SizeUTF8(font, value.c_str(), &width, nullptr);
    return width;
}

std::vector<std::string> break_lines(TTF_Font *font, int width, std::string_view value) {
    std::vector<std::string> lines;
    std::string current;
    for (std::string_view word : split_words(value)) {
        std::string candidate = current;
        if (!candidate.empty()) {
            candidate.push_back(' ');
        }
        candidate.append(word);
        // Each word is tried on the end of the current line. With width 100, if "ab cd" measures
        // 90 it is kept, and if "ab cd ef" measures 130 then "ab cd" becomes a line and "ef"
        // starts the next.
        if (text_width(font, candidate) <= width) {
            current = std::move(candidate);
            continue;
        }
        if (!current.empty()) {
            lines.push_back(std::move(current));
        }
        // A word starts the new line even when it alone is wider than width.
        current = std::string{word};
    }
    if (!current.empty()) {
        lines.push_back(std::move(current));
    }
    return lines;
}

} // namespace

std::size_t TextKeyHash::operator()(const TextKeyView &key) const {
    std::size_t hash = std::hash<std::string_view>{}(key.text);
    combine(hash, std::hash<const void *>{}(key.font));
    combine(hash, std::hash<Uint32>{}(key.number));
    return hash;
}

Uint32 pack_color(SDL_Color color) {
    // Red goes in the top byte and alpha in the lowest: {1, 2, 3, 255} packs to 0x010203FF.
    return (Uint32{color.r} << 24) | (Uint32{color.g} << 16) | (Uint32{color.b} << 8) | color.a;
}

const RenderedLine *TextCache::render(TTF_Font *font, SDL_Color color, std::string_view text) {
    if (text.empty()) {
        return nullptr;
    }
    const TextKeyView key{font, pack_color(color), text};
    if (const RenderedLine *found = lines_.find(key)) {
        return found;
    }
    // SDL_ttf takes a null-terminated string, which a string_view does not promise, hence the
    // temporary copy.
    SurfacePtr surface{TTF_RenderUTF8_Blended(font, std::string{text}.c_str(), color)};
    if (!surface) {
        return nullptr;
    }
    // Run-length encoding makes the many fully transparent pixels of a line free to copy.
    SDL_SetSurfaceRLE(surface.get(), 1);
    // The cost is the surface's size before run-length encoding, so the budget counts the
    // uncompressed pixels.
    const std::size_t bytes = static_cast<std::size_t>(surface->pitch) * surface->h;
    // The pre-incremented counter starts serials at 1 and gives each new rendering its own number.
    return &lines_.insert(TextKey{font, key.number, std::string{text}},
                          RenderedLine{std::move(surface), ++rendered_}, bytes);
}

bool TextCache::holds(TTF_Font *font, SDL_Color color, std::string_view text) const {
    return lines_.holds(TextKeyView{font, pack_color(color), text});
}

const std::vector<std::string> &WrapCache::lines(TTF_Font *font, int width,
                                                 std::string_view value) {
    // The width is the key's number, so the same text wrapped at another width is a separate
    // entry.
    const TextKeyView key{font, static_cast<Uint32>(width), value};
    if (const auto *found = paragraphs_.find(key)) {
        return *found;
    }
    // Each paragraph costs 1, so the budget counts paragraphs rather than bytes.
    return paragraphs_.insert(TextKey{font, key.number, std::string{value}},
                              break_lines(font, width, value), 1);
}

} // namespace zanto
