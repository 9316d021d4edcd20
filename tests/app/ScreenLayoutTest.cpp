/*
 * Runs the shipped Level1 at several screen shapes and checks where its UI is drawn, in pixels
 * with y down. A test builds a Level1OnScreen, brings up one screen, lists what should be visible
 * as Elements holding object paths, and lets measure() fill in their boxes over some frames.
 * expectApart() then checks those boxes against the screen edges, the banner strip and each other,
 * so it has to come after measure(). Further tests at the end check the coin counter's text, the
 * power label during a scripted run, and the size and contrast of the gates' year lines.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/AppContext.h"
#include "platform/core/SceneObject.h"
#include "platform/input/InputSystem.h"
#include "platform/input/ScriptedInput.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/Device.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"
#include "platform/world/World.h"
#include "rig/PowerLabelFade.h"
#include "services/Notification.h"

namespace ys::app {
namespace {

/// A screen shape the game must lay out well.
struct Shape {
    const char* name;
    int width;
    int height;
    // A square screen counts as portrait, since the comparison is strict.
    [[nodiscard]] bool landscape() const { return width > height; }
};
// GoogleTest finds this by argument-dependent lookup and prints the shape's name in place of its
// raw bytes when a parameterized test fails.
void PrintTo(const Shape& s, std::ostream* os) {
    *os << s.name;
}

// Tests further down pick entries 0 and 3 by index as their portrait and landscape screens, so a
// new shape belongs at the end. The 16:9 entry is the one for which landscape() holds.
const Shape kShapes[] = {
    {"9:16", 1080, 1920},
    {"9:19.5", 1080, 2340},
    {"3:4", 1536, 2048},
    {"16:9", 1920, 1080},
};

/// A screen box in pixels, y down.
struct Box {
    // The box starts inside out, so the first point added becomes both its min and its max.
    Vec2 min{std::numeric_limits<float>::max()};
    Vec2 max{std::numeric_limits<float>::lowest()};
    void add(Vec2 p) {
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
    // Adding an empty box would bring in its two extreme starting values and stretch this one over
    // the whole float range, so check empty() first where a box may have had no points.
    void add(const Box& b) {
        add(b.min);
        add(b.max);
    }
    // A single point is not empty, because min equal to max passes both comparisons.
    [[nodiscard]] bool empty() const { return !(min.x <= max.x && min.y <= max.y); }
    // The comparisons are strict, so boxes that share just an edge do not overlap: 0 to 10 and 10
    // to 20 are apart, while 0 to 10 and 9 to 20 collide.
    [[nodiscard]] bool overlaps(const Box& o) const {
        return !empty() && !o.empty() && min.x < o.max.x && o.min.x < max.x && min.y < o.max.y &&
               o.min.y < max.y;
    }
};

/// One thing the player reads or taps: what the objects at these paths draw, a box for each
/// rectangle drawn.
struct Element {
    std::string name;
    std::vector<std::string> paths;
    // Index i stands for the same drawn rectangle from one measured frame to the next. It may also
    // be filled by hand, with no paths, for things that are not measured over frames.
    std::vector<Box> parts;

    // Parts that never received a point are left out. If nothing was drawn the result stays empty,
    // which expectApart() reports as not shown.
    [[nodiscard]] Box bounds() const {
        Box all;
        for (const Box& p : parts)
            if (!p.empty()) all.add(p);
        return all;
    }
    // Compares part with part, not bounds with bounds, so another element may sit in the gap
    // between two pieces of this one, as between the arrows of the swipe hint.
    [[nodiscard]] bool overlaps(const Element& other) const {
        for (const Box& a : parts)
            for (const Box& b : other.parts)
                if (a.overlaps(b)) return true;
        return false;
    }
};

/// The shipped Level1 on a screen of one shape, settled on its start screen; or played from
/// its first frame by the input script in `script` (a file of tests/fixtures/cli).
struct Level1OnScreen {
    // The screen size and the script are both in place before the scene loads, so Level1 starts
    // with them. With a script no frame is run here: the caller steps the world itself and sees
    // the run from its first frame. Without one, 0.7 s pass before the constructor returns.
    explicit Level1OnScreen(const Shape& s, const std::string& script = "")
        : shape(s), app(options(), Reproducible::Yes), world(*app.world) {
        Device::of(world).setScreenSize(s.width, s.height);
        screen = Vec2(static_cast<float>(s.width), static_cast<float>(s.height));
        if (!script.empty()) {
            std::ifstream file(std::string(YEARSHOT_FIXTURES) + "/cli/" + script);
            std::ostringstream text;
            text << file.rdbuf();
            std::vector<std::string> errors;
            EXPECT_TRUE(InputSystem::of(world).addSource<ScriptedInput>().readJsonLines(text.str(), script,
                                                                                        screen, errors));
        }
        EXPECT_TRUE(world.scenes().loadScene("Level1"));
        // The rig's first model has grown in.
        if (script.empty()) world.runFor(0.7);
    }
    static CommonOptions options() {
        CommonOptions o;
        o.assets = YEARSHOT_SOURCE_DIR "/assets";
        return o;
    }

    // The part before the first slash names a root and the rest is looked up below it:
    // "Canvas/RunScreen/Power" finds the root "Canvas", then its child path "RunScreen/Power". If
    // a root of that name lacks the child, the search goes on to the next root, so roots may share
    // a name.
    SceneObject& object(const std::string& path) const {
        const auto slash = path.find('/');
        for (const auto& root : world.roots()) {
            if (root->name() != path.substr(0, slash)) continue;
            if (slash == std::string::npos) return *root;
            if (SceneObject* found = root->findChild(path.substr(slash + 1))) return *found;
        }
        // The result is a reference, so there is nothing to return for a missing object. The
        // failure is recorded with the path, then the throw ends the test.
        ADD_FAILURE() << "Level1 has no " << path;
        throw std::runtime_error("Level1 has no " + path);
    }

    /// Only this screen of the four shows, as the level controller leaves it.
    void show(const std::string& name) {
        // The four names are the complete set this switches between. The coin counter hangs
        // directly under Canvas and so is not hidden here.
        for (const char* s : {"StartScreen", "RunScreen", "WinScreen", "FailScreen"})
            object(std::string("Canvas/") + s).setActive(name == s);
        if (name == "WinScreen") object("Canvas/WinScreen/NormalClaim").setActive(true);
        // One frame runs with the new screen active before a caller measures it.
        world.runFrame();
    }

    /// What the object draws, on the screen.
    Box drawn(const SceneObject& o) const {
        std::vector<Vec3> corners;
        UiSystem::of(world).drawnCorners(o, screen, corners);
        Box b;
        for (const Vec3& c : corners) b.add(Vec2(c));
        return b;
    }

    /// The elements' parts over `seconds` of frames, so pulses and swipes count at their widest.
    void measure(std::vector<Element>& elements, double seconds) {
        std::vector<Vec3> corners;
        for (double t = 0.0; t < seconds; t += 2.0 / 60.0) {
            for (Element& e : elements) {
                // Cleared once per element and not per path, so the corners of an element with
                // several paths gather in one list.
                corners.clear();
                for (const std::string& path : e.paths)
                    UiSystem::of(world).drawnCorners(object(path), screen, corners);
                // Four corners make one rectangle: corners 0 to 3 go to part 0 and 4 to 7 to part
                // 1. The list never shrinks, so a rectangle that is drawn in just some of the
                // frames keeps its box.
                e.parts.resize(std::max(e.parts.size(), corners.size() / 4));
                for (std::size_t i = 0; i < corners.size(); ++i) e.parts[i / 4].add(Vec2(corners[i]));
            }
            world.runFrames(2);
        }
    }

    /// The notice at every place and with every picture its pop-up may give it, at full size.
    Box everyNotice() {
        auto* notice = Notification::instance;
        if (notice == nullptr) {
            ADD_FAILURE() << "Level1 has no notice";
            return {};
        }
        Transform& t = notice->transform();
        auto& image = *notice->object().getComponent<UiImage>();
        Box all;
        // The last picture is never shown.
        for (std::size_t p = 0; p + 1 < std::max<std::size_t>(notice->nots.size(), 2); ++p) {
            // With five pictures p runs from 0 to 3; with two it stays at 0. The native size is
            // set after each change because the pictures may differ in size, and the box has to
            // cover the largest.
            image.picture = notice->nots[p];
            image.setNativeSize();
            for (float x : {-400.0f, 399.0f})
                for (float y : {400.0f, 799.0f}) {
                    // No frame runs between placing the notice and measuring it, so its own
                    // movement cannot shift it first.
                    t.setLocalPosition(Vec3(x, y, 0.0f));
                    t.setLocalScale(Vec3(1.0f));
                    all.add(drawn(notice->object()));
                }
        }
        // Parks the notice far below the band it was just measured in.
        t.setLocalPosition(Vec3(0.0f, -3000.0f, 0.0f));
        return all;
    }

    /// Where the rig's models are drawn.
    Box rig() const {
        const Camera* camera = Camera::main(world);
        Box b;
        if (camera == nullptr) return b;
        object("Player").forEachInHierarchy(
            [&](SceneObject& o) {
                const auto* renderer = o.getComponent<MeshRenderer>();
                if (renderer == nullptr || !renderer->enabled()) return;
                const Aabb box = renderer->bounds();
                // A renderer with no extent would add just a point to the box, not a drawn model.
                if (box.size() == Vec3(0.0f)) return;
                // Each bit of the number picks min or max on one axis: corner 5, binary 101, takes
                // max x, min y and max z. All eight are projected because, depending on the view,
                // any of them may end up outermost on the screen.
                for (int corner = 0; corner < 8; ++corner) {
                    const Vec3 p((corner & 1) != 0 ? box.max.x : box.min.x,
                                 (corner & 2) != 0 ? box.max.y : box.min.y,
                                 (corner & 4) != 0 ? box.max.z : box.min.z);
                    b.add(Vec2(camera->worldToScreen(p)));
                }
            },
            Inactive::Skip);
        return b;
    }

    /// Every element on the screen, clear of the banner strip (the bottom tenth), and no two
    /// over each other.
    void expectApart(const std::vector<Element>& elements, const std::string& screenName) const {
        // On a 1920 pixel high screen the strip starts at 1728. This limit lies above the bottom
        // edge, which is why the off-screen check below tests just the other three sides.
        const float bannerTop = screen.y * 0.9f;
        for (std::size_t i = 0; i < elements.size(); ++i) {
            const Element& a = elements[i];
            const Box box = a.bounds();
            // An element without a box would pass the comparisons that follow for the wrong
            // reason. The ASSERT leaves this function only: later elements go unchecked, but the
            // calling test continues.
            ASSERT_FALSE(box.empty()) << "at " << shape.name << " " << a.name << " is not shown";
            EXPECT_TRUE(box.min.x >= 0.0f && box.max.x <= screen.x && box.min.y >= 0.0f)
                << "at " << shape.name << " " << a.name << " on the " << screenName << " runs off the screen";
            EXPECT_LE(box.max.y, bannerTop) << "at " << shape.name << " " << a.name << " on the "
                                            << screenName << " sits under the banner strip";
            // Starting at i + 1 visits each pair once and never compares an element with itself.
            for (std::size_t j = i + 1; j < elements.size(); ++j)
                EXPECT_FALSE(a.overlaps(elements[j])) << "at " << shape.name << " " << a.name << " and "
                                                      << elements[j].name << " overlap on the " << screenName;
        }
    }

    // Held by reference, so the Shape passed in has to outlive this object.
    const Shape& shape;
    // Declared before world, which is bound to the World this owns; members are initialized in
    // order of declaration.
    AppContext app;
    World& world;
    Vec2 screen{0.0f};
};

// Lies outside the four screens that show() switches, so the tests list it among the elements of
// the start, run, win and fail screens alike.
const std::string kCoinCounter = "Canvas/CoinCounter";

class ScreenLayout : public ::testing::TestWithParam<Shape> {};

TEST_P(ScreenLayout, TheStartScreenKeepsItsPartsApartAndInLandscapeOffTheRig) {
    Level1OnScreen level(GetParam());
    const std::string start = "Canvas/StartScreen/";
    const std::string hint = start + "TapToPlay/Hint/";
    std::vector<Element> elements = {
        {"the title", {start + "Logo"}, {}},
        {"the level strip", {start + "LevelStrip"}, {}},
        {"the coin counter", {kCoinCounter}, {}},
        {"TAP TO PLAY", {hint + "Call"}, {}},
        {"the swipe hint",
         {hint + "Swipe Track", hint + "Left Arrow", hint + "Right Arrow", hint + "Hand"},
         {}},
        {"the power card", {start + "Shop/PowerUpgrade"}, {}},
        {"the loot card", {start + "Shop/LootUpgrade"}, {}},
        {"the settings gear", {start + "Settings/Gear"}, {}},
    };
    // The swipe is the longest loop.
    level.measure(elements, 1.6);
    if (GetParam().landscape()) {
        // The rig is taken as it stands after measure(), as one box around its models. The
        // assertion below keeps an empty box from passing for a clear view.
        const Element rig{"the rig", {}, {level.rig()}};
        ASSERT_FALSE(rig.bounds().empty());
        for (const Element& e : elements)
            EXPECT_FALSE(e.overlaps(rig)) << "at " << GetParam().name << " " << e.name << " covers the rig";
    }
    level.expectApart(elements, "start screen");
}

TEST_P(ScreenLayout, TheSettingsPanelFitsOnTheScreenWithItsPartsApart) {
    Level1OnScreen level(GetParam());
    const std::string card = "Canvas/StartScreen/Settings/Panel/Card/";
    // The start screen is already up, so the panel is opened on top of it without show().
    level.object("Canvas/StartScreen/Settings/Panel").setActive(true);
    std::vector<Element> elements = {
        {"SETTINGS", {card + "Header"}, {}},
        {"the haptics switch", {card + "Haptics"}, {}},
        {"the reduced-motion switch", {card + "ReducedMotion"}, {}},
        {"CLOSE", {card + "Close"}, {}},
    };
    level.measure(elements, 0.1);
    level.expectApart(elements, "settings panel");

    // The card's back is left out of the elements because they lie on it by design. They are
    // tested for lying inside it instead.
    const Box back = level.drawn(level.object(card + "Back"));
    for (const Element& e : elements) {
        const Box box = e.bounds();
        EXPECT_TRUE(box.min.x >= back.min.x && box.max.x <= back.max.x && box.min.y >= back.min.y &&
                    box.max.y <= back.max.y)
            << "at " << GetParam().name << " " << e.name << " sticks out of the card";
    }
    // Each label stays clear of its switch, at its own size.
    for (const char* row : {"Haptics", "ReducedMotion"}) {
        const std::string path = card + row;
        EXPECT_FALSE(level.drawn(level.object(path + "/Label"))
                         .overlaps(level.drawn(level.object(path + "/Switch/Off"))))
            << "at " << GetParam().name << " " << row;
        // Asks for the size the text needs when given the rectangle's width. Needing more than
        // that width means the label would be shrunk to fit, which a check of the drawn box alone
        // could miss.
        auto& label = *level.object(path + "/Label").getComponent<Text>();
        const Vec2 rect = level.object(path + "/Label").getComponent<UiRect>()->size();
        EXPECT_LE(UiSystem::of(level.world).textSize(label, rect.x).x, rect.x) << row << " is drawn smaller";
    }
}

TEST_P(ScreenLayout, TheRunScreenKeepsItsPartsApartAndTheNoticeLandsClearOfTheTopBar) {
    Level1OnScreen level(GetParam());
    level.show("RunScreen");
    // The multiplier rests at scale 0 until the finish run pops it.
    level.object("Canvas/RunScreen/Multiplier").transform().setLocalScale(Vec3(1.0f));
    std::vector<Element> elements = {
        {"the progress bar", {"Canvas/RunScreen/Progress"}, {}},
        {"the coin counter", {kCoinCounter}, {}},
        {"the bonus multiplier", {"Canvas/RunScreen/Multiplier"}, {}},
        {"the power label", {"Canvas/RunScreen/Power"}, {}},
        {"the evolution bar", {"Canvas/RunScreen/YearBar"}, {}},
    };
    level.measure(elements, 0.1);
    // The notice gets its box by hand, since it has to cover the landing places and not the frames
    // of one run. As it is a single box, an element anywhere in the area the notice can reach
    // fails the check.
    elements.push_back({"the notice (wherever it lands)", {}, {level.everyNotice()}});
    level.expectApart(elements, "run screen");
}

TEST_P(ScreenLayout, TheWinScreenKeepsItsPartsApart) {
    Level1OnScreen level(GetParam());
    level.show("WinScreen");
    const std::string win = "Canvas/WinScreen/";
    std::vector<Element> elements = {
        {"the stars", {win + "Stars"}, {}},
        {"LEVEL", {win + "Title"}, {}},
        {"COMPLETED!", {win + "Subtitle"}, {}},
        {"the five-fold claim", {win + "ClaimAd"}, {}},
        {"the plain claim", {win + "NormalClaim"}, {}},
        {"the coin counter", {kCoinCounter}, {}},
    };
    // The plain claim is measured as well because show() turns it on for this screen.
    level.measure(elements, 1.2);
    level.expectApart(elements, "win screen");
}

TEST_P(ScreenLayout, TheFailScreenKeepsItsPartsApart) {
    Level1OnScreen level(GetParam());
    level.show("FailScreen");
    const std::string fail = "Canvas/FailScreen/";
    std::vector<Element> elements = {
        {"the fail badge", {fail + "Badge"}, {}}, {"FAILED", {fail + "Title"}, {}},
        {"the hint", {fail + "Hint"}, {}},        {"RETRY", {fail + "Retry"}, {}},
        {"the coin counter", {kCoinCounter}, {}},
    };
    level.measure(elements, 0.9);
    level.expectApart(elements, "fail screen");
}

// GoogleTest accepts only letters, digits and underscores in a generated name, and the names must
// differ: "9:19.5" becomes "aspect_9_19_5".
INSTANTIATE_TEST_SUITE_P(Shapes, ScreenLayout, ::testing::ValuesIn(kShapes), [](const auto& param) {
    std::string n = param.param.name;
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return "aspect_" + n;
});

TEST(ScreenLayout, TheCoinCounterFitsSevenDigitsBesideItsCoin) {
    Level1OnScreen level(kShapes[0]);
    SceneObject& count = level.object(kCoinCounter + "/Coincount");
    auto& text = *count.getComponent<Text>();
    // Seven digits are written straight into the component and no frame is run afterwards, so
    // nothing in the world can put the real count back before the measuring.
    text.text = "9999999";
    const Vec2 rect = count.getComponent<UiRect>()->size();
    const Vec2 needs = UiSystem::of(level.world).textSize(text, rect.x);
    EXPECT_LE(needs.x, rect.x) << "seven digits are drawn smaller than the counter's type";
    EXPECT_LE(needs.y, rect.y);

    const Box number = level.drawn(count);
    const Box coin = level.drawn(level.object(kCoinCounter + "/Coin"));
    std::vector<Vec3> pill;
    UiSystem::of(level.world).drawnCorners(level.object(kCoinCounter), level.screen, pill);
    Box back;
    // Takes just the first four corners, one rectangle, as the counter's backing. Rectangles
    // listed after it must not widen the limits the number is held to.
    for (std::size_t i = 0; i < 4; ++i) back.add(Vec2(pill[i]));
    EXPECT_FALSE(number.overlaps(coin));
    EXPECT_GE(number.min.x, back.min.x);
    EXPECT_LE(number.max.x, back.max.x);
}

TEST(ScreenLayout, ThePowerLabelNeverShowsOverAGateLabelThroughLevel1) {
    for (const Shape& shape : {kShapes[0], kShapes[3]}) {
        // Given a script, the level has not run a frame yet, so the loop below steps it from time
        // 0.
        Level1OnScreen level(shape, "level1_good_gates.jsonl");
        SceneObject& power = level.object("Canvas/RunScreen/Power");
        const auto& fade = *power.getComponent<PowerLabelFade>();
        const auto& group = *power.getComponent<CanvasGroup>();
        std::vector<Canvas*> canvases;
        int met = 0;
        // Through the gates to the finish line.
        while (level.world.time() < 26.0f) {
            level.world.runFrame();
            const Box shown = level.drawn(power);
            gatherCanvases(level.world, canvases);
            for (Canvas* canvas : canvases) {
                const SceneObject& label = canvas->object();
                // A gate's label is a world-space canvas whose direct parent carries the "Door"
                // tag; the other canvases are passed over.
                if (canvas->space != CanvasSpace::World || label.parent() == nullptr ||
                    !label.parent()->compareTag("Door"))
                    continue;
                const PowerLabelFade::Box box = fade.labelBox(label);
                // Rebuilt as this file's Box to use its overlap test against the power label's
                // drawn box from the same frame.
                if (!Box{box.min, box.max}.overlaps(shown)) continue;
                ++met;
                // Exactly zero is demanded: a label still halfway through its fade counts as
                // showing.
                EXPECT_EQ(group.alpha, 0.0f)
                    << "at " << shape.name << ", " << level.world.time()
                    << " s into Level1, the power label shows over the label of " << label.parent()->path();
            }
        }
        // Guards against an empty pass. If the script stopped steering past the gates, the loop
        // would find no overlap and check nothing.
        EXPECT_GT(met, 0) << "at " << shape.name << " no gate's label came past the power label";
    }
}

/// WCAG's relative luminance and contrast ratio of sRGB colours.
float luminance(Vec3 c) {
    // Undoes the sRGB curve, so the channels have to be in the range 0 to 1. The weights below add
    // up to 1, which gives white a luminance of 1 and black 0.
    const auto linear = [](float v) {
        return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
    };
    return 0.2126f * linear(c.r) + 0.7152f * linear(c.g) + 0.0722f * linear(c.b);
}
float contrast(Vec3 a, Vec3 b) {
    // The 0.05 keeps the divisor above zero. White against black gives 1.05 / 0.05 = 21, in either
    // order of the arguments.
    const float la = luminance(a) + 0.05f;
    const float lb = luminance(b) + 0.05f;
    return std::max(la, lb) / std::min(la, lb);
}
// Plain alpha blending on an opaque background: white at alpha 0.25 over black gives 0.25 in each
// channel.
Vec3 over(const Color& top, Vec3 below) {
    return Vec3(top) * top.a + below * (1.0f - top.a);
}
// Takes "#rrggbb" or "#rrggbbaa"; the first character is skipped unread. "#ff8000" has 7
// characters and gets alpha 1, while "#ff800080" reads its alpha at index 7 as 128 / 255, about
// 0.5.
Color hexColour(const std::string& hex) {
    const auto byte = [&](std::size_t i) {
        return static_cast<float>(std::stoi(hex.substr(i, 2), nullptr, 16)) / 255.0f;
    };
    return Color(byte(1), byte(3), byte(5), hex.size() > 7 ? byte(7) : 1.0f);
}

TEST(GateLabels, TheYearLineFitsBetweenThePostsAndReadsOnBothGateColours) {
    std::ifstream file(YEARSHOT_SOURCE_DIR "/assets/materials.json");
    const nlohmann::json materials = nlohmann::json::parse(file);
    Level1OnScreen level(kShapes[0]);
    // The sliding gate shows its year line; the first pair has one gate of each colour.
    const struct {
        const char* gate;
        // The material's key in materials.json, paired with the gate by hand. A gate that changes
        // material in the scene needs its entry changed here too, or the contrast is worked out
        // for the wrong colour.
        const char* panel;
    } gates[] = {
        {"Gates/Sliding Gate", "Gate 1"}, {"Gates/Gates 1/Left", "Gate 1"}, {"Gates/Gates 1/Right", "Gate"}};
    for (const auto& g : gates) {
        const std::string gate = g.gate;
        SceneObject& year = level.object(gate + "/Label/Year");
        auto& text = *year.getComponent<Text>();
        if (text.text.empty()) text.text = "a whole century!";
        year.setActive(true);

        const Vec2 rect = year.getComponent<UiRect>()->size();
        const Vec2 needs = UiSystem::of(level.world).textSize(text, rect.x);
        EXPECT_LE(needs.x, rect.x) << gate << ": \"" << text.text << "\" is drawn smaller than its type";
        EXPECT_LE(needs.y, rect.y) << gate;

        std::vector<Vec3> corners;
        UiSystem::of(level.world).drawnCorners(year, level.screen, corners);
        ASSERT_EQ(corners.size(), 4u) << gate;
        // Corners 0 and 3 are the left side and 1 and 2 the right. They are compared with the
        // posts' bounds, so both are positions in the world here and not pixels.
        const float left = std::min(corners[0].x, corners[3].x);
        const float right = std::max(corners[1].x, corners[2].x);
        // The two posts' facing sides: the left post's largest x and the right post's smallest.
        const float inner = level.object(gate + "/Post Left").getComponent<MeshRenderer>()->bounds().max.x;
        const float outer = level.object(gate + "/Post Right").getComponent<MeshRenderer>()->bounds().min.x;
        EXPECT_GE(left, inner) << gate << ": the year line runs into the left post";
        EXPECT_LE(right, outer) << gate << ": the year line runs into the right post";

        // Over the gate's translucent panel, whatever shows through it.
        const Color panel = hexColour(materials.at(g.panel).at("color").get<std::string>());
        const auto* back = year.getComponent<UiImage>();
        ASSERT_NE(back, nullptr) << gate << ": the year line has no backing of its own";
        // Blends from the back forwards: the panel over what lies behind it, the line's backing
        // over that, then the text's colour against the result. White and black stand for the
        // extremes behind the gate, and 4.5 is WCAG's AA minimum for normal text.
        for (Vec3 behind : {Vec3(1.0f), Vec3(0.0f), Vec3(0.56f, 0.53f, 0.94f)})
            EXPECT_GE(contrast(Vec3(text.color), over(back->color, over(panel, behind))), 4.5f)
                << gate << " over " << behind.r << " " << behind.g << " " << behind.b;
    }
}

}  // namespace
}  // namespace ys::app
