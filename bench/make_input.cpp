// Writes a generated input file for the timing script:
//   pelvaro-make-input COUNT FILE [SEED]
#include <cstdio>
#include <cstdlib>

#include "generated_input.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: pelvaro-make-input COUNT FILE [SEED]\n");
        return 2;
    }
    const long long count = std::atoll(argv[1]);
    const unsigned seed = argc > 3 ? static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10)) : 20240611u;
    if (!pelvaro::bench::WriteGeneratedInput(argv[2], count, seed)) {
        std::perror(argv[2]);
        return 1;
    }
    return 0;
}
