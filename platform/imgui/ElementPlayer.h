#pragma once
// Whose element it is: the player whose colour a name, a card or a result wears.
#include "platform/imgui/PlacedItem.h"

namespace platform {

// The player's number, or -1 for an element of nobody's.
int playerOf(const PlacedItem& item);

} // namespace platform
