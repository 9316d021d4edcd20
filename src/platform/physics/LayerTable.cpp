/*
 * Holds for each layer a 32-bit mask of the layers it meets, and reads such a table from JSON.
 * Everything starts out meeting; parse then takes the names and clears the listed pairs through
 * setMeets, which keeps both directions equal. Parsing goes on after a bad entry, so one read can
 * report several problems, and the caller gets a complete table either way.
 */
#include "platform/physics/LayerTable.h"

#include "platform/data/JsonFile.h"
#include "platform/scene/ReadContext.h"

namespace ys {

LayerTable::LayerTable() {
    masks_.fill(0xFFFFFFFFu);
}

bool LayerTable::meets(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return (masks_[static_cast<std::size_t>(a)] & LayerMask::of(b).bits) != 0;
}

LayerMask LayerTable::maskOf(int layer) const {
    if (layer < 0 || layer > 31) return {};
    return LayerMask(masks_[static_cast<std::size_t>(layer)]);
}

// The pair is changed in both masks, so meets(a, b) and meets(b, a) agree. Clearing 8 and 12
// removes 0x1000 from mask 8 and 0x100 from mask 12; for a == b both references name the same
// mask. A number out of range changes nothing.
void LayerTable::setMeets(int a, int b, bool meet) {
    if (a < 0 || a > 31 || b < 0 || b > 31) return;
    auto& ma = masks_[static_cast<std::size_t>(a)];
    auto& mb = masks_[static_cast<std::size_t>(b)];
    if (meet) {
        ma |= LayerMask::of(b).bits;
        mb |= LayerMask::of(a).bits;
    } else {
        ma &= ~LayerMask::of(b).bits;
        mb &= ~LayerMask::of(a).bits;
    }
}

const std::string& LayerTable::name(int layer) const {
    // Returned by reference, so the empty name has to outlive the call.
    static const std::string none;
    return layer >= 0 && layer < 32 ? names_[static_cast<std::size_t>(layer)] : none;
}

namespace {

bool isLayer(const nlohmann::json& j) {
    return j.is_number_integer() && j.get<std::int64_t>() >= 0 && j.get<std::int64_t>() <= 31;
}

}  // namespace

LayerTable LayerTable::parse(const std::string& text, const std::string& displayFile,
                             std::vector<std::string>& errors) {
    LayerTable table;
    ReadContext ctx(errors, displayFile);
    JsonProblem problem;
    nlohmann::json doc = parseJson(text, problem);
    if (doc.is_discarded()) {
        // Without a document there is nothing to go through; the caller gets the default table and
        // the error line.
        errors.push_back(problem.in(displayFile));
        return table;
    }
    if (!doc.is_object()) {
        ctx.expected("an object with \"names\" and \"ignore\"", doc);
        return table;
    }
    for (const auto& [key, value] : doc.items()) {
        if (key != "names" && key != "ignore") {
            auto step = ctx.at(key);
            ctx.fail("unknown key \"" + key + "\" (expected \"names\" or \"ignore\")");
        }
    }
    if (auto it = doc.find("names"); it != doc.end()) {
        auto step = ctx.at("names");
        if (!it->is_object()) {
            ctx.expected("an object of layer numbers to names", *it);
        } else {
            for (const auto& [key, value] : it->items()) {
                auto at = ctx.at(key);
                int layer = -1;
                try {
                    std::size_t used = 0;
                    layer = std::stoi(key, &used);
                    // stoi stops at the first character it can't use: "7x" gives 7 with one of two
                    // characters used, so it is turned down. Text such as "abc" or a number too
                    // big for int throws and ends as -1 too.
                    if (used != key.size()) layer = -1;
                } catch (const std::exception&) {
                    layer = -1;
                }
                if (layer < 0 || layer > 31) {
                    ctx.fail("\"" + key + "\" is not a layer number from 0 to 31");
                } else if (!value.is_string()) {
                    ctx.expected("a string", value);
                } else {
                    table.names_[static_cast<std::size_t>(layer)] = value.get<std::string>();
                }
            }
        }
    }
    if (auto it = doc.find("ignore"); it != doc.end()) {
        auto step = ctx.at("ignore");
        if (!it->is_array()) {
            ctx.expected("a list of [layer, layer] pairs", *it);
        } else {
            for (std::size_t i = 0; i < it->size(); ++i) {
                auto at = ctx.at(i);
                const auto& pair = (*it)[i];
                if (!pair.is_array() || pair.size() != 2 || !isLayer(pair[0]) || !isLayer(pair[1])) {
                    ctx.expected("[layer, layer] with layers from 0 to 31", pair);
                    continue;
                }
                // Both numbers are known to be from 0 to 31 here, so narrowing to int loses
                // nothing.
                table.setMeets(pair[0].get<int>(), pair[1].get<int>(), false);
            }
        }
    }
    return table;
}

LayerTable LayerTable::load(const std::filesystem::path& file, const std::string& displayFile,
                            std::vector<std::string>& errors) {
    std::string why;
    const std::optional<std::string> text = readDataFile(file, why);
    if (!text) {
        errors.push_back(displayFile + ": cannot read the layer table (" + why + ")");
        return {};
    }
    return parse(*text, displayFile, errors);
}

}  // namespace ys
