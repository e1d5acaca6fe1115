// The place of a record in the messages and errors of the passes.
#include "conversion/record_place.h"

#include <optional>
#include <vector>

#include "mechanism/mechanism.h"
#include "platform/extended.h"
#include "platform/messages.h"

namespace pelvaro::conversion {

namespace {

// The plane the passes take for record i (given angles, or their auxiliary
// plane), with one of the given angles replaced by 0 where asked.
TDat PlaneOf(const TRecordPlaces& places, std::int32_t i, int zeroed = -1) {
    const TDat& given = places.Set->Data[static_cast<std::size_t>(i)];
    float angles[3] = {given.Strike, given.Dip, given.Rake};
    if (zeroed >= 0) angles[zeroed] = 0.0f;
    TDat d;
    if (places.Auxiliary) {
        const TPlaneAngles a = AuxiliaryPlane(angles[0], angles[1], angles[2]);
        d.Strike = a.Strike;
        d.Dip = a.Dip;
        d.Rake = a.Rake;
    } else {
        d.Strike = angles[0];
        d.Dip = angles[1];
        d.Rake = angles[2];
    }
    return d;
}

// Runs one pass's step on a copy; the failure, if any, with the messages.
struct TOutcome {
    std::exception_ptr Failure;
    std::vector<std::string> Messages;
};
TOutcome Step(TDat d, bool slip) {
    TOutcome outcome;
    TMessageCollector collector;
    ClearFloatingPointErrors();
    try {
        if (slip) {
            ComputeFaultPlane(d);
            ComputeSlipLine(d);
        } else {
            ComputeFaultPlane(d);
        }
    } catch (...) {
        outcome.Failure = std::current_exception();
    }
    ClearFloatingPointErrors();
    outcome.Messages = std::move(collector.Messages);
    return outcome;
}

// The first angle whose value alone causes what test finds.
template <class TTest>
int Culprit(const TRecordPlaces& places, std::int32_t i, const TTest& test) {
    for (int angle = 0; angle < 3; ++angle) {
        if (!test(PlaneOf(places, i, angle))) return angle;
    }
    return -1;
}

}  // namespace

void ReplayWithPlaces(const TRecordPlaces& places, std::int32_t first, std::int32_t last,
                      std::exception_ptr original) {
    // The fault-plane pass fails before any slip step has run.
    for (std::int32_t i = first; i <= last; ++i) {
        TOutcome o = Step(PlaneOf(places, i), false);
        if (!o.Failure) continue;
        const int angle = Culprit(places, i, [](const TDat& d) { return Step(d, false).Failure != nullptr; });
        throw EPlacedError(o.Failure, places.Name(i, angle));
    }
    for (std::int32_t i = first; i <= last; ++i) {
        TOutcome o = Step(PlaneOf(places, i), true);
        if (!o.Messages.empty()) {
            const int angle = Culprit(places, i, [](const TDat& d) { return !Step(d, true).Messages.empty(); });
            const std::string place = places.Name(i, angle);
            for (const std::string& message : o.Messages) ShowMessage(place + ": " + message);
        }
        if (!o.Failure) continue;
        const int angle = Culprit(places, i, [](const TDat& d) { return Step(d, true).Failure != nullptr; });
        throw EPlacedError(o.Failure, places.Name(i, angle));
    }
    if (original) std::rethrow_exception(original);
}

}  // namespace pelvaro::conversion
