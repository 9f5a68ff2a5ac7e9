#pragma once
#include <iosfwd>
#include <span>
#include <string>

// soundalike-score [--accuracy basic|standard|detailed] [--difficulty easy|medium|hard]
//                  [--no-trim] [--json] ORIGINAL IMITATION
// args are the arguments after the program name. Returns the exit status: 0 on success,
// 1 when a sound cannot be read or scored, 2 for bad arguments.
int runScoreCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err);
