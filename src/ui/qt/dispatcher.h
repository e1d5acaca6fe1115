// The one dispatcher of the Qt layer: every handler that Qt calls (menu
// commands, buttons, close and locale events) runs through it, so no error
// ever reaches Qt's event loop; an escaping error goes to the general error
// handler and the program goes on.
#pragma once

#include <functional>

namespace pelvaro::qt {

// Runs handler with the arithmetic unit set up afresh; ends the busy cursor
// when the handler has returned or failed. Returns true when it ran to its end.
bool Dispatch(const std::function<void()>& handler) noexcept;

}  // namespace pelvaro::qt
