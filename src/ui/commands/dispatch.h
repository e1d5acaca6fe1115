// The one way a window handler runs: an error escaping the handler ends it
// and is handed to the general error handler, never to the event loop.
#pragma once

#include <functional>
#include <string>

namespace pelvaro::ui {

// Shows the text of an escaped error (the general error handler's box).
using ErrorReporter = std::function<void(const std::string& text)>;

// Text reported for an escaping object that is not a std::exception.
inline constexpr const char* kUnknownErrorText = "Unknown error";

// Runs handler. An exception escaping it is reported by report with the text
// ErrorReportText makes of its message. Returns true when the handler ran to
// its end. Nothing escapes, not even from report.
bool DispatchHandler(const std::function<void()>& handler, const ErrorReporter& report) noexcept;

}  // namespace pelvaro::ui
