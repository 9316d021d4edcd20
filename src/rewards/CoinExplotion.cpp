/*
 * Spawns one coin for each scatter spot, flies the coins out, sends them on to the counter and
 * then moves the game to the next level. Control passes through tween callbacks and one sequence:
 * burst() starts the outward moves, DagilmaControl counts the landings and starts Cek, and
 * CloseAllMoney counts the arrivals. Both counts are compared with list sizes, so there must be
 * exactly one coin per entry of dagilma. pasif is set before burst() runs, so a second request
 * does nothing, even when the first had no coins to fly.
 */
#include "rewards/CoinExplotion.h"

#include <string>

#include "level/GameManager.h"
#include "platform/core/Log.h"
#include "platform/data/Random.h"
#include "platform/input/InputSystem.h"
#include "platform/scene/Template.h"
#include "platform/services/Haptics.h"
#include "platform/tween/TweenEngine.h"
#include "platform/world/World.h"

namespace ys {

CoinExplotion* CoinExplotion::Instance = nullptr;

void CoinExplotion::created() {
    // The latest one created takes over. destroyed() clears the pointer only while it still points
    // here, so the teardown of an older burst cannot wipe out a newer one.
    Instance = this;
}

void CoinExplotion::destroyed() {
    if (Instance == this) Instance = nullptr;
}

void CoinExplotion::everyFrame() {
    // Development key N bursts from the plain claim's coin, as the claim would.
    if (InputSystem::of(world()).keyWentDown(Key::N) && GameManager::instance != nullptr)
        AddMoneyExplotion(GameManager::instance->_coinTransform);
}

void CoinExplotion::AddMoneyExplotion(Transform* _startPosition) {
    if (pasif) return;
    if (_startPosition != nullptr && startPos != nullptr) {
        // Offsets are taken before startPos moves, so the pattern keeps its shape around the new start.
        const Vec3 from = startPos->position();
        const Vec3 to = _startPosition->position();
        // With startPos at x 2 and a spot at x 3, a new start at x 10 puts that spot at x 11.
        for (Transform* spot : dagilma)
            if (spot != nullptr) spot->setPosition(to + (spot->position() - from));
        startPos->setPosition(to);
    }
    pasif = true;
    burst();
}

void CoinExplotion::AddMoneyExplotion() {
    if (pasif) return;
    pasif = true;
    burst();
}

void CoinExplotion::burst() {
    if (!coin || startPos == nullptr || endPos == nullptr || dagilma.empty()) {
        // Without coins to fly nothing would ever load the next level, so load it now.
        log::once(brokenLogged_,
                  "CoinExplotion: no coin template, start, end or scatter spot, so the next level is loaded "
                  "at once");
        if (GameManager::instance != nullptr) GameManager::instance->AdjustLevel();
        return;
    }
    TweenEngine& tweens = world().tweens();
    for (Transform* spot : dagilma) {
        // Made under startPos at once: a screen coin must live inside its canvas from the start.
        SceneObject& copy = coin->instantiate(world(), &startPos->object());
        Transform& t = copy.transform();
        // Read from the first coin before its rotate tween starts, while it still has the rotation
        // it was spawned with.
        if (moneyList.empty()) standartMoneyRotate = t.rotation();
        t.setPosition(startPos->position());
        moneyList.push_back(&copy);
        // A null spot still gets a coin, which stays at the start. Skipping it would keep the
        // landing count below dagilma.size(), and Cek would not start.
        const Vec3 spotPosition = spot != nullptr ? spot->position() : startPos->position();
        const Quat spotRotation = spot != nullptr ? spot->rotation() : t.rotation();
        tweens.move(t, spotPosition, world().random().range(0.3f, 0.5f)).ease(easeType).onComplete([this] {
            DagilmaControl();
        });
        tweens.rotate(t, spotRotation, 0.3f).ease(Ease::Linear);
    }
}

void CoinExplotion::DagilmaControl() {
    ++dagilanSayi;
    if (dagilanSayi == static_cast<int>(dagilma.size())) startSequence(Cek(0.4f));
}

Sequence CoinExplotion::Cek(float wait) {
    co_await seconds(wait);
    TweenEngine& tweens = world().tweens();
    // The loop is suspended between coins, so moneyList must keep its size meanwhile: pasif bars
    // another burst, and CloseAllMoney nulls entries instead of erasing them.
    for (SceneObject* money : moneyList) {
        if (money != nullptr && endPos != nullptr) {
            tweens.move(money->transform(), endPos->position(), 0.3f).ease(Ease::Linear).onComplete([this] {
                CloseAllMoney();
            });
            tweens.rotate(money->transform(), standartMoneyRotate, 0.4f).ease(Ease::Linear);
        }
        co_await seconds(0.08);
    }
    // The last coin sets off 0.08 s before this wait and flies for 0.3 s, so the next level is
    // asked for about 0.58 s after it arrives.
    co_await seconds(0.8);
    if (GameManager::instance != nullptr) {
        GameManager::instance->AdjustLevel();
    } else {
        log::once(noLevelLogged_, "CoinExplotion: no level controller, so no next level is loaded");
    }
}

void CoinExplotion::CloseAllMoney() {
    haptic(world(), HapticKind::Medium);
    ++cikanSayi;
    if (cikanSayi != static_cast<int>(moneyList.size())) return;
    for (SceneObject*& money : moneyList) {
        if (money != nullptr) world().destroy(*money);
        money = nullptr;
    }
    if (GameManager::instance != nullptr) GameManager::instance->RefreshCoinText();
}

}  // namespace ys
