// Entry point of pelvaro-convert.
#include <iostream>
#include <string>
#include <vector>

#include "converter.h"

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    pelvaro::TConverterStreams streams;
    streams.Errors = &std::cerr;
    return pelvaro::RunConverter(arguments, streams);
}
