// Brings the finished canvas to the window. With an accelerated renderer the canvas is uploaded
// to a texture that the graphics card scales; without one, SDL's software renderer would only
// add a second full-frame copy, so the canvas is copied or scaled straight into the window's
// own surface. The way is chosen once, when the window is new: SDL does not let a window's
// surface and a renderer on that window be used together.
#pragma once

#include "canvas/canvas_handles.h"

#include <SDL2/SDL.h>

namespace zanto {

class WindowPresenter {
public:
    // Chooses how to present to window: an accelerated renderer when one can be made, else the
    // window's surface when it is opaque 32-bit, else SDL's software renderer. Throws naming
    // the fault when none works.
    explicit WindowPresenter(SDL_Window *window);
    WindowPresenter(const WindowPresenter &) = delete;
    WindowPresenter &operator=(const WindowPresenter &) = delete;

    // The pixel format the canvas should be in, so presenting it needs no conversion.
    Uint32 canvas_format() const { return format_; }

    // Shows canvas (canvas_format(), canvas-sized) in the window at the window's current size:
    // copied unchanged when it fits exactly, otherwise scaled smoothly between black bars.
    void present(SDL_Surface *canvas);

private:
    void present_through_renderer(const SDL_Surface *canvas);
    void present_through_surface(SDL_Surface *canvas);

    SDL_Window *window_;   // the window presented to
    RendererPtr renderer_; // draws on the window; null when presenting through its surface
    TexturePtr frame_;     // the canvas's copy on renderer_, when there is one
    Uint32 format_ = 0;    // the canvas's pixel format
};

} // namespace zanto
