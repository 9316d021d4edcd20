/*
 * Passes the arguments and standard streams to runCli and returns its result.
 */
#include <iostream>

#include "app/Cli.h"

int main(int argc, char** argv) {
    return ys::app::runCli(argc, argv, std::cout, std::cerr);
}
