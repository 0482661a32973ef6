#pragma once
// Text drawing with the current font (a font resource, or the default Arial 12 made on first
// need): a text is cut into lines at '#' signs and line breaks ("\#" stands for '#') and, given
// a width, wrapped after spaces and hyphens; lines are measured, and drawn aligned, scaled and
// turned, in the draw colour and alpha or in four corner colours. Texts are UTF-8.
//
// A separation (the distance from line to line) below 0 means the height of "M"; a width below
// 0 means no wrapping.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CFont;

struct RTextState {
  std::unique_ptr<CFont> GR_Text_DefaultFont;  // made on first need
  int32_t GR_Text_FontIndex = -1;              // the font resource chosen; -1 the default font
  const CFont* GR_Text_CurrentFont = nullptr;  // resolved before every measurement or drawing
  int32_t GR_Text_HAlign = 0;                  // 0 left, 1 centre, 2 right
  int32_t GR_Text_VAlign = 0;                  // 0 top, 1 middle, 2 bottom
};

// Every field to its start value; the default font goes with its texture, so this runs while
// the texture table still holds it (before the device goes).
void GR_Text_State_Reset();

// Added to positive and taken from negative positions before they are floored.
inline constexpr double GR_Text_Nudge = 0.001;

void GR_Text_Make_Default_Font();
// An existing font resource, else the default font (-1).
void GR_Text_Set_Font(int32_t index);
const CFont& GR_Text_Get_Font();
// 1 and 2 are kept, every other value is 0.
void GR_Text_Set_HAlign(int32_t n);
void GR_Text_Set_VAlign(int32_t n);

// The lines of a text as drawing lays them out; every wrapped line holds at least one word.
void GR_Text_Split_Lines(const std::string& text, int32_t w, std::vector<std::string>& list);
// The widest line's width, at least 1 (the separation plays no part).
int32_t GR_Text_Width(const std::string& text, int32_t sep, int32_t w);
// The height of "M" plus the separation for each further line; 1 for no lines.
int32_t GR_Text_Height(const std::string& text, int32_t sep, int32_t w);

// Colours 0x00BBGGRR; angles in degrees, counter-clockwise.
void GR_Text_Draw(const std::string& text, int32_t sep, int32_t w, double x, double y);
void GR_Text_Draw_Transformed(const std::string& text, int32_t sep, int32_t w, double x, double y,
                              double xscale, double yscale, double angle);
void GR_Text_Draw_Color(const std::string& text, int32_t sep, int32_t w, double x, double y,
                        uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, double alpha);
void GR_Text_Draw_Transformed_Color(const std::string& text, int32_t sep, int32_t w, double x,
                                    double y, double xscale, double yscale, double angle,
                                    uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                                    double alpha);
