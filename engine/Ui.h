#pragma once
// All UI elements: text, inputs, images, toggles, buttons, selectors, textures and sprites,
// animation players, particle effects, and the finder scripts use.
#include "engine/ui/Animation.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Find.h"
#include "engine/ui/Texture.h"
