#include "bot/BalancePlot.h"

namespace ys {

bool writeBalancePlots(const BalanceReport&, const std::filesystem::path&, std::string& error) {
    error = "no plots yet";
    return false;
}

}  // namespace ys
