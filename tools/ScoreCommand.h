#pragma once
#include <iosfwd>
#include <span>
#include <string>

// soundalike-score [OPTION]... ORIGINAL IMITATION...
// args are the arguments after the program name; a file named "-" is read whole from in.
// Prints one line per imitation, in order. Returns the exit status: 0 on success, 1 when a
// sound cannot be read or scored, 2 for bad arguments.
int runScoreCommand(std::span<const std::string> args, std::istream& in, std::ostream& out,
                    std::ostream& err);
