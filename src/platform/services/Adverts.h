#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/System.h"

namespace ys {

class RemoteSettings;
class World;

/// The three kinds of advert the game shows.
enum class AdKind { Interstitial, Rewarded, Banner };

/// "interstitial", "rewarded" or "banner", as recorded in the event outbox.
std::string_view adKindName(AdKind kind);

/// How a shown rewarded advert ended: only a finished one earns its reward.
enum class RewardedResult { Finished, Skipped, Failed };

/// "finished", "skipped" or "failed", as recorded in the event outbox and read from settings.
std::string_view rewardedResultName(RewardedResult result);
/// The result named `name`, or nothing for any other text.
std::optional<RewardedResult> rewardedResultNamed(std::string_view name);

/// The ad unit identifiers the game hands over at initialisation. They are build settings
/// (assets/settings.json), never written in code.
struct AdUnits {
    std::vector<std::string> rewarded;
    std::vector<std::string> banner;
    std::vector<std::string> interstitial;
};

/// What the advertising service reports for one advert seen by the player.
struct AdImpression {
    std::string adUnitId;
    /// The network that served the advert.
    std::string network;
    std::string adUnitName;
    /// The ad unit's format, e.g. "interstitial".
    std::string adFormat;
    /// Publisher revenue; networks do not always report it.
    std::optional<double> revenue;
    std::string currency;
    /// How the revenue was obtained, e.g. "exact" or "estimated".
    std::string precision;

    /// The impression as a JSON object; a missing revenue is null.
    [[nodiscard]] nlohmann::json toJson() const;
};

/// The advertising service: initialised once with the game's ad units, then asked for
/// interstitials, rewarded adverts and the banner.
///
/// Results and the initialised notification arrive on the main thread, later than the call that
/// asked for them (never from inside it). Impression listeners may be called on any thread, as
/// vendor SDKs deliver impressions from their own threads: a listener must only do thread-safe
/// work (the event outbox is safe; scene objects are not).
class Adverts {
  public:
    using Initialised = std::function<void()>;
    /// Receives the ad unit id of the interstitial that was shown.
    using InterstitialShown = std::function<void(const std::string& adUnitId)>;
    using RewardedDone = std::function<void(RewardedResult)>;
    using ImpressionListener = std::function<void(const AdImpression&)>;
    /// Names one impression listener, to remove it again.
    using ListenerId = int;

    Adverts() = default;
    virtual ~Adverts() = default;
    Adverts(const Adverts&) = delete;
    Adverts& operator=(const Adverts&) = delete;

    /// Starts the service; `onInitialised` is called once it is ready. Until then nothing is
    /// ready or available.
    virtual void initialise(const AdUnits& units, Initialised onInitialised) = 0;
    [[nodiscard]] virtual bool initialised() const = 0;

    [[nodiscard]] virtual bool interstitialReady() const = 0;
    /// Shows an interstitial if one is ready; `onShown` is called only for an advert shown.
    virtual void showInterstitial(InterstitialShown onShown = {}) = 0;

    [[nodiscard]] virtual bool rewardedAvailable() const = 0;
    /// Shows a rewarded advert; `onDone` always hears exactly one result, failed when none
    /// could be shown.
    virtual void showRewarded(RewardedDone onDone) = 0;

    /// Loads and shows the banner, once the service is initialised and a banner is available.
    virtual void showBanner() = 0;
    virtual void hideBanner() = 0;
    [[nodiscard]] virtual bool bannerShowing() const = 0;

    /// `listener` hears every later impression, possibly on another thread.
    virtual ListenerId addImpressionListener(ImpressionListener listener) = 0;
    /// After this returns the listener is never called again.
    virtual void removeImpressionListener(ListenerId id) = 0;
};

/// Puts adverts in front of the player (in a window, or in pictures of a headless run).
class AdPresenter {
  public:
    using Closed = std::function<void(bool watchedToEnd)>;
    AdPresenter() = default;
    virtual ~AdPresenter() = default;
    AdPresenter(const AdPresenter&) = delete;
    AdPresenter& operator=(const AdPresenter&) = delete;

    /// A full-screen advert; `closed` hears, once, whether it was watched to the end (false: the
    /// player left early).
    virtual void present(AdKind kind, Closed closed) = 0;
    /// The banner along the bottom edge goes up (`shown`) or comes down.
    virtual void showBanner(bool /*shown*/) {}
};

/// How the local network behaves: whether it has an advert of each kind, how a shown rewarded
/// advert ends and what an impression earns.
struct LocalAdSettings {
    bool interstitialFill = true;
    bool rewardedFill = true;
    bool bannerFill = true;
    RewardedResult outcome = RewardedResult::Finished;
    /// In US dollars; none gives impressions without revenue.
    std::optional<double> revenue = 0.01;

    [[nodiscard]] bool fill(AdKind kind) const;

    /// Read from remote settings, so each scripted run can choose with `--remote-settings`:
    /// "LocalAdsFill" (bool, every kind), then "LocalAdsInterstitialFill", "LocalAdsRewardedFill",
    /// "LocalAdsBannerFill" (bool, one kind each, over the first), "LocalAdsOutcome" ("finished",
    /// "skipped" or "failed") and "LocalAdsRevenue" (a number; below zero means no revenue).
    /// Absent or unusable values keep the defaults above.
    [[nodiscard]] static LocalAdSettings fromRemote(const RemoteSettings& remote);
};

/// Stands in for an advertising SDK. Every call, result and impression is recorded in the event
/// outbox under the service "ads":
///
/// | Name | Params |
/// |---|---|
/// | "initialise" | {"rewarded": [...], "banner": [...], "interstitial": [...]} |
/// | "initialised" | {} |
/// | "showInterstitial" | {"ready": bool} |
/// | "interstitialShown" | {"adUnitId": ...} |
/// | "showRewarded" | {"available": bool} |
/// | "rewardedResult" | {"result": "finished" / "skipped" / "failed"} |
/// | "showBanner" | {"shown": bool} |
/// | "hideBanner" | {} |
/// | "impression" | the impression (`AdImpression::toJson`) |
///
/// Headless, whatever was asked resolves in the next frame (step 2, on the main thread): the
/// initialised notification, a shown interstitial, a rewarded result; an advert that was seen
/// (an interstitial, a finished or skipped rewarded one, the banner) reports an impression first.
/// With a presenter (a window) interstitials and rewarded adverts are put in front of the player
/// instead: the impression comes when the advert appears, and a rewarded advert finishes when
/// watched to the end and is skipped when closed early, whatever the outcome setting says; the
/// presenter also puts the banner up while it shows.
/// A World subsystem, so its deliveries end with the World.
class LocalAdNetwork final : public Adverts, public System {
  public:
    /// The World's local network, added on first use.
    static LocalAdNetwork& of(World& world);

    /// Records into `world`'s outbox; `world` owns it through `of` or must outlive it.
    explicit LocalAdNetwork(World& world) : world_(&world) {}

    void initialise(const AdUnits& units, Initialised onInitialised) override;
    [[nodiscard]] bool initialised() const override { return initialised_; }
    [[nodiscard]] bool interstitialReady() const override;
    void showInterstitial(InterstitialShown onShown = {}) override;
    [[nodiscard]] bool rewardedAvailable() const override;
    void showRewarded(RewardedDone onDone) override;
    void showBanner() override;
    void hideBanner() override;
    [[nodiscard]] bool bannerShowing() const override { return bannerShowing_; }
    ListenerId addImpressionListener(ImpressionListener listener) override;
    void removeImpressionListener(ListenerId id) override;

    /// Records `impression` and passes it to every listener. Safe from any thread, as a vendor
    /// SDK's impression callbacks are.
    void reportImpression(const AdImpression& impression);

    /// Settings from code (tests) win over the remote settings until `useRemoteSettings`.
    void setSettings(const LocalAdSettings& settings) { override_ = settings; }
    void useRemoteSettings() { override_.reset(); }
    /// The settings in force, read afresh: a run may replace the World's remote settings.
    [[nodiscard]] LocalAdSettings settings() const;

    /// Null: resolve at once, as headless. `presenter` must outlive its use here. A banner that
    /// is up moves from the old presenter to the new one.
    void setPresenter(AdPresenter* presenter);

    /// Step 2: delivers what was asked for in earlier frames.
    void step(World& world, Ticks dt) override;

  private:
    void record(std::string_view name, const nlohmann::json& params = nlohmann::json::object());
    /// The impression of an advert of `kind` that the player saw.
    [[nodiscard]] AdImpression impressionOf(AdKind kind) const;
    [[nodiscard]] std::string unitOf(AdKind kind) const;
    void finishRewarded(RewardedResult result, const RewardedDone& onDone);

    World* world_;
    std::optional<LocalAdSettings> override_;
    AdPresenter* presenter_ = nullptr;
    AdUnits units_;
    bool initialised_ = false;
    bool bannerShowing_ = false;
    /// Work for the next frame; what is asked during a delivery waits one frame more.
    std::vector<std::function<void()>> pending_;

    /// Guards the listeners, which an impression on another thread reads, and is held while they
    /// are called so a removed one is never called afterwards. Recursive: a listener may add or
    /// remove listeners.
    mutable std::recursive_mutex listenersMutex_;
    std::vector<std::pair<ListenerId, ImpressionListener>> listeners_;
    ListenerId nextListener_ = 1;
};

}  // namespace ys
