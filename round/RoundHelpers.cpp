/*
 * Formats a score as percentage text, so 87.46 becomes 87.5%.
 */
#include "round/RoundHelpers.h"

#include <cstdio>

namespace roundui {

std::string formatScore(float score) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.1f%%", static_cast<double>(score));
    return buffer;
}

} // namespace roundui
