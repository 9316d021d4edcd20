#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

namespace ys {

class EventOutbox;

/// The attribution tracker: started once with the app's token, then told of milestone events
/// by their event tokens.
class Attribution {
  public:
    Attribution() = default;
    virtual ~Attribution() = default;
    Attribution(const Attribution&) = delete;
    Attribution& operator=(const Attribution&) = delete;

    /// Starts the tracker; `startSettings` holds the rest of its configuration (environment,
    /// log level...) as a JSON object.
    virtual void start(std::string_view appToken, const nlohmann::json& startSettings) = 0;
    virtual void trackEvent(std::string_view eventToken) = 0;
};

/// Stands in for an attribution SDK: records every call in the event outbox under the service
/// "attribution": "start" with {"appToken": ..., "settings": ...} and "trackEvent" with
/// {"token": ...}. The outbox is the stand-in for the network call, so the token is recorded
/// there; nothing is written to the debug log, where a token must never appear.
class LocalAttribution final : public Attribution {
  public:
    /// Records into `outbox`, which must outlive this object.
    explicit LocalAttribution(EventOutbox& outbox) : outbox_(&outbox) {}

    void start(std::string_view appToken, const nlohmann::json& startSettings) override;
    void trackEvent(std::string_view eventToken) override;

    /// True once `start` has been called.
    [[nodiscard]] bool started() const { return started_; }

  private:
    EventOutbox* outbox_;
    bool started_ = false;
};

}  // namespace ys
