#pragma once
// Usage events live beside the crash reports.
#include "engine/CrashReport.h"
