// PixmapClip: pixmaps drawn by FLTK on its connection, copied into the window by a player on another.
#include "vcl/drivers/fltk/PixmapClip.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <vector>

namespace vcl::fltk {

// The clip's frames as pixmaps of FLTK's connection, freed with the object.
class PixmapClip::Frames {
public:
    Frames(int count, int width, int height, const std::function<void(int, int, int)>& draw)
    {
        for (int frame = 0; frame < count; ++frame) {
            const Fl_Offscreen pixmap = fl_create_offscreen(width, height);
            fl_begin_offscreen(pixmap);
            draw(frame, width, height);
            fl_end_offscreen();
            pixmaps_.push_back(pixmap);
        }
        // The other connection must find them on the server.
        XSync(fl_display, False);
    }
    ~Frames()
    {
        for (const Fl_Offscreen pixmap : pixmaps_) fl_delete_offscreen(pixmap);
    }
    Frames(const Frames&) = delete;
    Frames& operator=(const Frames&) = delete;

    int Count() const { return static_cast<int>(pixmaps_.size()); }
    Fl_Offscreen operator[](int frame) const { return pixmaps_[static_cast<std::size_t>(frame)]; }

private:
    std::vector<Fl_Offscreen> pixmaps_;
};

// The thread's own connection to FLTK's display, with a plain graphics context; used by that thread alone.
class PixmapClip::Connection {
public:
    Connection() : display_(XOpenDisplay(DisplayString(fl_display)))
    {
        if (display_ != nullptr) context_ = XCreateGC(display_, DefaultRootWindow(display_), 0, nullptr);
    }
    ~Connection()
    {
        if (display_ == nullptr) return;
        XFreeGC(display_, context_);
        XCloseDisplay(display_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool Open() const { return display_ != nullptr; }
    void Copy(Fl_Offscreen pixmap, const ClipPlace& place)
    {
        XCopyArea(display_, pixmap, place.window, context_, 0, 0, static_cast<unsigned>(place.width),
                  static_cast<unsigned>(place.height), place.x, place.y);
        XFlush(display_);
    }

private:
    Display* display_;
    GC context_ = nullptr;
};

PixmapClip::PixmapClip(const ClipPlace& place, int frameCount, int intervalMs, int first,
                       const std::function<void(int, int, int)>& drawFrame)
    : frames_(std::make_unique<Frames>(frameCount, place.width, place.height, drawFrame)),
      connection_(std::make_unique<Connection>())
{
    if (!connection_->Open() || frames_->Count() == 0) return;
    player_ = std::make_unique<ClipPlayer>(frames_->Count(), intervalMs, first,
                                           [this, place](int frame) { connection_->Copy((*frames_)[frame], place); });
}

PixmapClip::~PixmapClip() = default;

}  // namespace vcl::fltk
