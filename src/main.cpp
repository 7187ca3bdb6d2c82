// The program entry: builds the game, then either runs it or, with --smoke-test, stops at once
// to show that everything could be built. --verbose tells on stderr how frames reach the window.
#include "canvas/canvas.h"
#include "game/zanto_game.h"

#include <cstring>
#include <exception>
#include <iostream>

namespace {

bool has_argument(int argc, char **argv, const char *wanted) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], wanted) == 0)
            return true;
    return false;
}

} // namespace

int main(int argc, char **argv) {
    try {
        zanto::ZantoGame game;
        if (has_argument(argc, argv, "--verbose"))
            std::cerr << "zanto: presenting through " << game.canvas->presentation_path() << '\n';
        if (has_argument(argc, argv, "--smoke-test"))
            return 0;
        game.run();
        return 0;
    } catch (const std::exception &error) {
        std::cerr << "zanto: " << error.what() << '\n';
        return 1;
    }
}
