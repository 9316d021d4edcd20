#include "platform/ui/AdPlaceholder.h"

#include <cmath>
#include <utility>

#include "platform/core/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"
#include "platform/world/World.h"

namespace ys {
namespace {

/// Above every game canvas: an advert covers the whole game.
constexpr int kSortOrder = 10000;
/// Above the game and its banner frame, below a full-screen advert.
constexpr int kBannerSortOrder = 9000;

// Anchors are fractions of the parent. With equal minimum and maximum the size comes from
// sizeDelta alone; the card's anchors of 0 and 1 with a zero sizeDelta fill the parent.
UiRect& place(SceneObject& object, Vec2 anchorMin, Vec2 anchorMax, Vec2 sizeDelta, Vec2 position = {}) {
    auto& rect = object.addComponent<UiRect>();
    rect.anchorMin = anchorMin;
    rect.anchorMax = anchorMax;
    rect.sizeDelta = sizeDelta;
    rect.setAnchoredPosition(position);
    return rect;
}

// Sets no rect itself; a caller that wants one calls place() on the result, as open() does for the
// countdown.
SceneObject& label(World& world, SceneObject& parent, const std::string& name, const std::string& text,
                   float size) {
    SceneObject& object = world.createObject(name, &parent);
    auto& t = object.addComponent<Text>();
    t.text = text;
    t.fontSize = size;
    t.alignment = TextAnchor::MiddleCenter;
    return object;
}

// The method is found by name, so it must match a name registered in AdPlaceholder::describe().
// The horizontal offset points inward: +160 for a left anchor, -160 for a right one.
SceneObject& button(World& world, SceneObject& parent, const std::string& name, const std::string& text,
                    Vec2 anchor, AdPlaceholder& target, std::string_view method) {
    SceneObject& object = world.createObject(name, &parent);
    place(object, anchor, anchor, {240.0f, 120.0f}, {anchor.x < 0.5f ? 160.0f : -160.0f, -100.0f});
    object.addComponent<UiImage>().color = Color{0.1f, 0.1f, 0.1f, 0.85f};
    object.addComponent<Button>().onClick =
        MethodRef(&target, FieldTable::of<AdPlaceholder>().findMethod(method));
    label(world, object, "Label", text, 56.0f);
    return object;
}

}  // namespace

AdPlaceholder& AdPlaceholder::open(World& world, AdKind kind, AdPresenter::Closed closed) {
    SceneObject& root = world.createObject("AdPlaceholder");
    root.addComponent<Canvas>().sortOrder = kSortOrder;
    world.keepAcrossLoads(root);

    SceneObject& card = world.createObject("Card", &root);
    place(card, {0.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 0.0f});
    card.addComponent<UiImage>().color =
        kind == AdKind::Rewarded ? Color{0.45f, 0.2f, 0.7f, 1.0f} : Color{0.15f, 0.45f, 0.8f, 1.0f};
    // A button with nothing to call: it takes the taps so the game beneath hears none.
    card.addComponent<Button>();
    label(world, card, "Title", kind == AdKind::Rewarded ? "Rewarded advert" : "Advert", 96.0f);

    // Added before the buttons, which need it as the target of their clicks.
    auto& placeholder = root.addComponent<AdPlaceholder>();
    placeholder.closed_ = std::move(closed);
    placeholder.skippable = kind == AdKind::Rewarded;
    placeholder.countdown_ = &label(world, card, "Countdown", "", 72.0f);
    place(*placeholder.countdown_, {0.5f, 0.5f}, {0.5f, 0.5f}, {600.0f, 120.0f}, {0.0f, -160.0f});
    placeholder.closeButton_ = &button(world, card, "Close", "Close", {1.0f, 1.0f}, placeholder, "close");
    placeholder.closeButton_->setActive(false);
    // For a plain advert skipButton_ stays null, which everyFrame() allows for.
    if (placeholder.skippable)
        placeholder.skipButton_ = &button(world, card, "Skip", "Skip", {0.0f, 1.0f}, placeholder, "skip");
    // This call already takes one frame off the count, but rounding up still shows 5.
    placeholder.everyFrame();  // the first count shows at once
    return placeholder;
}

void AdPlaceholder::everyFrame() {
    // Frames that arrive after end() must not change the card any more.
    if (ended_) return;
    if (secondsLeft > 0.0f) secondsLeft = std::max(0.0f, secondsLeft - world().deltaTime());
    const bool over = secondsLeft <= 0.0f;
    if (countdown_)
        countdown_->getComponent<Text>()->text =
            over ? std::string() : std::to_string(static_cast<int>(std::ceil(secondsLeft)));
    if (closeButton_) closeButton_->setActive(over);
    if (skipButton_) skipButton_->setActive(!over);
}

// Checks the time itself and does not rely on the button being hidden, since the method can also
// be reached by name.
void AdPlaceholder::close() {
    if (secondsLeft <= 0.0f) end(true);
}

// Once the countdown is over this does nothing, so a fully played advert is not reported as left
// early.
void AdPlaceholder::skip() {
    if (skippable && secondsLeft > 0.0f) end(false);
}

void AdPlaceholder::end(bool watchedToEnd) {
    if (ended_) return;
    // Set before the callback runs, so a further close or skip from inside it cannot report a
    // second result.
    ended_ = true;
    world().destroy(object());
    if (closed_) closed_(watchedToEnd);
}

void AdPlaceholderPresenter::present(AdKind kind, Closed closed) {
    AdPlaceholder::open(*world_, kind, std::move(closed));
}

// Compares addresses with the live roots and does not read through banner_, which may point to an
// object already gone.
SceneObject* AdPlaceholderPresenter::banner() const {
    // Looked for among the roots: whoever tears the world down may have destroyed it.
    for (const auto& root : world_->roots())
        if (root.get() == banner_) return banner_;
    return nullptr;
}

// Repeated calls are harmless: hiding clears the pointer even if the banner was destroyed
// elsewhere, and showing builds a new one only when none is up.
void AdPlaceholderPresenter::showBanner(bool shown) {
    if (!shown) {
        if (SceneObject* up = banner()) world_->destroy(*up);
        banner_ = nullptr;
        return;
    }
    if (banner() != nullptr) return;
    SceneObject& root = world_->createObject("AdBanner");
    root.addComponent<Canvas>().sortOrder = kBannerSortOrder;
    world_->keepAcrossLoads(root);

    // Fractions of the screen, so the strip stays inside the bottom tenth on every screen.
    SceneObject& card = world_->createObject("Card", &root);
    // Spans 92% of the width and 7.6% of the height, ending at 0.088 and so below the tenth.
    place(card, {0.04f, 0.012f}, {0.96f, 0.088f}, {0.0f, 0.0f});
    card.addComponent<UiImage>().color = Color{0.96f, 0.96f, 0.92f, 1.0f};
    SceneObject& badge = world_->createObject("Badge", &card);
    // Full height of the strip and 110 wide, shifted by half that width from the left edge.
    place(badge, {0.0f, 0.0f}, {0.0f, 1.0f}, {110.0f, 0.0f}, {55.0f, 0.0f});
    badge.addComponent<UiImage>().color = Color{1.0f, 0.78f, 0.1f, 1.0f};
    label(*world_, badge, "Label", "AD", 44.0f).getComponent<Text>()->color = Color{0.1f, 0.1f, 0.1f, 1.0f};
    SceneObject& text = label(*world_, card, "Title", "ADVERT", 64.0f);
    text.getComponent<Text>()->color = Color{0.25f, 0.25f, 0.3f, 1.0f};
    banner_ = &root;
}

}  // namespace ys
