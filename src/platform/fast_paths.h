// Switches for the faster routes of the core: the per-thread sine and cosine
// cache, the integer route of the number texts, the block scanner of the
// input reader, the double-precision route of the angular modulo and one test
// of the floating-point flags per record of a pass instead of one per step. Each fast route gives the same bytes as its plain route; the
// plain routes stay for the tests that compare the two. Change the switches
// only while no conversion runs.
#pragma once

namespace pelvaro {

struct TFastPaths {
    bool SineCache = true;
    bool IntegerTexts = true;
    bool BlockScanner = true;
    bool ShortModulo = true;
    bool RecordChecks = true;
};

inline TFastPaths fastPaths;

}  // namespace pelvaro
