// The dispatcher of window handlers.
#include "commands/dispatch.h"

#include <cstdio>
#include <exception>

#include "platform/errors.h"

namespace pelvaro::ui {

namespace {

void Report(const ErrorReporter& report, const std::string& message) noexcept {
    try {
        report(ErrorReportText(message));
    } catch (const std::exception& e) {
        // The error box itself failed: the event loop must still not see it.
        std::fprintf(stderr, "%s\n%s\n", message.c_str(), e.what());
    } catch (...) {
        std::fprintf(stderr, "%s\n", message.c_str());
    }
}

}  // namespace

bool DispatchHandler(const std::function<void()>& handler, const ErrorReporter& report) noexcept {
    try {
        handler();
        return true;
    } catch (const std::exception& e) {
        Report(report, e.what());
    } catch (...) {
        Report(report, kUnknownErrorText);
    }
    return false;
}

}  // namespace pelvaro::ui
