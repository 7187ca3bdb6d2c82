// Screens whose flows are still being built draw their background and heading, so every
// state of the game shows something a player can recognise.
#include "canvas/canvas.h"
#include "game/zanto_game.h"

namespace zanto {

void ZantoGame::draw_aether() {
    canvas->background();
    canvas->draw_header("AETHER");
}

void ZantoGame::draw_intercept_confirm() {
    canvas->background("Zanto_UI_BG_red");
    canvas->draw_header("INTERCEPT SIGNAL?");
}

void ZantoGame::draw_connections() {
    canvas->background();
    canvas->draw_header("SWITCHBOARD");
}

void ZantoGame::draw_connection_confirm() {
    canvas->background("Zanto_UI_BG_red");
    canvas->draw_header("CONFIRM CONNECTION?");
}

void ZantoGame::draw_playback() {
    canvas->background(playback_kind == "hijack" ? "Zanto_UI_BG_red" : "Zanto_UI_BG_blue");
    canvas->draw_header(playback_kind == "hijack" ? "RADIO HIJACK" : "TRANSMISSION");
}

void ZantoGame::draw_blocked() {
    canvas->background("Zanto_UI_BG_red");
    canvas->draw_header("SWITCHBOARD BLOCKED");
}

void ZantoGame::draw_notes() {
    canvas->background("Zanto_UI_BG_log");
    canvas->draw_header("LOG");
}

void ZantoGame::draw_achievements() {
    canvas->background("Zanto_UI_BG_log");
    canvas->draw_header("ACHIEVEMENTS");
}

} // namespace zanto
