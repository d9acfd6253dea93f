// TAnimate, which plays the common copy-files clip, and TProgressBar.
#pragma once

#include "vcl/Controls.h"
#include "vcl/TimerQueue.h"

enum class TCommonAVI { aviNone, aviCopyFiles };

namespace vcl {

// A clip's frames: how many, their size, and how long each stays.
struct ClipInfo {
    int FrameCount;
    int FrameWidth;
    int FrameHeight;
    int FrameIntervalMs;
};

// Our own rendering of the common clip: sheets of paper flying from one folder
// into another. Drivers draw frame n of FrameCount; an empty clip for aviNone.
ClipInfo CommonClip(TCommonAVI avi);

}  // namespace vcl

// Plays a clip in a loop or a given number of times. Frames advance on the
// application's timers, so only while the program handles its messages.
class TAnimate : public TWinControl {
public:
    explicit TAnimate(TComponent* AOwner);

    TCommonAVI CommonAVI() const { return avi_; }
    // Opens the clip; the control takes the size of its frames and shows the first.
    void SetCommonAVI(TCommonAVI value);

    bool Center() const { return center_; }
    void SetCenter(bool value);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool value);

    int FrameCount() const { return clip_.FrameCount; }
    int FrameWidth() const { return clip_.FrameWidth; }
    int FrameHeight() const { return clip_.FrameHeight; }
    int FrameIntervalMs() const { return clip_.FrameIntervalMs; }
    // The frame on show.
    int CurrentFrame() const { return frame_; }

    // Plays frames `FromFrame` to `ToFrame` (beyond the last frame: to the last),
    // `Count` times, 0 for ever, until stopped. Nothing plays without a clip.
    void Play(int FromFrame, int ToFrame, int Count);
    // Stops on the frame on show.
    void Stop();
    bool Active() const { return tick_.Running(); }

protected:
    std::unique_ptr<vcl::ControlPeer> CreatePeer(vcl::Driver& driver) override;

private:
    void NextFrame();

    TCommonAVI avi_ = TCommonAVI::aviNone;
    vcl::ClipInfo clip_;
    bool center_ = true;
    bool transparent_ = true;
    int frame_ = 0;
    int firstFrame_ = 0;
    int lastFrame_ = 0;
    int passesLeft_ = 0;  // 0: for ever
    vcl::Tick tick_;
};

// A bar that shows Position between Min and Max.
class TProgressBar : public TWinControl {
public:
    explicit TProgressBar(TComponent* AOwner);

    int Min() const { return min_; }
    int Max() const { return max_; }
    int Position() const { return position_; }
    // Position stays within Min and Max: a value outside is clamped, as the Windows bar does.
    void SetMin(int value);
    void SetMax(int value);
    void SetPosition(int value);

protected:
    std::unique_ptr<vcl::ControlPeer> CreatePeer(vcl::Driver& driver) override;

private:
    int min_ = 0;
    int max_ = 100;
    int position_ = 0;
};
