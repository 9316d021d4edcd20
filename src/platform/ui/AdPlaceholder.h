#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/scene/FieldTable.h"
#include "platform/services/Adverts.h"

namespace ys {

class SceneObject;
class World;

/// The full-screen card that stands in for a vendor's advert in a window: a coloured card over
/// everything, a countdown, then a close button. A rewarded card can be skipped during the
/// countdown, which counts as leaving early. Taps on the card never reach the game beneath.
class AdPlaceholder : public Component {
  public:
    /// Seconds the advert plays before it may be closed as watched.
    static constexpr float kSeconds = 5.0f;

    float secondsLeft = kSeconds;
    bool skippable = false;

    static void describe(Fields<AdPlaceholder>& f) {
        f.field("secondsLeft", &AdPlaceholder::secondsLeft)
            .field("skippable", &AdPlaceholder::skippable)
            .method("close", &AdPlaceholder::close)
            .method("skip", &AdPlaceholder::skip);
    }

    /// Builds the card on its own canvas, kept across scene loads; `closed` hears how it ended.
    static AdPlaceholder& open(World& world, AdKind kind, AdPresenter::Closed closed);

    void everyFrame() override;
    /// The close button: watched to the end. Does nothing before the countdown is over.
    void close();
    /// The skip button of a rewarded card: left early.
    void skip();

    [[nodiscard]] SceneObject* closeButton() const { return closeButton_; }
    [[nodiscard]] SceneObject* skipButton() const { return skipButton_; }

  private:
    void end(bool watchedToEnd);

    AdPresenter::Closed closed_;
    SceneObject* countdown_ = nullptr;
    SceneObject* closeButton_ = nullptr;
    SceneObject* skipButton_ = nullptr;
    bool ended_ = false;
};

/// Presents the local network's adverts as placeholder cards, and its banner as a strip card
/// reading "ADVERT" inside the bottom tenth of the screen, kept across scene loads.
class AdPlaceholderPresenter final : public AdPresenter {
  public:
    /// Cards are made in `world`, which must outlive the presenter's use.
    explicit AdPlaceholderPresenter(World& world) : world_(&world) {}
    void present(AdKind kind, Closed closed) override;
    void showBanner(bool shown) override;

    /// The banner's root object while it is up, else null.
    [[nodiscard]] SceneObject* banner() const;

  private:
    World* world_;
    SceneObject* banner_ = nullptr;
};

}  // namespace ys
