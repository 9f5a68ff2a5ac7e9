#pragma once
#include "tools/SoundFile.h"

// Everything done to a sound between reading it and analysing it. The game trims the
// silence around recordings; when trim is false the samples are scored exactly as read.
void prepareSamples(SoundData& sound, bool trim);
