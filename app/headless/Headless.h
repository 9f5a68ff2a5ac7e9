#pragma once

// `soundalike --headless --script FILE [--data-dir DIR]` plays the real scene on a clock
// that runs as fast as the machine allows, one scripted action per line;
// `soundalike --headless --dump-scene` lists every control with its operation.
// Returns the process's exit code.
int runHeadless(int argc, char** argv);
