#pragma once

#include "platform/scene/FieldTable.h"
#include "platform/world/Behaviour.h"

namespace ys {

class UiImage;

/// The strip behind the advertising service's banner along the screen's bottom edge: a tenth of
/// the screen's height on phones, a thirteenth on iPads.
class BannerUI : public Behaviour {
  public:
    /// Divisor of the screen height that gives the strip's height; chosen when made.
    float BannerOran = 10.0f;
    UiImage* bannerBackGround = nullptr;

    static void describe(Fields<BannerUI>& f) { f.field("BannerOran", &BannerUI::BannerOran); }

    void created() override;

  private:
    void setBannerBacgkroundSize(UiImage* bg);
};

}  // namespace ys
