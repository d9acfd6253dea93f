// WideString: UTF-16 text, counted in code units as Windows counts them.
#pragma once

#include <string>

using WideString = std::u16string;
