#include "services/BannerUI.h"

namespace ys {

void BannerUI::created() {}

void BannerUI::setBannerBacgkroundSize(UiImage* /*bg*/) {}

}  // namespace ys
