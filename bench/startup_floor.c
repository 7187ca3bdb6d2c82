/* The floor under the game's start-up: a program linked with the same libraries as the game, that
 * opens a 1024 x 576 window and presents one frame, and nothing else. bench/startup.py builds it
 * with every library kept (--no-as-needed) and times it beside the game. */
#include <SDL2/SDL.h>
#include <SDL2/SDL2_gfxPrimitives.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_mixer.h>
#include <SDL2/SDL_ttf.h>
#include <libspeechd.h>

int main(void) {
    /* One function of each library is taken, so no linker can leave a library out. */
    const void *libraries[] = {Mix_Linked_Version, TTF_Linked_Version, IMG_Linked_Version,
                               pixelColor, spd_open2};
    if (SDL_Init(SDL_INIT_VIDEO) != 0 || libraries[0] == NULL) {
        return 1;
    }
    SDL_Window *window =
        SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1024, 576, 0);
    SDL_Surface *surface = window ? SDL_GetWindowSurface(window) : NULL;
    if (surface == NULL) {
        return 1;
    }
    SDL_FillRect(surface, NULL, SDL_MapRGB(surface->format, 16, 24, 40));
    SDL_UpdateWindowSurface(window);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
