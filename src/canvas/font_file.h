// Font files read from memory. FreeType reads a font in thousands of small pieces, and through
// a stream each piece costs a seek and a read of the file (two thousand system calls for the
// canvas's fonts); a file mapped into memory costs none, and the sizes opened from one file
// share its mapping.
#pragma once

#include <SDL2/SDL.h>
#include <string>

namespace zanto {

// A read-only stream over the font file at path, for SDL_ttf to open and close. Every stream
// open on the same unchanged file shares one mapping of it, let go of when the last one is
// closed. Null, with SDL's error naming the file and the fault, when the file is not a regular
// file or cannot be mapped.
SDL_RWops *open_font_file(const std::string &path);

} // namespace zanto
