// Owning handles for the SDL objects behind the window and the canvas. Each handle frees
// its object with the matching SDL call when it goes out of scope, so a failed start-up
// leaves nothing behind.
#pragma once

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>
#include <memory>
#include <stdexcept>
#include <string>

namespace zanto {

// Frees any of the SDL objects the canvas owns with the call that belongs to it.
struct SdlDeleter {
    void operator()(SDL_Window *window) const { SDL_DestroyWindow(window); }
    void operator()(SDL_Renderer *renderer) const { SDL_DestroyRenderer(renderer); }
    void operator()(SDL_Texture *texture) const { SDL_DestroyTexture(texture); }
    void operator()(SDL_Surface *surface) const { SDL_FreeSurface(surface); }
    void operator()(TTF_Font *font) const { TTF_CloseFont(font); }
};

using WindowPtr = std::unique_ptr<SDL_Window, SdlDeleter>;
using RendererPtr = std::unique_ptr<SDL_Renderer, SdlDeleter>;
using TexturePtr = std::unique_ptr<SDL_Texture, SdlDeleter>;
using SurfacePtr = std::unique_ptr<SDL_Surface, SdlDeleter>;
using FontPtr = std::unique_ptr<TTF_Font, SdlDeleter>;

// Throws what failed together with SDL's own reason.
[[noreturn]] inline void fail_with_sdl_error(const std::string &what) {
    throw std::runtime_error(what + ": " + SDL_GetError());
}

} // namespace zanto
