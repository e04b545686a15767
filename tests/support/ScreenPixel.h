#pragma once
// Pixels of the X screen, taken with ImageMagick as a person would look at the screen.

#include <vector>

namespace kx::test {

// Red, green and blue (0-255) of the screen pixel at (x, y); empty when the screen could not be read.
std::vector<int> ScreenPixel(int x, int y);

// The smallest then the largest red, green and blue (0-255) over a rectangle of the screen, six values; empty
// when the screen could not be read.
std::vector<int> ScreenRange(int x, int y, int width, int height);

} // namespace kx::test
