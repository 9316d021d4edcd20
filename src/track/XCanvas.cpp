#include "track/XCanvas.h"

namespace ys {

XCanvas* XCanvas::instance = nullptr;

void XCanvas::created() {}

void XCanvas::destroyed() {}

void XCanvas::Summon(const Vec3& /*startPositon*/, const Color& /*color*/) {}

}  // namespace ys
