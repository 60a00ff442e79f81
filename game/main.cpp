/*
 * Hands the command line and the game's hooks to the engine, whose return value becomes the exit
 * code.
 */
#include "game/game.h"

int main(int argc, char** argv) { return engine::run_app(argc, argv, game::make_hooks()); }
