// The routes that the core's steps take: the per-thread sine and cosine
// cache, the integer route of the number texts, the block scanner of the
// input reader, the double-precision route of the angular modulo and one test
// of the floating-point flags per record of a pass instead of one per step.
// Each fast route gives the same bytes as its plain route; the plain routes
// stay for the tests and benchmarks that compare the two. A caller hands the
// choice to the passes, the reader and the number texts; by default they take
// the fast routes.
#pragma once

namespace pelvaro {

struct TRoutes {
    bool SineCache = true;
    bool IntegerTexts = true;
    bool BlockScanner = true;
    bool ShortModulo = true;
    bool RecordChecks = true;

    static constexpr TRoutes Fast() { return TRoutes{}; }
    static constexpr TRoutes Plain() { return TRoutes{false, false, false, false, false}; }

    friend constexpr bool operator==(const TRoutes&, const TRoutes&) = default;
};

}  // namespace pelvaro
