/*
 * Chooses the x the bot steers for, by one of three policies. Greedy foresees where the nearest
 * row's gates will stand and takes the pick that leaves the most power; random draws once per row
 * and sticks to it; player replays greedy's aims late and slightly off. Greedy and player build up
 * state from each call to aim, so it has to run every frame, even when no aim comes back.
 */
#include "bot/Policy.h"

#include <algorithm>
#include <cmath>

#include "track/GateEffect.h"

namespace ys {
namespace {

/// Rank of a pick among equal powers: weapon gates first, then passing beside, then the rest.
int tieRank(const BotGateRow& row, int gate) {
    if (gate < 0) return 1;
    return row.gates[static_cast<std::size_t>(gate)].kind == DoorType::GunAmountDoor ? 2 : 0;
}

}  // namespace

std::optional<BotPolicyKind> botPolicyNamed(std::string_view name) {
    if (name == "greedy") return BotPolicyKind::Greedy;
    if (name == "random") return BotPolicyKind::Random;
    if (name == "player") return BotPolicyKind::Player;
    return std::nullopt;
}

std::string_view botPolicyName(BotPolicyKind kind) {
    switch (kind) {
        case BotPolicyKind::Greedy:
            return "greedy";
        case BotPolicyKind::Random:
            return "random";
        case BotPolicyKind::Player:
            return "player";
    }
    return "greedy";
}

int powerAfter(const BotGate& gate, int power, int gun) {
    // An effect without a power change returns the power untouched, skipping the floor of 1; a
    // gate that would leave -3 gives 1.
    const GateEffect effect = gateEffect(gate.kind, gate.number, gate.month, power, gun);
    if (effect.change == PowerChange::None) return power;
    return std::max(effect.power, 1);
}

// The first option considered always becomes the best so far, whatever its power. A full tie keeps
// the earlier one, and a row with neither gates nor a clear lane yields gate -1 at x 0.
GatePick bestPick(const BotGateRow& row, int power, int gun, float rigX) {
    GatePick best;
    bool found = false;
    long long bestPower = 0;
    int bestRank = -1;
    float bestDistance = 0.0f;
    const auto consider = [&](int gate, float x, long long after) {
        const int rank = tieRank(row, gate);
        const float distance = std::abs(x - rigX);
        const bool better =
            !found || after > bestPower ||
            (after == bestPower && (rank > bestRank || (rank == bestRank && distance < bestDistance)));
        if (!better) return;
        found = true;
        best = {gate, x};
        bestPower = after;
        bestRank = rank;
        bestDistance = distance;
    };
    for (std::size_t i = 0; i < row.gates.size(); ++i)
        consider(static_cast<int>(i), row.gates[i].x, powerAfter(row.gates[i], power, gun));
    if (row.clearX) consider(-1, *row.clearX, power);
    return best;
}

std::optional<float> GreedyPolicy::aim(const Observation& seen) {
    // The watch is fed before the early return, so gate directions are already known once the
    // level runs.
    watch_.see(seen);
    if (!seen.running || seen.onFinish || seen.rowsAhead.empty()) return std::nullopt;
    const BotGateRow arriving = watch_.rowOnArrival(seen, seen.rowsAhead.front());
    return std::clamp(bestPick(arriving, seen.power, seen.gun, seen.rigPosition.x).x, -seen.xClamp,
                      seen.xClamp);
}

std::optional<float> RandomPolicy::aim(const Observation& seen) {
    if (!seen.running || seen.onFinish || seen.rowsAhead.empty()) return std::nullopt;
    const BotGateRow& row = seen.rowsAhead.front();
    // Rows are remembered by z in tenths, so 12.34 becomes 123 and later frames find the same pick
    // instead of drawing again.
    const long key = std::lround(row.z * 10.0f);
    auto it = byRow_.find(key);
    if (it == byRow_.end()) {
        // Two gates and a clear lane make three options: draws 0 and 1 are gates, 2 becomes -1.
        // The count must be above zero, because the draw takes a remainder by it; observe starts a
        // row only when it has a gate to add.
        const int options = static_cast<int>(row.gates.size()) + (row.clearX ? 1 : 0);
        const int drawn = noise_.below(options);
        const int pick = drawn < static_cast<int>(row.gates.size()) ? drawn : -1;
        it = byRow_.emplace(key, pick).first;
        picks_.emplace_back(row.z, pick);
    }
    // A sliding gate is followed where it is now.
    return it->second < 0 ? *row.clearX : row.gates[static_cast<std::size_t>(it->second)].x;
}

double PlayerPolicy::reaction() {
    // A normal draw of -3 would give 0.10 s and is raised to 0.12. Tap delays use the same noise,
    // so each one shifts the draws that follow.
    return std::clamp(kReaction + kReactionSpread * noise_.normal(), 0.12, 0.5);
}

std::optional<float> PlayerPolicy::aim(const Observation& seen) {
    const std::optional<float> wanted = greedy_.aim(seen);
    const std::optional<float> rowZ =
        seen.rowsAhead.empty() ? std::nullopt : std::optional<float>(seen.rowsAhead.front().z);
    // The last row passing out of view also counts as a change and draws anew.
    if (rowZ != lastRowZ_) {
        // A new row comes into view: a fresh reaction time and a fresh miss of the aim.
        lastRowZ_ = rowZ;
        // The delay is drawn before the offset; swapping them would change every seeded run.
        delay_ = ticksFromSeconds(reaction());
        offset_ = static_cast<float>(kAimSpread * noise_.normal());
    }
    // Empty aims are stored too, so the finger also reacts late to having nothing to steer for.
    seenAims_.emplace_back(seen.now, wanted);
    // The aim acted on is the newest one at least a reaction time old.
    const Ticks seenBy = seen.now - delay_;
    while (seenAims_.size() > 1 && seenAims_[1].first <= seenBy) seenAims_.pop_front();
    // With a 0.25 s delay at 1.00 s, aims from 0.70, 0.74 and 0.76 leave 0.74 in front. The loop
    // keeps at least one entry, which can still be too recent early on or after a longer delay is
    // drawn.
    if (seenAims_.front().first > seenBy) return std::nullopt;
    const std::optional<float> acted = seenAims_.front().second;
    if (!acted) return std::nullopt;
    // The offset can push an aim beyond the track, so the clamp comes last: 1.9 + 0.3 with a clamp
    // of 2 gives 2.
    return std::clamp(*acted + offset_, -seen.xClamp, seen.xClamp);
}

std::unique_ptr<BotPolicy> makeBotPolicy(BotPolicyKind kind, std::uint64_t seed) {
    switch (kind) {
        case BotPolicyKind::Random:
            return std::make_unique<RandomPolicy>(seed);
        case BotPolicyKind::Player:
            return std::make_unique<PlayerPolicy>(seed);
        case BotPolicyKind::Greedy:
            break;
    }
    // Greedy makes no draws of its own, so the seed goes unused here.
    return std::make_unique<GreedyPolicy>();
}

}  // namespace ys
