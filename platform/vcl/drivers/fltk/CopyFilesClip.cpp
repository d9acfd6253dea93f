// The copy-files clip of the FLTK driver: two folders and a sheet flying between them, one frame per call.
#include "vcl/drivers/fltk/CopyFilesClip.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include <cmath>
#include <numbers>

namespace vcl::fltk {

namespace {

const Fl_Color FolderBack = fl_rgb_color(214, 170, 60);
const Fl_Color FolderFront = fl_rgb_color(247, 212, 104);
const Fl_Color FolderEdge = fl_rgb_color(138, 98, 20);
const Fl_Color SheetEdge = fl_rgb_color(96, 96, 96);
const Fl_Color SheetLine = fl_rgb_color(120, 140, 200);

constexpr int FolderWidth = 46;
constexpr int FolderHeight = 34;

// The back of an open folder with its tab; the sheet passes in front of it.
void DrawFolderBack(int left, int bottom)
{
    const int top = bottom - FolderHeight;
    fl_color(FolderBack);
    fl_rectf(left, top + 5, FolderWidth, FolderHeight - 5);
    fl_rectf(left, top, 18, 6);
    fl_color(FolderEdge);
    fl_rect(left, top + 5, FolderWidth, FolderHeight - 5);
    fl_line(left, top + 5, left, top, left + 17, top);
    fl_line(left + 17, top, left + 19, top + 5);
}

// The front flap, slanted open; it hides the lower part of a sheet inside the folder.
void DrawFolderFront(int left, int bottom)
{
    const int top = bottom - FolderHeight + 14;
    fl_color(FolderFront);
    fl_polygon(left - 4, top, left + FolderWidth - 4, top, left + FolderWidth, bottom, left, bottom);
    fl_color(FolderEdge);
    fl_loop(left - 4, top, left + FolderWidth - 4, top, left + FolderWidth, bottom, left, bottom);
}

// A sheet with a few written lines, centred on (cx, cy) and turned by `degrees`.
void DrawSheet(double cx, double cy, double degrees)
{
    constexpr double HalfWidth = 8;
    constexpr double HalfHeight = 10;
    fl_push_matrix();
    fl_translate(cx, cy);
    fl_rotate(degrees);
    fl_color(FL_WHITE);
    fl_begin_polygon();
    fl_vertex(-HalfWidth, -HalfHeight);
    fl_vertex(HalfWidth, -HalfHeight);
    fl_vertex(HalfWidth, HalfHeight);
    fl_vertex(-HalfWidth, HalfHeight);
    fl_end_polygon();
    fl_color(SheetEdge);
    fl_begin_loop();
    fl_vertex(-HalfWidth, -HalfHeight);
    fl_vertex(HalfWidth, -HalfHeight);
    fl_vertex(HalfWidth, HalfHeight);
    fl_vertex(-HalfWidth, HalfHeight);
    fl_end_loop();
    fl_color(SheetLine);
    for (int line = 0; line < 4; ++line) {
        const double y = -HalfHeight + 5 + 4 * line;
        fl_begin_line();
        fl_vertex(-HalfWidth + 3, y);
        fl_vertex(HalfWidth - (line == 3 ? 7 : 3), y);
        fl_end_line();
    }
    fl_pop_matrix();
}

}  // namespace

void DrawCopyFilesFrame(int x, int y, int width, int height, int frame, int frameCount)
{
    fl_push_clip(x, y, width, height);
    const int bottom = y + height - 6;
    const int fromLeft = x + 28;
    const int toLeft = x + width - 28 - FolderWidth;
    DrawFolderBack(fromLeft, bottom);
    DrawFolderBack(toLeft, bottom);

    // The sheet starts deep in one folder, arcs over, and ends deep in the other.
    const double t = frameCount > 1 ? static_cast<double>(frame) / (frameCount - 1) : 0.0;
    const double startX = fromLeft + FolderWidth / 2.0;
    const double endX = toLeft + FolderWidth / 2.0;
    const double inFolder = bottom - 14.0;
    const double lift = height - 30.0;
    const double cx = startX + (endX - startX) * t;
    const double cy = inFolder - lift * std::sin(std::numbers::pi * t);
    DrawSheet(cx, cy, -35.0 + 70.0 * t);

    DrawFolderFront(fromLeft, bottom);
    DrawFolderFront(toLeft, bottom);
    fl_pop_clip();
}

}  // namespace vcl::fltk
