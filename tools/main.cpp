#include <iostream>
#include <string>
#include <vector>

#include "tools/ScoreCommand.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return runScoreCommand(args, std::cout, std::cerr);
}
