// Keeps lines of text already rendered, so that a frame which draws the same words in the
// same font and colour as the frame before copies them instead of rasterising them again.
// The cache holds at most a fixed number of pixel bytes and forgets the least recently used
// lines first, so screens that come and go never make it grow without end.
#pragma once

#include "game/canvas_handles.h"

#include <cstddef>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>

namespace zanto {

class TextCache {
public:
    // A cache holding at most byte_budget bytes of rendered pixels (one line may exceed it alone).
    explicit TextCache(std::size_t byte_budget);

    // The text rendered antialiased on a transparent background; null for empty text or when
    // the font cannot render it. The surface stays valid until the next call.
    SDL_Surface *render(TTF_Font *font, SDL_Color color, std::string_view text);

    // Whether that line is held, ready to copy.
    bool holds(TTF_Font *font, SDL_Color color, std::string_view text) const;
    // Pixel bytes held now.
    std::size_t bytes() const { return bytes_; }
    // Lines held now.
    std::size_t size() const { return entries_.size(); }

private:
    // Font, colour and text of a line; the text views the string owned by its entry.
    struct Key {
        TTF_Font *font;
        Uint32 color;
        std::string_view text;
        bool operator==(const Key &) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key &key) const;
    };
    struct Entry {
        TTF_Font *font;
        Uint32 color;
        std::string text;
        SurfacePtr surface;
        std::size_t bytes;
    };
    using Entries = std::list<Entry>;

    SDL_Surface *remember(TTF_Font *font, Uint32 color, std::string_view text, SurfacePtr surface);
    void forget_oldest_beyond_budget();

    std::size_t byte_budget_;                                   // the most pixel bytes kept
    std::size_t bytes_ = 0;                                     // pixel bytes kept now
    Entries entries_;                                           // most recently used first
    std::unordered_map<Key, Entries::iterator, KeyHash> index_; // every entry by its key
};

} // namespace zanto
