#include "platform/render/Screenshots.h"

#include <cstdio>

namespace ys {
namespace {
// Frame times are whole ticks; a moment asked for in decimal seconds must not miss its frame
// by a rounding error.
constexpr double kSlack = 1e-6;
}  // namespace

void Screenshots::captureAt(std::filesystem::path file, double seconds) {
    at_ = std::move(file);
    atSeconds_ = seconds;
    atTaken_ = false;
}

void Screenshots::captureEvery(std::filesystem::path folder, double seconds) {
    everyFolder_ = std::move(folder);
    everySeconds_ = seconds > 0.0 ? seconds : 1.0;
    taken_ = 0;
}

void Screenshots::request(const std::string& name) {
    if (everyFolder_) requested_.push_back(name);
}

std::vector<std::filesystem::path> Screenshots::due(double seconds) {
    std::vector<std::filesystem::path> files;
    if (at_ && !atTaken_ && seconds + kSlack >= atSeconds_) {
        atTaken_ = true;
        files.push_back(*at_);
    }
    if (everyFolder_) {
        // One picture per frame at most, even when a long frame passes several marks.
        if (seconds + kSlack >= everySeconds_ * (taken_ + 1)) {
            while (seconds + kSlack >= everySeconds_ * (taken_ + 1)) ++taken_;
            char name[32];
            std::snprintf(name, sizeof name, "shot-%04d.png", taken_);
            files.push_back(*everyFolder_ / name);
        }
        for (const std::string& r : requested_) files.push_back(*everyFolder_ / (r + ".png"));
    }
    requested_.clear();
    return files;
}

}  // namespace ys
