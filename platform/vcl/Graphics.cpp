// TFont: points and pixel heights.
#include "vcl/Graphics.h"

#include <cstdlib>

int TFont::Size() const { return (std::abs(Height) * 72 + PixelsPerInch / 2) / PixelsPerInch; }

void TFont::SetSize(int points) { Height = -((points * PixelsPerInch + 36) / 72); }
