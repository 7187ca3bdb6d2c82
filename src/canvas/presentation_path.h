// How the canvas reaches the window: uploaded to a texture that a graphics card scales, or
// copied and scaled by the game itself into the window's own surface. A renderer that calls
// itself accelerated may be a software rasteriser behind OpenGL; the window surface is far
// cheaper then, so the choice looks at what really draws. Players can force either way.
#pragma once

#include <SDL2/SDL.h>

#include <optional>
#include <string>
#include <string_view>

namespace zanto {

enum class PresentationPath {
    gpu,     // a streaming texture on an accelerated renderer
    surface, // the window's own surface
};

// The environment variable that forces a path: "gpu" or "surface".
inline constexpr const char *RENDERER_VARIABLE = "ZANTO_RENDERER";

// The path a ZANTO_RENDERER value asks for; none for no value or one it does not know.
std::optional<PresentationPath> requested_path(const char *value);

// Whether an OpenGL renderer string (GL_RENDERER) names a rasteriser that runs on the
// processor, such as Mesa's llvmpipe, softpipe or swrast.
bool software_rasteriser(std::string_view gl_renderer);

// The GL_RENDERER string of renderer's OpenGL context; empty when it is no OpenGL renderer.
std::string gl_renderer_name(SDL_Renderer *renderer);

// Whether window is on an X display that offers no direct rendering (neither DRI3 nor DRI2),
// such as Xvfb or a VNC server: OpenGL there runs on the processor, so it is not even tried,
// which also keeps the rasteriser's libraries out of memory.
bool x11_without_direct_rendering(SDL_Window *window);

} // namespace zanto
