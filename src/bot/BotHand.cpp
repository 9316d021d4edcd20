#include "bot/BotHand.h"

#include <algorithm>
#include <cmath>

#include "platform/input/ScriptedInput.h"

namespace ys {
namespace {

/// Where the steering finger goes down: the middle of the lower third, clear of the buttons.
constexpr Vec2 kSteerPoint{0.5f, 0.7f};
/// The finger is lifted and put down again before it leaves this band of the screen's width.
constexpr float kEdge = 0.06f;
/// Sideways distances below this are close enough.
constexpr float kCloseEnough = 0.02f;

}  // namespace

void BotHand::act(const Observation& seen, BotTouch::Kind kind, Vec2 position) {
    const When next = When::nextFrame();
    switch (kind) {
        case BotTouch::Kind::Press:
            input_->press(next, position);
            break;
        case BotTouch::Kind::Move:
            input_->move(next, position);
            break;
        case BotTouch::Kind::Release:
            input_->release(next, position);
            break;
    }
    touches_.push_back({seen.frame + 1, kind, position});
}

void BotHand::steer(const Observation& seen, std::optional<float> targetX, double widthsPerSecond) {
    if (!targetX) return;
    const float still = *targetX - seen.rigPosition.x;
    if (std::abs(still) < kCloseEnough && down_) return;
    if (!down_) {
        // The press itself moves nothing: the game counts only movement after it.
        finger_ = {kSteerPoint.x * screen_.x, kSteerPoint.y * screen_.y};
        down_ = true;
        act(seen, BotTouch::Kind::Press, finger_);
        return;
    }
    const double frameSeconds = 1.0 / 60.0;
    const float most = static_cast<float>(widthsPerSecond * frameSeconds);
    const float widths = std::clamp(still / std::max(seen.sensitivity, 1e-3f), -most, most);
    const float x = finger_.x + widths * screen_.x;
    if (x < kEdge * screen_.x || x > (1.0f - kEdge) * screen_.x) {
        down_ = false;
        act(seen, BotTouch::Kind::Release, finger_);
        return;
    }
    finger_.x = x;
    act(seen, BotTouch::Kind::Move, finger_);
}

void BotHand::tap(const Observation& seen, Vec2 position) {
    if (down_) {
        lift(seen);
        return;
    }
    finger_ = position;
    down_ = true;
    tapping_ = true;
    act(seen, BotTouch::Kind::Press, position);
}

bool BotHand::finishTap(const Observation& seen) {
    if (!tapping_) return false;
    tapping_ = false;
    down_ = false;
    act(seen, BotTouch::Kind::Release, finger_);
    return true;
}

void BotHand::lift(const Observation& seen) {
    if (!down_) return;
    down_ = false;
    act(seen, BotTouch::Kind::Release, finger_);
}

}  // namespace ys
