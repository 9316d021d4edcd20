#pragma once

#include <functional>

namespace ys {

class EventOutbox;

/// The social network's SDK: initialised once (asynchronously on a phone), then told each time
/// the app is opened or comes back to the foreground.
class SocialSdk {
  public:
    SocialSdk() = default;
    virtual ~SocialSdk() = default;
    SocialSdk(const SocialSdk&) = delete;
    SocialSdk& operator=(const SocialSdk&) = delete;

    [[nodiscard]] virtual bool isInitialized() const = 0;
    /// Starts initialisation; `onInitialized` runs when it is done (it may be empty).
    virtual void initialize(std::function<void()> onInitialized) = 0;
    /// Reports that the app was opened or resumed.
    virtual void activateApp() = 0;
};

/// Stands in for a social SDK: records "initialize" and "activateApp" in the event outbox
/// under the service "social". Initialisation is done at once: the SDK is initialised and the
/// completion has run before `initialize` returns. Activating before initialisation is recorded
/// all the same, with a log line, since a real SDK would drop it.
class LocalSocialSdk final : public SocialSdk {
  public:
    /// Records into `outbox`, which must outlive this object.
    explicit LocalSocialSdk(EventOutbox& outbox) : outbox_(&outbox) {}

    [[nodiscard]] bool isInitialized() const override { return initialized_; }
    void initialize(std::function<void()> onInitialized) override;
    void activateApp() override;

  private:
    EventOutbox* outbox_;
    bool initialized_ = false;
};

}  // namespace ys
