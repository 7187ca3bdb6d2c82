// The program entry: builds the game, then either runs it or, with --smoke-test, stops at once
// to show that everything could be built.
#include "game/zanto_game.h"

#include <cstring>
#include <exception>
#include <iostream>

int main(int argc, char **argv) {
    try {
        zanto::ZantoGame game;
        for (int i = 0; i < argc; ++i)
            if (std::strcmp(argv[i], "--smoke-test") == 0)
                return 0;
        game.run();
        return 0;
    } catch (const std::exception &error) {
        std::cerr << "zanto: " << error.what() << '\n';
        return 1;
    }
}
