/*
 * Records each SDK call in the outbox and completes initialisation synchronously.
 */
#include "platform/services/SocialSdk.h"

#include "platform/core/Log.h"
#include "platform/data/EventOutbox.h"

namespace ys {

void LocalSocialSdk::initialize(std::function<void()> onInitialized) {
    // Set before the completion runs, so a callback that calls activateApp causes no log line.
    initialized_ = true;
    outbox_->record("social", "initialize");
    if (onInitialized) onInitialized();
}

void LocalSocialSdk::activateApp() {
    if (!initialized_) log::line("Social SDK: activateApp before initialize; a real SDK would drop it");
    outbox_->record("social", "activateApp");
}

}  // namespace ys
