// Colours and fonts as the VCL describes them; a driver turns them into what its toolkit draws.
#pragma once

#include <cstdint>
#include <string>

// 0x00BBGGRR for a plain colour; 0x80000000 + the index of a system colour.
using TColor = std::uint32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clSystemColor = 0x80000000;
inline constexpr TColor clWindowText = clSystemColor | 8;
inline constexpr TColor clBtnFace = clSystemColor | 15;

enum class TFontStyle : std::uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4 };

// A set of TFontStyle.
class TFontStyles {
public:
    constexpr TFontStyles() = default;
    constexpr TFontStyles(TFontStyle style) : bits_(static_cast<std::uint8_t>(style)) {}

    constexpr bool Contains(TFontStyle style) const { return (bits_ & static_cast<std::uint8_t>(style)) != 0; }
    constexpr bool operator==(const TFontStyles&) const = default;

private:
    std::uint8_t bits_ = 0;
};

// Screen resolution that turns points into pixels, as on a 96 dpi Windows desktop.
inline constexpr int PixelsPerInch = 96;

// A font by name; Height < 0 is the character height in pixels (without internal
// leading), as the form files store it.
struct TFont {
    std::string Name = "MS Sans Serif";
    int Height = -11;
    TFontStyles Style;
    TColor Color = clWindowText;

    // The size in points that Height stands for, rounded.
    int Size() const;
    void SetSize(int points);

    bool operator==(const TFont&) const = default;
};
