// WideString: UTF-16 text, counted in code units as Windows counts them; the Win32 services and Tnt both speak it.
#pragma once

#include <string>

using WideString = std::u16string;
