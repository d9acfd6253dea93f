// TAnimate and TProgressBar.
#include "vcl/ComCtrls.h"

#include "vcl/Forms.h"

#include <algorithm>

namespace vcl {

// Keeps the state of an animation and a progress bar, and after a change calls Changed so that the
// counterpart, if there is one, shows it. Play picks a frame range and a number of passes and
// starts tick_, which then calls NextFrame at each interval until the passes run out or Stop is
// called. The progress bar's setters each leave min_ <= position_ <= max_, the order that
// std::clamp needs.
ClipInfo CommonClip(TCommonAVI avi)
{
    switch (avi) {
    case TCommonAVI::aviCopyFiles:
        return {.FrameCount = 24, .FrameWidth = 272, .FrameHeight = 60, .FrameIntervalMs = 60};
    case TCommonAVI::aviNone: break;
    }
    return {.FrameCount = 0, .FrameWidth = 0, .FrameHeight = 0, .FrameIntervalMs = 0};
}

}  // namespace vcl

TAnimate::TAnimate(TComponent* AOwner)
    : TWinControl(AOwner),
      clip_(vcl::CommonClip(TCommonAVI::aviNone)),
      tick_(Application->Timers(), [this] { NextFrame(); })
{
}

void TAnimate::SetCommonAVI(TCommonAVI value)
{
    Stop();
    avi_ = value;
    clip_ = vcl::CommonClip(value);
    frame_ = 0;
    SetBounds(Left(), Top(), clip_.FrameWidth, clip_.FrameHeight);
}

void TAnimate::SetCenter(bool value)
{
    center_ = value;
    Changed();
}

void TAnimate::SetTransparent(bool value)
{
    transparent_ = value;
    Changed();
}

void TAnimate::Play(int FromFrame, int ToFrame, int Count)
{
    if (clip_.FrameCount == 0) return;
    // The last frame is clamped first because it then bounds the first one: with 24 frames,
    // Play(30, 99, 1) shows frame 23 alone.
    lastFrame_ = std::clamp(ToFrame, 0, clip_.FrameCount - 1);
    firstFrame_ = std::clamp(FromFrame, 0, lastFrame_);
    passesLeft_ = std::max(Count, 0);
    frame_ = firstFrame_;
    tick_.Start(clip_.FrameIntervalMs);
    Changed();
}

void TAnimate::Stop()
{
    tick_.Stop();
    Changed();
}

void TAnimate::NextFrame()
{
    if (frame_ < lastFrame_) {
        ++frame_;
    } else if (passesLeft_ == 1) {
        tick_.Stop();
    } else {
        // A count of 0 is never lowered and never equals 1, so it loops until Stop. Two passes
        // over frames 0 to 2 show 0, 1, 2, 0, 1, 2 and rest on 2.
        if (passesLeft_ > 1) --passesLeft_;
        frame_ = firstFrame_;
    }
    Changed();
}

std::unique_ptr<vcl::ControlPeer> TAnimate::CreatePeer(vcl::Driver& driver) { return driver.CreatePeer(*this); }

TProgressBar::TProgressBar(TComponent* AOwner) : TWinControl(AOwner) {}

void TProgressBar::SetMin(int value)
{
    min_ = value;
    // A minimum above the maximum pushes the maximum up: on 0 to 100, SetMin(150) leaves 150 for
    // both limits and the position.
    max_ = std::max(max_, min_);
    position_ = std::clamp(position_, min_, max_);
    Changed();
}

void TProgressBar::SetMax(int value)
{
    max_ = value;
    min_ = std::min(min_, max_);
    position_ = std::clamp(position_, min_, max_);
    Changed();
}

void TProgressBar::SetPosition(int value)
{
    position_ = std::clamp(value, min_, max_);
    Changed();
}

std::unique_ptr<vcl::ControlPeer> TProgressBar::CreatePeer(vcl::Driver& driver) { return driver.CreatePeer(*this); }
