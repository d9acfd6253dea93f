// The copy-files clip of the FLTK driver: the frame's shapes as FLTK polygons and lines.
#include "vcl/drivers/fltk/CopyFilesClip.h"

#include "vcl/CopyFilesClip.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

namespace vcl::fltk {

namespace {

// Paints one frame by walking the shapes from CopyFilesFrame in order, so later ones cover earlier
// ones.
Fl_Color ColourOf(const ClipColour& colour) { return fl_rgb_color(colour.red, colour.green, colour.blue); }

void Vertices(const ClipShape& shape)
{
    for (const ClipPoint& point : shape.points) fl_vertex(point.x, point.y);
}

}  // namespace

void DrawCopyFilesFrame(int x, int y, int width, int height, int frame, int frameCount)
{
    fl_push_clip(x, y, width, height);
    fl_push_matrix();
    // Shape points count from the frame's own corner; fl_vertex applies this shift.
    fl_translate(x, y);
    for (const ClipShape& shape : CopyFilesFrame(width, height, frame, frameCount)) {
        if (shape.fill) {
            fl_color(ColourOf(*shape.fill));
            fl_begin_polygon();
            Vertices(shape);
            fl_end_polygon();
        }
        // The edge follows the fill, which would otherwise paint over it.
        fl_color(ColourOf(shape.edge));
        // Two points make an open line; any other count is drawn as a loop, joined back to its
        // first point.
        const bool line = shape.points.size() == 2;
        line ? fl_begin_line() : fl_begin_loop();
        Vertices(shape);
        line ? fl_end_line() : fl_end_loop();
    }
    fl_pop_matrix();
    fl_pop_clip();
}

}  // namespace vcl::fltk
