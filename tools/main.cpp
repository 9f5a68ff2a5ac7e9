#include <iostream>
#include <string>
#include <vector>

#include "engine/ProgramOutput.h"
#include "tools/ScoreCommand.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    // A score that did not reach its reader (a full disk, a closed pipe) is a failure.
    return engine::checkedExitStatus("soundalike-score",
                                     runScoreCommand(args, std::cin, std::cout, std::cerr));
}
