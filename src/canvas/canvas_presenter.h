// Brings the finished canvas to the window, only where it changed. With a graphics card the
// canvas is uploaded to a texture that the card scales; without one (or with a renderer that
// only pretends, a software rasteriser behind OpenGL) the canvas is copied or scaled straight
// into the window's own surface. The way is chosen once, when the window is new: SDL does not
// let a window's surface and a renderer on that window be used together.
#pragma once

#include "canvas/bilinear_scaler.h"
#include "canvas/canvas_handles.h"
#include "canvas/presentation_path.h"

#include <SDL2/SDL.h>
#include <atomic>
#include <span>
#include <string>

namespace zanto {

class WindowPresenter {
public:
    // Chooses how to present to window: ZANTO_RENDERER's choice when it names one, else an
    // accelerated renderer that really runs on a graphics card, else the window's surface
    // when it is opaque 32-bit, else SDL's software renderer. Throws naming the fault when
    // none works.
    explicit WindowPresenter(SDL_Window *window);
    ~WindowPresenter();
    WindowPresenter(const WindowPresenter &) = delete;
    WindowPresenter &operator=(const WindowPresenter &) = delete;

    // The pixel format the canvas should be in, so presenting it needs no conversion.
    Uint32 canvas_format() const { return format_; }
    // The way chosen and why, in one line for people.
    const std::string &description() const { return description_; }

    // Shows canvas (canvas_format(), canvas-sized) in the window at the window's current size:
    // copied unchanged when it fits exactly, otherwise scaled smoothly between black bars.
    // Only the canvas rows in changed (those that differ from the canvas presented last) are
    // brought over, unless the window's size or contents changed since: then all of it is.
    void present(const SDL_Surface *canvas, std::span<const RowSpan> changed);
    // Forgets what the window shows, so the next present brings all of the canvas.
    void redraw_all() { stale_ = true; }

private:
    void present_through_renderer(const SDL_Surface *canvas, std::span<const RowSpan> changed);
    void present_through_surface(const SDL_Surface *canvas, std::span<const RowSpan> changed);
    // Whether the window needs all of the canvas now, given the size it has; remembers it.
    bool needs_everything(SDL_Point size, const SDL_Surface *surface = nullptr);
    // Marks the window stale when SDL reports it resized, exposed or shown again.
    static int watch_window(void *presenter, SDL_Event *event);

    SDL_Window *window_;            // the window presented to
    RendererPtr renderer_;          // draws on the window; null when presenting through its surface
    TexturePtr frame_;              // the canvas's copy on renderer_, when there is one
    Uint32 format_ = 0;             // the canvas's pixel format
    std::string description_;       // the way chosen and why
    std::atomic<bool> stale_{true}; // the window may not show the canvas presented last
    SDL_Point shown_size_{0, 0};    // the window's size at the last present
    const SDL_Surface *shown_surface_ = nullptr; // the window surface presented to last
};

} // namespace zanto
