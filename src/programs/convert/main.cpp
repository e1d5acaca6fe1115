// Entry point of pelvaro-convert.
#include <iostream>
#include <string>
#include <vector>

#include "converter.h"
#include "platform/file_system.h"
#include "platform/messages.h"

int main(int argc, char** argv) {
    // Standard streams are set up before anything is read or written, and RunConverter's result
    // becomes the exit status.
    pelvaro::UseBinaryStandardStreams();
    const std::vector<std::string> arguments = pelvaro::ProgramArguments(argc, argv);
    pelvaro::TConverterStreams streams;
    // Only the error stream is set here; the other members keep their defaults.
    streams.Errors = &pelvaro::MessageStream();
    return pelvaro::RunConverter(arguments, streams);
}
