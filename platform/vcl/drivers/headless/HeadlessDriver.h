// The headless driver: no display; boxes answered from a script, a clock the test moves, posted user actions.
#pragma once

#include "vcl/Dialogs.h"
#include "vcl/Driver.h"
#include "vcl/Forms.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vcl::headless {

// One box as it was shown, and how it ended.
struct BoxRecord {
    TMsgDlgType Type;
    std::string Caption;
    std::string Text;
    std::vector<std::string> Buttons;
    TModalResult Result;
};

// How the scripted user ends one box.
class BoxAnswer {
public:
    // Clicks the button that gives `result`.
    static BoxAnswer Press(TModalResult result);
    // Presses a key (Enter, Space, Esc) or the close button while the box's first focus holds.
    static BoxAnswer Key(BoxGesture gesture);
    // The same answer, given once the box has been open for `milliseconds` on
    // the clock; timers keep firing meanwhile.
    BoxAnswer After(std::int64_t milliseconds) const;

private:
    friend class HeadlessDriver;
    BoxAnswer() = default;
    std::optional<TModalResult> press_;
    BoxGesture gesture_ = BoxGesture::Enter;
    std::int64_t delay_ = 0;
};

class HeadlessDriver : public Driver {
public:
    HeadlessDriver();
    ~HeadlessDriver() override;

    // The answers to the next boxes, in order. A box with no answer left makes
    // the driver throw std::logic_error once it has recorded the box.
    void Answer(const BoxAnswer& answer);
    std::size_t AnswersLeft() const { return answers_.size(); }
    const std::vector<BoxRecord>& Boxes() const { return boxes_; }

    // How often the program handled its waiting messages (Application.ProcessMessages).
    int ProcessMessagesCount() const { return processMessagesCount_; }

    // Time passes while the program is busy: the clock moves, nothing fires yet.
    void Advance(std::int64_t milliseconds) { now_ += milliseconds; }
    // Something the user does (a click, a close request), handled with the next messages.
    void Post(std::function<void()> action) { posted_.push_back(std::move(action)); }
    void SetScreenSize(ScreenExtent size) { screen_ = size; }
    // The program file that Application.ExeName names, in place of the running one.
    void SetProgramFileName(std::string windowsPath) { programFile_ = std::move(windowsPath); }
    std::string ProgramFileName() override;
    // While set, a wait never takes the clock past `deadline`, also with nothing to wait for.
    void SetIdleDeadline(std::optional<std::int64_t> deadline) { idleDeadline_ = deadline; }
    bool HasPosted() const { return !posted_.empty(); }

    void Initialize() override;
    std::int64_t Now() override { return now_; }
    void HandlePending() override;
    void WaitAndHandle(std::optional<std::int64_t> timeoutMs) override;
    ScreenExtent ScreenSize() override { return screen_; }
    std::unique_ptr<BoxPeer> OpenBox(const BoxRequest& request) override;
    std::unique_ptr<FormPeer> CreatePeer(TForm& form) override;
    std::unique_ptr<ControlPeer> CreatePeer(TLabel& label) override;
    std::unique_ptr<ControlPeer> CreatePeer(TEdit& edit) override;
    std::unique_ptr<ControlPeer> CreatePeer(TButton& button) override;
    std::unique_ptr<ControlPeer> CreatePeer(TAnimate& animate) override;
    std::unique_ptr<ControlPeer> CreatePeer(TProgressBar& progressBar) override;

private:
    class OpenedBox;
    bool RunPosted();

    std::int64_t now_ = 0;
    std::optional<std::string> programFile_;
    ScreenExtent screen_{1024, 768};
    std::deque<BoxAnswer> answers_;
    std::vector<BoxRecord> boxes_;
    std::deque<std::function<void()>> posted_;
    std::vector<std::int64_t> boxesClosingAt_;
    std::optional<std::int64_t> idleDeadline_;
    int processMessagesCount_ = 0;
};

// A fresh Application on a fresh headless driver for the life of one test; the
// previous Application comes back afterwards.
class Session {
public:
    Session();
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    HeadlessDriver& Driver() { return *driver_; }
    TApplication& App() { return *application_; }

    // The program sits in its message loop for `milliseconds` on the clock:
    // posted actions run, and every timer fires as it falls due.
    void Idle(std::int64_t milliseconds);

private:
    TApplication* previous_;
    HeadlessDriver* driver_;
    std::unique_ptr<TApplication> application_;
};

}  // namespace vcl::headless
