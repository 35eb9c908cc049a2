/*
 * Keeps the static surface size, so a request for 0 x -5 stores 1 x 1.
 */
#include "engine/input/screen.h"

namespace engine {

int Screen::width_ = Screen::kDefaultWidth;
int Screen::height_ = Screen::kDefaultHeight;
float Screen::dpi_ = 0.0f;

void Screen::SetResolution(int width, int height) {
  width_ = width < 1 ? 1 : width;
  height_ = height < 1 ? 1 : height;
}

}  // namespace engine
