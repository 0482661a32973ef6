#pragma once
// The second half of the action built-ins: score, lives and health with their captions and
// drawings, the particle actions, CD audio, the cursor and web pages, and drawing.

// Appends the 51 built-ins to the function table, the tables in this order: score, lives and
// health (13, here), particles (14), CD, cursor and web page (8), drawing (16).
void Register_ActionFunctions_Score();

void Register_ActionFunctions_Particles();
void Register_ActionFunctions_CD();
void Register_ActionFunctions_Draw();
