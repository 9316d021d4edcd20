#pragma once

#include <filesystem>
#include <string>

#include "bot/Balance.h"

namespace ys {

/// The charts of a balance report, drawn into PNGs in `folder` (made when missing):
/// win_rate.png (per level, a line per policy), reward.png (mean reward per level with its
/// range, a line per policy) and power.png (the power along the track, a panel per level).
/// False, with the reason in `error`, when a picture cannot be written.
bool writeBalancePlots(const BalanceReport& report, const std::filesystem::path& folder, std::string& error);

}  // namespace ys
