// The message box of the core: operations that must tell the user something
// and then go on (the zero-length vector) call ShowMessage, and each program
// installs the handler that shows it (a dialog, a line on standard error).
#pragma once

#include <functional>
#include <string_view>

namespace pelvaro {

using MessageHandler = std::function<void(std::string_view text)>;

// Installs the handler and returns the one it replaces. An empty handler
// restores the default, which writes the text as a line to standard error.
MessageHandler SetMessageHandler(MessageHandler handler);

// Shows a message and returns once the user has seen it.
void ShowMessage(std::string_view text);

}  // namespace pelvaro
