/*
 * Caches rendered text surfaces keyed by font, packed colour and text. A list kept in
 * most-recently-used order owns the entries, and a hash map points from each key to its list node.
 * A hit moves its node to the front. A miss renders, stores the result at the front and then
 * evicts from the back while the byte total is over budget.
 */
#include "game/text_cache.h"

#include <functional>

namespace zanto {
namespace {

Uint32 pack(SDL_Color color) {
    return (Uint32{color.r} << 24) | (Uint32{color.g} << 16) | (Uint32{color.b} << 8) | color.a;
}

} // namespace

std::size_t TextCache::KeyHash::operator()(const Key &key) const {
    std::size_t hash = std::hash<std::string_view>{}(key.text);
    // Font and colour are mixed in with a hash-combine step, so keys differing only in colour
    // still hash apart.
    hash ^= std::hash<const void *>{}(key.font) + 0x9e3779b97f4a7c15ULL + (hash << 6) + (hash >> 2);
    hash ^= std::hash<Uint32>{}(key.color) + 0x9e3779b97f4a7c15ULL + (hash << 6) + (hash >> 2);
    return hash;
}

TextCache::TextCache(std::size_t byte_budget) : byte_budget_(byte_budget) {}

SDL_Surface *TextCache::render(TTF_Font *font, SDL_Color color, std::string_view text) {
    if (text.empty()) {
        // Empty text renders nothing and is never cached.
        return nullptr;
    }
    const Uint32 packed = pack(color);
    if (auto found = index_.find(Key{font, packed, text}); found != index_.end()) {
        // splice relinks the node without moving it, so the iterator held in the map stays valid.
        entries_.splice(entries_.begin(), entries_, found->second);
        return found->second->surface.get();
    }
    const std::string owned{text};
    SurfacePtr surface{TTF_RenderUTF8_Blended(font, owned.c_str(), color)};
    if (!surface) {
        return nullptr;
    }
    // Run-length encoding makes the many fully transparent pixels of a line free to copy.
    SDL_SetSurfaceRLE(surface.get(), 1);
    return remember(font, packed, text, std::move(surface));
}

bool TextCache::holds(TTF_Font *font, SDL_Color color, std::string_view text) const {
    return index_.contains(Key{font, pack(color), text});
}

SDL_Surface *TextCache::remember(TTF_Font *font, Uint32 color, std::string_view text,
                                 SurfacePtr surface) {
    const std::size_t size = static_cast<std::size_t>(surface->pitch) * surface->h;
    entries_.push_front(Entry{font, color, std::string{text}, std::move(surface), size});
    // The key's text view points into the entry's own string, which stays in place while its node
    // lives, rather than into the caller's text.
    index_.emplace(Key{font, color, entries_.front().text}, entries_.begin());
    bytes_ += size;
    forget_oldest_beyond_budget();
    return entries_.front().surface.get();
}

void TextCache::forget_oldest_beyond_budget() {
    // At least one entry is kept, so a surface larger than the whole budget is still returned and
    // held until the next insertion.
    while (bytes_ > byte_budget_ && entries_.size() > 1) {
        const Entry &oldest = entries_.back();
        index_.erase(Key{oldest.font, oldest.color, oldest.text});
        bytes_ -= oldest.bytes;
        entries_.pop_back();
    }
}

} // namespace zanto
