/*
 * Turns each tracker call into an "attribution" record in the outbox; starting also sets a flag,
 * which tracking an event does not consult.
 */
#include "platform/services/Attribution.h"

#include "platform/data/EventOutbox.h"

namespace ys {

void LocalAttribution::start(std::string_view appToken, const nlohmann::json& startSettings) {
    started_ = true;
    outbox_->record("attribution", "start", {{"appToken", appToken}, {"settings", startSettings}});
}

void LocalAttribution::trackEvent(std::string_view eventToken) {
    outbox_->record("attribution", "trackEvent", {{"token", eventToken}});
}

}  // namespace ys
