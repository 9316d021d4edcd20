#pragma once

#include "platform/data/RemoteSettings.h"

namespace ys::app {

/// Every remote setting the game and the local services read, with the kind of value each read
/// takes (doc/settings.md describes them), for `yearshot check`. A key the game starts to read
/// belongs here too, or the check passes a value of it that the game would ignore.
inline constexpr RemoteSettings::Key kRemoteSettingKeys[] = {
    {"ForwardSpeed", RemoteSettings::Kind::Float},
    {"EndGameFail", RemoteSettings::Kind::Bool},
    {"RewardMulti", RemoteSettings::Kind::Float},
    {"LevelIndex", RemoteSettings::Kind::String},
    {"UpgradeMode", RemoteSettings::Kind::Int},
    {"InterSaniye", RemoteSettings::Kind::Int},
    {"FirstInterLevel", RemoteSettings::Kind::Int},
    {"InterBeforeUI", RemoteSettings::Kind::Bool},
    {"BannerOn", RemoteSettings::Kind::Bool},
    {"LocalAdsFill", RemoteSettings::Kind::Bool},
    {"LocalAdsInterstitialFill", RemoteSettings::Kind::Bool},
    {"LocalAdsRewardedFill", RemoteSettings::Kind::Bool},
    {"LocalAdsBannerFill", RemoteSettings::Kind::Bool},
    {"LocalAdsOutcome", RemoteSettings::Kind::String},
    {"LocalAdsRevenue", RemoteSettings::Kind::Float},
    {"LocalCrashDependencies", RemoteSettings::Kind::String},
};

}  // namespace ys::app
