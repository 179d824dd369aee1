/*
 * Passes the arguments after the program name, with the standard output and error streams, to
 * RunHost and exits with its result.
 */
#include <iostream>
#include <string>
#include <vector>

#include "host/commands/RunHost.h"

int main(int argc, char** argv)
{
    return RunHost(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
