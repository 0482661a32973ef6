#pragma once
// Requests from the game's code that the main loop carries out after the step.

// The game ends after this step (pending room change -100).
void Game_RequestEnd();
// The game restarts after this step (pending room change -200).
void Game_RequestRestart();
