/*
 * Draws a balance report as three PNG charts by colouring pixels in memory. Every mark, from grid
 * line to letter, ends in Chart::blend, which clips to the picture. Axes turns data values into
 * pixel positions; levelChart and powerChart put lines, dots and labels at those positions.
 * writeBalancePlots chooses the reward scale from the data, then makes the pictures one after
 * another and stops at the first that cannot be written.
 */
#include "bot/BalancePlot.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/render/Image.h"
#include "platform/ui/Font.h"

namespace ys {
namespace {

using Rgb = std::array<std::uint8_t, 3>;

constexpr Rgb kInk{40, 40, 48};
constexpr Rgb kGrid{225, 225, 232};
// Paired by index with kChartPolicies: entry i here colours policy i there. The drawing loops run
// over exactly three entries, so both arrays and those loops have to change together.
constexpr Rgb kPolicyColours[] = {{38, 104, 214}, {232, 118, 24}, {34, 156, 72}};
constexpr BotPolicyKind kChartPolicies[] = {BotPolicyKind::Greedy, BotPolicyKind::Random,
                                            BotPolicyKind::Player};
/// Label sizes in pixels per em: raster sizes of the font, so glyphs are copied 1:1.
constexpr int kSmall = 16;
constexpr int kTitle = 24;

/// A white picture to draw lines, boxes and labels on.
class Chart {
  public:
    Chart(int width, int height) {
        image_.width = width;
        image_.height = height;
        // Four bytes a pixel, all 255, gives opaque white. Drawing later changes only the colour
        // bytes, so the picture stays opaque.
        image_.rgba.assign(static_cast<std::size_t>(width * height) * 4, 255);
        // Without a font the text methods do nothing, and the charts are still drawn, only without
        // labels.
        font_ = Font::load(Font::kDefaultPath);
    }

    // Mixes `c` into one pixel. Points outside the picture are skipped, so shapes may hang over
    // the edge without clipping of their own. With alpha 0.5, a channel of 255 blended towards 40
    // becomes 147.5, rounded to 148. Alpha has to stay at or below 1, or the result overshoots the
    // colour.
    void blend(int x, int y, Rgb c, float alpha) {
        if (x < 0 || y < 0 || x >= image_.width || y >= image_.height || alpha <= 0.0f) return;
        std::uint8_t* p = &image_.rgba[static_cast<std::size_t>(y * image_.width + x) * 4];
        for (int i = 0; i < 3; ++i)
            p[i] = static_cast<std::uint8_t>(
                std::lround(p[i] + (c[static_cast<std::size_t>(i)] - p[i]) * alpha));
    }
    // The corners may come in either order and both ends are included, so a box with equal y
    // values is still a line one pixel high. The grid lines and whisker caps rely on this.
    void box(float x0, float y0, float x1, float y1, Rgb c, float alpha = 1.0f) {
        for (int y = static_cast<int>(std::floor(std::min(y0, y1))); y <= static_cast<int>(std::max(y0, y1));
             ++y)
            for (int x = static_cast<int>(std::floor(std::min(x0, x1)));
                 x <= static_cast<int>(std::max(x0, x1)); ++x)
                blend(x, y, c, alpha);
    }
    /// A line `width` pixels thick with soft edges.
    void line(Vec2 a, Vec2 b, Rgb c, float width) {
        const float half = width * 0.5f;
        // The area searched is the segment's bounding box, grown by half the thickness and one
        // more pixel for the soft edge.
        const int x0 = static_cast<int>(std::floor(std::min(a.x, b.x) - half - 1));
        const int x1 = static_cast<int>(std::ceil(std::max(a.x, b.x) + half + 1));
        const int y0 = static_cast<int>(std::floor(std::min(a.y, b.y) - half - 1));
        const int y1 = static_cast<int>(std::ceil(std::max(a.y, b.y) + half + 1));
        const Vec2 d = b - a;
        // The lower bound keeps the division below valid when both ends are the same point; the
        // line then becomes a round spot.
        const float length2 = std::max(glm::dot(d, d), 1e-6f);
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                const Vec2 p(static_cast<float>(x), static_cast<float>(y));
                // How far along the segment its nearest point to this pixel lies, 0 at `a` and 1
                // at `b`. Clamping it makes the ends round.
                const float t = std::clamp(glm::dot(p - a, d) / length2, 0.0f, 1.0f);
                const float distance = glm::length(p - (a + d * t));
                // Coverage falls from 1 to 0 across one pixel around the edge: for a width of 3 it
                // is full up to distance 1, half at 1.5 and gone at 2.
                blend(x, y, c, std::clamp(half + 0.5f - distance, 0.0f, 1.0f));
            }
        }
    }
    // A filled disc with the same soft edge as a line: radius 4.5 is solid up to distance 4 and
    // fades out at 5.
    void dot(Vec2 at, Rgb c, float radius) {
        for (int y = static_cast<int>(at.y - radius - 1); y <= static_cast<int>(at.y + radius + 1); ++y)
            for (int x = static_cast<int>(at.x - radius - 1); x <= static_cast<int>(at.x + radius + 1); ++x) {
                const float distance = glm::length(Vec2(static_cast<float>(x), static_cast<float>(y)) - at);
                blend(x, y, c, std::clamp(radius + 0.5f - distance, 0.0f, 1.0f));
            }
    }
    // Advances are fractions of the em, so they are summed first and scaled to pixels at the end.
    // Each byte is looked up as a character of its own.
    float textWidth(const std::string& text, int size) {
        if (!font_) return 0.0f;
        float width = 0.0f;
        for (const char ch : text)
            width += font_->glyph(static_cast<unsigned char>(ch), static_cast<float>(size)).advance;
        return width * static_cast<float>(size);
    }
    /// Text with its baseline at y; `align` 0 left, 0.5 centred, 1 right of x.
    void text(const std::string& text, float x, float baseline, int size, Rgb c, float align = 0.0f) {
        if (!font_) return;
        const auto px = static_cast<float>(size);
        // Moves the start left by the aligned share of the width: a text 40 pixels wide, centred
        // on x = 100, starts at 80.
        float pen = x - textWidth(text, size) * align;
        for (const char ch : text) {
            const Font::Glyph& g = font_->glyph(static_cast<unsigned char>(ch), px);
            const UiTexture& atlas = font_->atlas();
            // Glyph boxes are in ems with y up, while picture rows run down, so the top row is the
            // baseline minus boxMax.y. Rounding to whole pixels lets the atlas cell be copied
            // without resampling.
            const int left = static_cast<int>(std::lround(pen + g.boxMin.x * px));
            const int top = static_cast<int>(std::lround(baseline - g.boxMax.y * px));
            // The cell excludes x1 and y1. The fourth byte of an atlas pixel serves as the
            // coverage for the blend.
            for (int y = g.y0; y < g.y1; ++y)
                for (int xx = g.x0; xx < g.x1; ++xx)
                    blend(left + xx - g.x0, top + y - g.y0, c,
                          atlas.rgba[static_cast<std::size_t>(y * atlas.width + xx) * 4 + 3] / 255.0f);
            // The pen keeps its fraction and only the drawn position is rounded, so rounding
            // errors do not add up along the text.
            pen += g.advance * px;
        }
    }
    bool write(const std::filesystem::path& file) const { return writePng(image_, file); }

  private:
    Image image_;
    std::unique_ptr<Font> font_;
};

/// A round step for about `count` ticks up to `top`: 1, 2 or 5 times a power of ten.
double niceStep(double top, int count) {
    // The lower bound keeps the logarithm defined when `top` is 0.
    const double raw = std::max(top / count, 1e-9);
    // The power of ten at or below the raw step. For top 42 and count 4 the raw step is 10.5 and
    // the magnitude 10; 1 x 10 is too small, so the step is 20. Rounding up keeps the number of
    // steps within `count`.
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double m : {1.0, 2.0, 5.0, 10.0})
        if (raw <= m * magnitude) return m * magnitude;
    // Reached only if floating-point rounding leaves the raw step just above ten magnitudes.
    return 10.0 * magnitude;
}

// Short tick labels: 20000 gives "20k", 2500 gives "2500" and 2.5 gives "2.5".
std::string number(double v) {
    char text[32];
    if (std::abs(v) >= 10000)
        std::snprintf(text, sizeof text, "%.0fk", v / 1000.0);
    else if (v == std::floor(v))
        std::snprintf(text, sizeof text, "%.0f", v);
    else
        std::snprintf(text, sizeof text, "%.1f", v);
    return text;
}

/// A plot area inside a chart, mapping data to pixels, with axes, ticks and labels.
struct Axes {
    // Pixel edges of the plot area; `top` is the smaller number, as y runs down.
    float left, top, right, bottom;
    // The y axis starts at 0, so there is no lower bound for it. yMax must be above 0, because
    // `at` divides by it.
    double xMin, xMax, yMax;

    // With top 70, bottom 480 and yMax 100, a value of 50 lands at y = 275. An empty x range puts
    // the point in the middle. Values beyond the range are not clamped and land outside the plot
    // area.
    [[nodiscard]] Vec2 at(double x, double y) const {
        const double fx = xMax > xMin ? (x - xMin) / (xMax - xMin) : 0.5;
        return {left + static_cast<float>(fx) * (right - left),
                bottom - static_cast<float>(y / yMax) * (bottom - top)};
    }

    void draw(Chart& chart, const std::vector<std::pair<double, std::string>>& xTicks,
              const std::string& yUnit, int yTicks) const {
        const double step = niceStep(yMax, yTicks);
        // The small allowance keeps the topmost tick when repeated adding ends slightly above
        // yMax.
        for (double y = 0.0; y <= yMax + 1e-9; y += step) {
            const Vec2 p = at(xMin, y);
            chart.box(left, p.y, right, p.y, kGrid);
            chart.text(number(y) + yUnit, left - 8, p.y + 5, kSmall, kInk, 1.0f);
        }
        // Drawn after the grid, so that the dark axis covers the grid line at 0. Callers draw
        // their curves after this method, on top of both.
        chart.box(left, bottom, right, bottom + 1, kInk);
        chart.box(left - 1, top, left, bottom, kInk);
        for (const auto& [x, label] : xTicks) {
            const Vec2 p = at(x, 0.0);
            chart.box(p.x, bottom, p.x, bottom + 5, kInk);
            chart.text(label, p.x, bottom + 22, kSmall, kInk, 0.5f);
        }
    }
};

void legend(Chart& chart, float x, float y) {
    for (std::size_t i = 0; i < 3; ++i) {
        const float at = x + static_cast<float>(i) * 110.0f;
        chart.line({at, y - 5}, {at + 24, y - 5}, kPolicyColours[i], 3.0f);
        chart.text(std::string(botPolicyName(kChartPolicies[i])), at + 30, y, kSmall, kInk);
    }
}

// The first row for this level and policy, or null when the report has none; callers then skip it.
// The pointer is into the report's own rows.
const BalanceRow* rowOf(const BalanceReport& report, int level, BotPolicyKind policy) {
    for (const BalanceRow& r : report.rows)
        if (r.level == level && r.policy == policy) return &r;
    return nullptr;
}

std::vector<std::pair<double, std::string>> levelTicks(const BalanceReport& report) {
    std::vector<std::pair<double, std::string>> ticks;
    const int span = report.lastLevel - report.firstLevel;
    // Levels 1 to 13 are all labelled; from 1 to 14 every second one is, starting with the first.
    const int every = span > 12 ? 2 : 1;
    for (int level = report.firstLevel; level <= report.lastLevel; level += every)
        ticks.emplace_back(level, std::to_string(level));
    return ticks;
}

/// Level by level, a line per policy of `value`, with the range from `low` to `high` as whiskers.
template <class Value, class Range>
bool levelChart(const BalanceReport& report, const std::filesystem::path& file, const std::string& title,
                const std::string& yUnit, double yMax, Value value, Range range) {
    Chart chart(960, 540);
    // Half a level of room on both sides keeps the shifted points inside the plot and gives a
    // single level an x range that is not empty.
    const double pad = 0.5;
    const Axes axes{90, 70, 930, 480, report.firstLevel - pad, report.lastLevel + pad, yMax};
    chart.text(title, 90, 40, kTitle, kInk);
    legend(chart, 600, 40);
    axes.draw(chart, levelTicks(report), yUnit, 5);
    chart.text("level", (axes.left + axes.right) / 2, 525, kSmall, kInk, 0.5f);
    for (std::size_t i = 0; i < 3; ++i) {
        // Policies side by side, so their whiskers do not hide each other.
        const double shift = (static_cast<double>(i) - 1.0) * 0.12;
        // The last point drawn for this policy. A level without a row leaves it unchanged, so the
        // line bridges the gap.
        std::optional<Vec2> last;
        for (int level = report.firstLevel; level <= report.lastLevel; ++level) {
            const BalanceRow* row = rowOf(report, level, kChartPolicies[i]);
            if (row == nullptr) continue;
            // An empty range means a chart without whiskers, as for the win rate.
            if (const auto span = range(*row)) {
                const Vec2 lo = axes.at(level + shift, span->first);
                const Vec2 hi = axes.at(level + shift, span->second);
                chart.line(lo, hi, kPolicyColours[i], 1.5f);
                chart.box(lo.x - 4, lo.y, lo.x + 4, lo.y, kPolicyColours[i]);
                chart.box(hi.x - 4, hi.y, hi.x + 4, hi.y, kPolicyColours[i]);
            }
            const Vec2 p = axes.at(level + shift, value(*row));
            if (last) chart.line(*last, p, kPolicyColours[i], 2.5f);
            chart.dot(p, kPolicyColours[i], 4.5f);
            last = p;
        }
    }
    return chart.write(file);
}

bool powerChart(const BalanceReport& report, const std::filesystem::path& file) {
    // The range must hold at least one level, since `columns` is a divisor below.
    const int levels = report.lastLevel - report.firstLevel + 1;
    const int columns = std::min(levels, 4);
    // Rounded up, so a partly filled last row still gets its space: 6 levels make 4 columns and 2
    // rows.
    const int rows = (levels + columns - 1) / columns;
    const int panelW = 360;
    const int panelH = 250;
    Chart chart(columns * panelW + 40, rows * panelH + 90);
    chart.text("Power along the track (mean of the runs)", 30, 40, kTitle, kInk);
    legend(chart, static_cast<float>(columns * panelW) - 330.0f, 40);
    const std::vector<std::pair<double, std::string>> xTicks{{0.0, "start"}, {0.5, "50%"}, {1.0, "finish"}};
    for (int n = 0; n < levels; ++n) {
        const int level = report.firstLevel + n;
        const float x0 = 30.0f + static_cast<float>((n % columns) * panelW);
        const float y0 = 70.0f + static_cast<float>((n / columns) * panelH);
        // Each panel has its own scale, taken from the highest mean in it and at least 10, so
        // heights cannot be compared between panels.
        double top = 10.0;
        for (const BotPolicyKind policy : kChartPolicies)
            if (const BalanceRow* row = rowOf(report, level, policy))
                for (const BalanceStat& s : row->powerCurve) top = std::max(top, s.mean);
        // Leaves 5% of headroom and rounds up to a whole step: top 10 gives 10.5, a step of 5 and
        // an axis ending at 15.
        const double step = niceStep(top * 1.05, 4);
        const Axes axes{
            x0 + 60, y0 + 30, x0 + static_cast<float>(panelW) - 20, y0 + static_cast<float>(panelH) - 40,
            0.0,     1.0,     std::ceil(top * 1.05 / step) * step};
        chart.text("Level" + std::to_string(level), x0 + 60, y0 + 20, kSmall, kInk);
        axes.draw(chart, xTicks, "", 4);
        for (std::size_t i = 0; i < 3; ++i) {
            const BalanceRow* row = rowOf(report, level, kChartPolicies[i]);
            if (row == nullptr) continue;
            std::optional<Vec2> last;
            // Stops at the shorter of the two lists, so a curve that does not match curveAt in
            // length is never read past its end.
            for (std::size_t k = 0; k < row->powerCurve.size() && k < report.curveAt.size(); ++k) {
                const Vec2 p = axes.at(report.curveAt[k], row->powerCurve[k].mean);
                if (last) chart.line(*last, p, kPolicyColours[i], 2.0f);
                last = p;
            }
        }
    }
    return chart.write(file);
}

}  // namespace

bool writeBalancePlots(const BalanceReport& report, const std::filesystem::path& folder, std::string& error) {
    std::error_code ec;
    // The error code is not looked at here; a folder that could not be made shows up when the
    // first picture fails to write.
    std::filesystem::create_directories(folder, ec);
    // Starting at 10 keeps the scale above 0 for a report without rows or rewards.
    double rewardTop = 10.0;
    for (const BalanceRow& r : report.rows) rewardTop = std::max(rewardTop, r.reward.max);
    // A highest reward of 400 becomes 420 with headroom, the step is 100 and the axis ends at 500.
    const double rewardStep = niceStep(rewardTop * 1.05, 5);
    // Pictures written before a failure stay on disk, and those after it are not attempted.
    const bool written =
        levelChart(
            report, folder / "win_rate.png", "Win rate per level", "%", 100.0,
            [](const BalanceRow& r) { return r.winRate * 100.0; },
            [](const BalanceRow&) { return std::optional<std::pair<double, double>>(); }) &&
        levelChart(
            report, folder / "reward.png", "Reward per level (mean, min to max)", "",
            std::ceil(rewardTop * 1.05 / rewardStep) * rewardStep,
            [](const BalanceRow& r) { return r.reward.mean; },
            [](const BalanceRow& r) {
                return std::optional<std::pair<double, double>>({r.reward.min, r.reward.max});
            }) &&
        powerChart(report, folder / "power.png");
    if (!written) error = "cannot write the charts into \"" + folder.string() + "\"";
    return written;
}

}  // namespace ys
