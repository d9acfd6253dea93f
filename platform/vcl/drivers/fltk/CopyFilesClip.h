// The copy-files clip drawn by FLTK.
#pragma once

namespace vcl::fltk {

// Draws frame `frame` of `frameCount` of the clip (vcl::CopyFilesFrame), a `width` × `height`
// picture with its top left corner at (x, y), over what is there.
void DrawCopyFilesFrame(int x, int y, int width, int height, int frame, int frameCount);

}  // namespace vcl::fltk
