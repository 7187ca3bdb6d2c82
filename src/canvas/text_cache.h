// Keeps the results of text work done in earlier frames: lines already rendered and
// paragraphs already broken into lines. A frame that draws the same words in the same font
// as the frame before copies them instead of shaping and rasterising them again.
#pragma once

#include "canvas/canvas_cache.h"
#include "canvas/canvas_handles.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zanto {

// What a piece of text work depends on: the font, one number (a colour or a width) and the
// text itself. The view form finds an entry without copying the text.
struct TextKeyView {
    TTF_Font *font;
    Uint32 number;
    std::string_view text;
    bool operator==(const TextKeyView &) const = default;
};
struct TextKey {
    TTF_Font *font;
    Uint32 number;
    std::string text;
    TextKeyView view() const { return {font, number, text}; }
};
struct TextKeyHash {
    using is_transparent = void;
    std::size_t operator()(const TextKeyView &key) const;
    std::size_t operator()(const TextKey &key) const { return (*this)(key.view()); }
};
struct TextKeyEqual {
    using is_transparent = void;
    static TextKeyView view(const TextKeyView &key) { return key; }
    static TextKeyView view(const TextKey &key) { return key.view(); }
    template <typename A, typename B> bool operator()(const A &a, const B &b) const {
        return view(a) == view(b);
    }
};
template <typename Value>
using TextKeyedCache = LruCache<TextKey, Value, TextKeyHash, TextKeyEqual>;

// A line rendered antialiased on a transparent background.
struct RenderedLine {
    SurfacePtr surface;   // its pixels
    std::uint64_t serial; // names this rendering: no other line rendered in this run has it
};

// Lines rendered antialiased on a transparent background, keyed by font, colour and text.
class TextCache {
public:
    // A cache holding at most byte_budget bytes of rendered pixels.
    explicit TextCache(std::size_t byte_budget) : lines_(byte_budget) {}

    // The rendered line; null for empty text or when the font cannot render it. The line
    // stays valid until the next call.
    const RenderedLine *render(TTF_Font *font, SDL_Color color, std::string_view text);
    // Whether that line is held, ready to copy.
    bool holds(TTF_Font *font, SDL_Color color, std::string_view text) const;
    // Pixel bytes held now (as rendered, before run-length encoding shrinks them).
    std::size_t bytes() const { return lines_.cost(); }
    // Lines held now.
    std::size_t size() const { return lines_.size(); }

private:
    TextKeyedCache<RenderedLine> lines_; // rendered lines, costed by their pixel bytes
    std::uint64_t rendered_ = 0;         // lines rendered so far, for their serial numbers
};

// Paragraphs broken greedily into lines that fit a width, keyed by font, width and text.
class WrapCache {
public:
    // A cache holding at most paragraph_budget paragraphs.
    explicit WrapCache(std::size_t paragraph_budget) : paragraphs_(paragraph_budget) {}

    // The lines of value: words split at white space, each line taking words while its
    // rendered width stays within width; a word wider than that stands alone on its line.
    // The lines stay valid until the next call.
    const std::vector<std::string> &lines(TTF_Font *font, int width, std::string_view value);

private:
    TextKeyedCache<std::vector<std::string>> paragraphs_; // broken paragraphs, one cost each
};

// The colour as one number, for keys.
Uint32 pack_color(SDL_Color color);

} // namespace zanto
