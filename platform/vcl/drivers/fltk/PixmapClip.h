// PixmapClip: the copy-files clip as pixmaps on the X server, played into a window on a connection of its own.
#pragma once

#include "vcl/CopyFilesClip.h"

#include <functional>
#include <memory>

namespace vcl::fltk {

// Where the clip plays: an X window of FLTK's connection, and the place in it.
struct ClipPlace {
    unsigned long window;
    int x, y, width, height;
};

// The frames are drawn once, through FLTK, into pixmaps on the X server; a vcl::ClipPlayer, on a
// connection of its own, only copies them into the window, one every `intervalMs`, from frame
// `first` on, looping. It stops, and the pixmaps go, with the object.
class PixmapClip {
public:
    PixmapClip(const ClipPlace& place, int frameCount, int intervalMs, int first,
               const std::function<void(int frame, int width, int height)>& drawFrame);
    ~PixmapClip();
    PixmapClip(const PixmapClip&) = delete;
    PixmapClip& operator=(const PixmapClip&) = delete;

    // Whether it plays: false where its connection could not be opened.
    bool Playing() const { return player_ != nullptr; }
    // The frame on show.
    int Frame() const { return player_ ? player_->Frame() : 0; }

private:
    class Frames;
    class Connection;

    std::unique_ptr<Frames> frames_;
    std::unique_ptr<Connection> connection_;
    // Last, so that it stops before the pixmaps and the connection it uses go.
    std::unique_ptr<ClipPlayer> player_;
};

}  // namespace vcl::fltk
