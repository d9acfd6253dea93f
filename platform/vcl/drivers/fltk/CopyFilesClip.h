// The copy-files clip of the FLTK driver, drawn in code.
#pragma once

namespace vcl::fltk {

// Draws frame `frame` of `frameCount` of the clip, a `width` × `height` picture
// with its top left corner at (x, y): a sheet of paper rises from the folder on
// the left and drops into the folder on the right.
void DrawCopyFilesFrame(int x, int y, int width, int height, int frame, int frameCount);

}  // namespace vcl::fltk
