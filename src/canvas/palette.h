// The game's colours, and the stronger ones shown in their place in high contrast: white and
// light tones on black, every text at least 7:1 against what it is drawn on.
#pragma once

#include <SDL2/SDL.h>

namespace zanto {

inline constexpr SDL_Color CYAN{47, 235, 225, 255};
inline constexpr SDL_Color PALE{216, 245, 241, 255};
inline constexpr SDL_Color DARK{3, 18, 22, 255};
inline constexpr SDL_Color RED{244, 76, 91, 255};
inline constexpr SDL_Color BUTTON_FILL{3, 31, 36, 255};
inline constexpr SDL_Color BUTTON_IDLE{76, 135, 142, 255};
inline constexpr SDL_Color STATUS_FILL{5, 15, 18, 255};
inline constexpr SDL_Color BARS{0, 0, 0, 255};
// A signal out of the receiver's reach, and a switchboard node not selected: dimmer cyans.
inline constexpr SDL_Color DISTANT_SIGNAL{60, 135, 145, 255};
inline constexpr SDL_Color IDLE_NODE{82, 145, 151, 255};

// The colour shown for a colour of the palette: itself, or in high contrast its stronger
// counterpart. A colour outside the palette is shown as it is.
SDL_Color shown_color(SDL_Color color, bool high_contrast);

} // namespace zanto
