// The routes that the core's steps take: the per-thread sine and cosine
// cache, the double-precision route of the sines and cosines rounded to
// single, the integer route of the number texts, the block scanner of the
// input reader and one test of the floating-point flags per record of a pass
// instead of one per step.
// Each fast route gives the same bytes as its plain route; the plain routes
// stay for the tests and benchmarks that compare the two. A caller hands the
// choice to the passes, the reader and the number texts; by default they take
// the fast routes.
#pragma once

namespace pelvaro {

// One byte, so that handing it down from step to step costs one register.
struct TRoutes {
    bool SineCache : 1 = true;
    bool IntegerTexts : 1 = true;
    bool BlockScanner : 1 = true;
    bool RecordChecks : 1 = true;
    bool DoubleSine : 1 = true;

    static constexpr TRoutes Fast() { return TRoutes{}; }
    static constexpr TRoutes Plain() { return TRoutes{false, false, false, false, false}; }

    friend constexpr bool operator==(const TRoutes&, const TRoutes&) = default;
};
static_assert(sizeof(TRoutes) == 1);

}  // namespace pelvaro
