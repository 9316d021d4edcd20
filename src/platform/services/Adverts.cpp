/*
 * Plays the part of an advert network inside the process. Each request is recorded in the world's
 * outbox, and its answer is queued and delivered by the next step, so callers do not get their
 * callback from inside their own call. Whether adverts fill, how they end and what they earn comes
 * from an override or the remote settings, read afresh at each query. With a presenter attached,
 * adverts are also shown, and the viewer decides how a rewarded one ends.
 */
#include "platform/services/Adverts.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "platform/core/Log.h"
#include "platform/data/EventOutbox.h"
#include "platform/data/RemoteSettings.h"
#include "platform/world/World.h"

namespace ys {
namespace {

constexpr std::string_view kService = "ads";

/// Remote settings hold floats; going through short text keeps 0.012 from being recorded as
/// 0.012000000104308128.
double tidy(float value) {
    char text[32] = {};
    // Seven significant digits are enough to bring back the short decimal: the float nearest 0.012
    // prints as "0.012", which is then parsed as a double.
    std::snprintf(text, sizeof text, "%.7g", static_cast<double>(value));
    return std::strtod(text, nullptr);
}

}  // namespace

std::string_view adKindName(AdKind kind) {
    switch (kind) {
        case AdKind::Interstitial:
            return "interstitial";
        case AdKind::Rewarded:
            return "rewarded";
        case AdKind::Banner:
            return "banner";
    }
    // Reached only by a value outside the enumerators, such as one made by a cast.
    return "banner";
}

std::string_view rewardedResultName(RewardedResult result) {
    switch (result) {
        case RewardedResult::Finished:
            return "finished";
        case RewardedResult::Skipped:
            return "skipped";
        case RewardedResult::Failed:
            return "failed";
    }
    return "failed";
}

// Matches the exact spelling, case included: "skipped" is found, "Skipped" gives nullopt.
std::optional<RewardedResult> rewardedResultNamed(std::string_view name) {
    for (RewardedResult r : {RewardedResult::Finished, RewardedResult::Skipped, RewardedResult::Failed})
        if (rewardedResultName(r) == name) return r;
    return std::nullopt;
}

nlohmann::json AdImpression::toJson() const {
    return {{"adUnitId", adUnitId},
            {"network", network},
            {"adUnitName", adUnitName},
            {"adFormat", adFormat},
            {"revenue", revenue ? nlohmann::json(*revenue) : nlohmann::json(nullptr)},
            {"currency", currency},
            {"precision", precision}};
}

bool LocalAdSettings::fill(AdKind kind) const {
    switch (kind) {
        case AdKind::Interstitial:
            return interstitialFill;
        case AdKind::Rewarded:
            return rewardedFill;
        case AdKind::Banner:
            return bannerFill;
    }
    return false;
}

LocalAdSettings LocalAdSettings::fromRemote(const RemoteSettings& remote) {
    LocalAdSettings settings;
    // The general switch is only the default for the three specific ones: with LocalAdsFill false
    // and LocalAdsRewardedFill true, rewarded adverts alone fill.
    const bool all = remote.getBool("LocalAdsFill", true);
    settings.interstitialFill = remote.getBool("LocalAdsInterstitialFill", all);
    settings.rewardedFill = remote.getBool("LocalAdsRewardedFill", all);
    settings.bannerFill = remote.getBool("LocalAdsBannerFill", all);

    const std::string outcome = remote.getString("LocalAdsOutcome", "finished");
    if (const auto result = rewardedResultNamed(outcome)) {
        settings.outcome = *result;
    } else {
        // Static because the settings are read again at each query, and a bad name would otherwise
        // be reported every time.
        static bool said = false;
        log::once(said, "LocalAdNetwork: LocalAdsOutcome \"" + outcome +
                            "\" is not finished, skipped or failed; adverts finish");
    }

    // NaN is the "not given" marker: any number the file holds is a real choice.
    const float revenue = remote.getFloat("LocalAdsRevenue", std::numeric_limits<float>::quiet_NaN());
    // A negative number means an impression without revenue, written as null, while 0 is kept as a
    // real amount. NaN fails both comparisons and so leaves the default from LocalAdSettings in
    // place.
    if (revenue < 0.0f)
        settings.revenue.reset();
    else if (revenue >= 0.0f)
        settings.revenue = tidy(revenue);
    return settings;
}

// Creates the network on the first request and returns the same one afterwards, so all callers in
// a world share its queue, units and listeners.
LocalAdNetwork& LocalAdNetwork::of(World& world) {
    if (auto* network = world.system<LocalAdNetwork>()) return *network;
    return world.addSystem<LocalAdNetwork>(world);
}

// An override replaces the remote settings as a whole; the two are not merged field by field.
// Nothing is cached, so an answer can differ between a request and the step that serves it.
LocalAdSettings LocalAdNetwork::settings() const {
    return override_ ? *override_ : LocalAdSettings::fromRemote(world_->remoteSettings());
}

void LocalAdNetwork::record(std::string_view name, const nlohmann::json& params) {
    world_->outbox().record(kService, name, params);
}

// The first unit listed for the kind stands for all of them; with none listed, or before
// initialise, the id is empty.
std::string LocalAdNetwork::unitOf(AdKind kind) const {
    const std::vector<std::string>& units = kind == AdKind::Interstitial ? units_.interstitial
                                            : kind == AdKind::Rewarded   ? units_.rewarded
                                                                         : units_.banner;
    return units.empty() ? std::string() : units.front();
}

AdImpression LocalAdNetwork::impressionOf(AdKind kind) const {
    AdImpression impression;
    impression.adUnitId = unitOf(kind);
    impression.network = "Local";
    impression.adUnitName = std::string(adKindName(kind));
    impression.adFormat = std::string(adKindName(kind));
    impression.revenue = settings().revenue;
    impression.currency = "USD";
    impression.precision = "exact";
    return impression;
}

// The units are stored at once, but the network counts as initialised only when the next step runs
// the queued work. Until then no advert is ready, whatever the settings say.
void LocalAdNetwork::initialise(const AdUnits& units, Initialised onInitialised) {
    units_ = units;
    record("initialise",
           {{"rewarded", units.rewarded}, {"banner", units.banner}, {"interstitial", units.interstitial}});
    pending_.push_back([this, onInitialised = std::move(onInitialised)] {
        initialised_ = true;
        record("initialised");
        if (onInitialised) onInitialised();
    });
}

bool LocalAdNetwork::interstitialReady() const {
    return initialised_ && settings().fill(AdKind::Interstitial);
}

void LocalAdNetwork::showInterstitial(InterstitialShown onShown) {
    const bool ready = interstitialReady();
    record("showInterstitial", {{"ready", ready}});
    // A vendor ignores a show with nothing loaded; the caller asks `interstitialReady` first.
    if (!ready) return;
    pending_.push_back([this, onShown = std::move(onShown)] {
        const std::string unit = unitOf(AdKind::Interstitial);
        reportImpression(impressionOf(AdKind::Interstitial));
        record("interstitialShown", {{"adUnitId", unit}});
        // The presenter's closing callback is ignored: onShown follows as soon as present returns,
        // without waiting for the advert to be closed.
        if (presenter_) presenter_->present(AdKind::Interstitial, [](bool) {});
        if (onShown) onShown(unit);
    });
}

bool LocalAdNetwork::rewardedAvailable() const {
    return initialised_ && settings().fill(AdKind::Rewarded);
}

// Unlike an interstitial, an unavailable rewarded advert is still answered, with Failed, so a
// caller waiting on onDone is not left hanging. Availability is fixed here, at the request, while
// the presenter is looked up when the step runs.
void LocalAdNetwork::showRewarded(RewardedDone onDone) {
    const bool available = rewardedAvailable();
    record("showRewarded", {{"available", available}});
    // Mutable so that onDone can be moved on into the presenter's callback.
    pending_.push_back([this, available, onDone = std::move(onDone)]() mutable {
        if (available && presenter_) {
            reportImpression(impressionOf(AdKind::Rewarded));
            // The result now comes from the viewer, and the LocalAdsOutcome setting plays no part.
            presenter_->present(AdKind::Rewarded, [this, onDone = std::move(onDone)](bool watchedToEnd) {
                finishRewarded(watchedToEnd ? RewardedResult::Finished : RewardedResult::Skipped, onDone);
            });
            return;
        }
        // The outcome is taken when the advert ends, as a player's choice would be.
        const RewardedResult result = available ? settings().outcome : RewardedResult::Failed;
        // A skipped advert was still seen, so it counts as an impression; a failed one does not.
        if (result != RewardedResult::Failed) reportImpression(impressionOf(AdKind::Rewarded));
        finishRewarded(result, onDone);
    });
}

// Both ways of ending a rewarded advert meet here. The result is recorded before the callback, so
// whatever the callback records comes after it.
void LocalAdNetwork::finishRewarded(RewardedResult result, const RewardedDone& onDone) {
    record("rewardedResult", {{"result", rewardedResultName(result)}});
    if (onDone) onDone(result);
}

void LocalAdNetwork::showBanner() {
    const bool shown = initialised_ && settings().fill(AdKind::Banner);
    record("showBanner", {{"shown", shown}});
    // A repeated call is recorded but neither shows the banner again nor queues a second
    // impression.
    if (!shown || bannerShowing_) return;
    bannerShowing_ = true;
    if (presenter_) presenter_->showBanner(true);
    pending_.push_back([this] {
        // Hidden again before it could be seen: no impression.
        if (bannerShowing_) reportImpression(impressionOf(AdKind::Banner));
    });
}

void LocalAdNetwork::hideBanner() {
    record("hideBanner");
    if (bannerShowing_ && presenter_) presenter_->showBanner(false);
    bannerShowing_ = false;
}

// A showing banner moves with the change: it is hidden on the old presenter and shown on the new
// one. The plain pointer is used by later steps, so pass null before the presenter is destroyed.
void LocalAdNetwork::setPresenter(AdPresenter* presenter) {
    if (presenter == presenter_) return;
    if (bannerShowing_ && presenter_) presenter_->showBanner(false);
    presenter_ = presenter;
    if (bannerShowing_ && presenter_) presenter_->showBanner(true);
}

Adverts::ListenerId LocalAdNetwork::addImpressionListener(ImpressionListener listener) {
    std::lock_guard lock(listenersMutex_);
    const ListenerId id = nextListener_++;
    listeners_.emplace_back(id, std::move(listener));
    return id;
}

void LocalAdNetwork::removeImpressionListener(ListenerId id) {
    std::lock_guard lock(listenersMutex_);
    std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

void LocalAdNetwork::reportImpression(const AdImpression& impression) {
    record("impression", impression.toJson());
    std::lock_guard lock(listenersMutex_);
    // The ids are gathered before the first call, which fixes who hears of this impression, in the
    // order they were added.
    std::vector<ListenerId> ids;
    for (const auto& entry : listeners_) ids.push_back(entry.first);
    for (ListenerId id : ids) {
        // Looked up afresh: an earlier listener may have removed this one.
        const auto it = std::find_if(listeners_.begin(), listeners_.end(),
                                     [id](const auto& entry) { return entry.first == id; });
        if (it == listeners_.end() || !it->second) continue;
        const ImpressionListener listener = it->second;
        listener(impression);
    }
}

void LocalAdNetwork::step(World& /*world*/, Ticks /*dt*/) {
    std::vector<std::function<void()>> due;
    // Emptying the queue first lets the work add to pending_ without disturbing this loop. What it
    // adds waits for the next step: a showRewarded made from onInitialised is answered one step
    // later.
    due.swap(pending_);
    for (auto& work : due) work();
}

}  // namespace ys
