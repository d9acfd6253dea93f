// The headless driver: scripted boxes, a test-driven clock, posted actions, no peers.
#include "vcl/drivers/headless/HeadlessDriver.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace vcl::headless {

// Leaves the gesture alone: OpenBox looks at press_ first and reads gesture_ only when press_ is
// empty.
BoxAnswer BoxAnswer::Press(TModalResult result)
{
    BoxAnswer answer;
    answer.press_ = result;
    return answer;
}

BoxAnswer BoxAnswer::Key(BoxGesture gesture)
{
    BoxAnswer answer;
    answer.gesture_ = gesture;
    return answer;
}

// Works on a copy, so the answer it is called on keeps its own delay. The delay counts from the
// moment the box opens.
BoxAnswer BoxAnswer::After(std::int64_t milliseconds) const
{
    BoxAnswer answer = *this;
    answer.delay_ = milliseconds;
    return answer;
}

// A box that is answered once the clock reaches its closing time.
class HeadlessDriver::OpenedBox : public BoxPeer {
public:
    OpenedBox(HeadlessDriver& driver, TModalResult result, std::int64_t closingAt)
        : driver_(driver), result_(result), closingAt_(closingAt)
    {
        // Registers the closing time so that WaitAndHandle can move the clock to it.
        driver_.boxesClosingAt_.push_back(closingAt_);
    }

    ~OpenedBox() override
    {
        auto& closing = driver_.boxesClosingAt_;
        // Takes out a single entry. Two boxes may share a closing time, but their entries are
        // equal, so it does not matter which one goes.
        closing.erase(std::ranges::find(closing, closingAt_));
    }

    std::optional<TModalResult> Answer() override
    {
        // Reaching the closing time exactly counts as answered, because WaitAndHandle stops the
        // clock right on it.
        if (driver_.now_ < closingAt_) return std::nullopt;
        return result_;
    }

private:
    HeadlessDriver& driver_;
    TModalResult result_;
    std::int64_t closingAt_;
};

HeadlessDriver::HeadlessDriver() = default;
HeadlessDriver::~HeadlessDriver() = default;

void HeadlessDriver::Answer(const BoxAnswer& answer) { answers_.push_back(answer); }

void HeadlessDriver::Initialize() {}

std::string HeadlessDriver::ProgramFileName() { return programFile_ ? *programFile_ : Driver::ProgramFileName(); }

// Also runs what the actions post meanwhile, and returns whether there was anything to run.
bool HeadlessDriver::RunPosted()
{
    if (posted_.empty()) return false;
    // Taken off the queue first: an action may pump messages itself.
    while (!posted_.empty()) {
        std::function<void()> action = std::move(posted_.front());
        posted_.pop_front();
        action();
    }
    return true;
}

void HeadlessDriver::HandlePending()
{
    ++processMessagesCount_;
    RunPosted();
}

void HeadlessDriver::WaitAndHandle(std::optional<std::int64_t> timeoutMs)
{
    // Posted work takes no time: when some ran, the clock stays where it is.
    if (RunPosted()) return;
    std::optional<std::int64_t> until;
    // Keeps the earliest of the candidate times. At 100, with a timeout of 50 and a box closing at
    // 120, the candidates are 150 and 120, so the clock moves to 120.
    const auto earliest = [&](std::int64_t at) { until = until ? std::min(*until, at) : at; };
    if (timeoutMs) earliest(now_ + *timeoutMs);
    for (const std::int64_t closing : boxesClosingAt_) earliest(closing);
    if (idleDeadline_) earliest(*idleDeadline_);
    // With nothing to move the clock to, the wait could never end, so it fails loudly instead.
    if (!until) throw std::logic_error("the program waits for a message, but nothing is posted and no timer runs");
    // A closing time or deadline may already lie in the past; the clock must not run backwards to
    // it.
    now_ = std::max(now_, *until);
}

std::unique_ptr<BoxPeer> HeadlessDriver::OpenBox(const BoxRequest& request)
{
    BoxRecord record{request.Type, request.Caption, request.Text, {}, mrNone};
    for (const BoxButton& button : request.Buttons) record.Buttons.push_back(button.Caption);
    if (answers_.empty()) {
        // Recorded before the throw, with mrNone as its result, so that the unanswered box still
        // shows in the list.
        boxes_.push_back(record);
        throw std::logic_error("no answer scripted for the box \"" + request.Caption + "\": " + request.Text);
    }
    // A copy, since pop_front destroys the element. The answer is used up even if the box turns
    // out not to offer its button.
    const BoxAnswer answer = answers_.front();
    answers_.pop_front();
    if (answer.press_) {
        const bool offered = std::ranges::any_of(
            request.Buttons, [&](const BoxButton& button) { return button.Result == *answer.press_; });
        if (!offered) {
            boxes_.push_back(record);
            throw std::logic_error("the box \"" + request.Caption + "\" has no button for the scripted result");
        }
        record.Result = *answer.press_;
    } else {
        // No real focus exists here, so the button with the initial focus stands in for the
        // focused one.
        record.Result = request.ResultOf(answer.gesture_, request.InitialFocus());
    }
    boxes_.push_back(record);
    return std::make_unique<OpenedBox>(*this, record.Result, now_ + answer.delay_);
}

std::unique_ptr<FormPeer> HeadlessDriver::CreatePeer(TForm&) { return nullptr; }
std::unique_ptr<ControlPeer> HeadlessDriver::CreatePeer(TLabel&) { return nullptr; }
std::unique_ptr<ControlPeer> HeadlessDriver::CreatePeer(TEdit&) { return nullptr; }
std::unique_ptr<ControlPeer> HeadlessDriver::CreatePeer(TButton&) { return nullptr; }
std::unique_ptr<ControlPeer> HeadlessDriver::CreatePeer(TAnimate&) { return nullptr; }
std::unique_ptr<ControlPeer> HeadlessDriver::CreatePeer(TProgressBar&) { return nullptr; }

Session::Session() : previous_(Application)
{
    auto driver = std::make_unique<HeadlessDriver>();
    // Kept before the move, which leaves the local pointer empty; the application owns the driver
    // from then on.
    driver_ = driver.get();
    application_ = std::make_unique<TApplication>(std::move(driver));
    Application = application_.get();
}

Session::~Session()
{
    // The forms of this session go while it is still the Application they know.
    application_.reset();
    Application = previous_;
}

void Session::Idle(std::int64_t milliseconds)
{
    // Clears the deadline on every way out, an exception included, so that no later wait stops at
    // it.
    struct DeadlineHeld {
        HeadlessDriver& driver;
        ~DeadlineHeld() { driver.SetIdleDeadline(std::nullopt); }
    } held{*driver_};
    const std::int64_t deadline = driver_->Now() + milliseconds;
    // Gives WaitAndHandle a time to move to even when no box or timeout does. Actions still queued
    // once the deadline is reached are run before the loop ends.
    driver_->SetIdleDeadline(deadline);
    while (driver_->Now() < deadline || driver_->HasPosted()) application_->HandleMessage();
}

}  // namespace vcl::headless

std::unique_ptr<vcl::Driver> vcl::CreateDriver() { return std::make_unique<vcl::headless::HeadlessDriver>(); }
