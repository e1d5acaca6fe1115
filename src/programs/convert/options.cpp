// The converter's command line.
#include "options.h"

namespace pelvaro::convert {

const char* const kUsage =
    "Usage: pelvaro-convert INPUT [-o OUTPUT] [--table]\n"
    "Converts focal mechanisms (strike, dip and rake as the first three numbers\n"
    "of each line) into KFL fault-slip data: dip direction and dip of the fault\n"
    "plane, azimuth and plunge of the slip line, and the sense of slip, one line\n"
    "per fault ended by CR LF.\n"
    "\n"
    "  INPUT               the input file; - reads standard input\n"
    "  -o, --output FILE   write to FILE instead of standard output (- is\n"
    "                      standard output); a regular file is replaced only\n"
    "                      once the whole conversion has succeeded (see below)\n"
    "  --table             write the table of the desktop window instead: a\n"
    "                      header row, then one row per record (row number and\n"
    "                      the eight values), tab-separated\n"
    "  -h, --help          show this help and exit\n"
    "  --version           show the version and exit\n"
    "\n"
    "The decimal separator of the numbers written comes from the locale\n"
    "(LC_ALL, LC_NUMERIC, LANG), as in the desktop program; the input always\n"
    "uses the point.\n"
    "\n"
    "The output goes to a new file beside FILE, renamed over it at the end,\n"
    "with FILE's permissions, owner and group. A symbolic link is followed\n"
    "(also one to a missing file): the file it leads to is replaced or created.\n"
    "FILE is written in place instead, after the whole conversion, when it has\n"
    "other names (hard links), when its owner or group cannot be kept, or when\n"
    "no file can be created in its folder; only a failed write can then leave\n"
    "it partly written. A named pipe is written only while a program reads it.\n"
    "\n"
    "Exit status: 0 on success; 1 when the input cannot be read or holds an\n"
    "invalid number, or the output cannot be written (no output file is then\n"
    "created or changed, but for a failed write in place); 2 for a usage error.\n"
    "\n"
    "Example:\n"
    "  pelvaro-convert faults.txt -o faults.kfl\n"
    "  pelvaro-convert faults.txt --table\n";

// Fills options; returns an empty text, or the usage error.
std::string ParseArguments(const std::vector<std::string>& arguments, TOptions& options) {
    bool onlyOperands = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        const bool isOption = !onlyOperands && a.size() > 1 && a[0] == '-';
        if (!isOption) {
            if (options.HaveInput) return "more than one input file given ('" + options.Input + "' and '" + a + "')";
            options.Input = a;
            options.HaveInput = true;
        } else if (a == "--") {
            onlyOperands = true;
        } else if (a == "-o" || a == "--output") {
            if (i + 1 == arguments.size()) return "option '" + a + "' needs a file name";
            options.Output = arguments[++i];
            options.HaveOutput = true;
        } else if (a.rfind("--output=", 0) == 0) {
            options.Output = a.substr(9);
            options.HaveOutput = true;
        } else if (a.rfind("-o", 0) == 0) {
            options.Output = a.substr(2);
            options.HaveOutput = true;
        } else if (a == "--table") {
            options.Table = true;
        } else if (a == "-h" || a == "--help") {
            options.Help = true;
        } else if (a == "--version") {
            options.Version = true;
        } else {
            return "unknown option '" + a + "'";
        }
    }
    if (!options.HaveInput && !options.Help && !options.Version) return "no input file given";
    return {};
}

}  // namespace pelvaro::convert
