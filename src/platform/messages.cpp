// Message handler installed by the program.
#include "platform/messages.h"

#include <cstdio>
#include <utility>

namespace pelvaro {

namespace {
MessageHandler& Installed() {
    static MessageHandler handler;
    return handler;
}
}  // namespace

MessageHandler SetMessageHandler(MessageHandler handler) { return std::exchange(Installed(), std::move(handler)); }

void ShowMessage(std::string_view text) {
    if (Installed()) {
        Installed()(text);
        return;
    }
    std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
}

}  // namespace pelvaro
