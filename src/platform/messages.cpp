// Message handler installed by the program.
#include "platform/messages.h"

#include <cfenv>
#include <cstdio>
#include <iostream>
#include <utility>

namespace pelvaro {

namespace {
MessageHandler& Installed() {
    static MessageHandler handler;
    return handler;
}

thread_local TMessageCollector* collector = nullptr;
}  // namespace

TMessageCollector::TMessageCollector() : previous_(std::exchange(collector, this)) {}

TMessageCollector::~TMessageCollector() { collector = previous_; }

MessageHandler SetMessageHandler(MessageHandler handler) { return std::exchange(Installed(), std::move(handler)); }

void ShowMessage(std::string_view text) {
    if (collector != nullptr) {
        collector->Messages.emplace_back(text);
        return;
    }
    if (Installed()) {
        // A dialog runs code of its own; keep its floating-point flags and
        // control settings out of the command that showed it.
        std::fenv_t saved;
        std::fegetenv(&saved);
        Installed()(text);
        std::fesetenv(&saved);
        return;
    }
    std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
}

#ifndef _WIN32
std::ostream& MessageStream() { return std::cerr; }
#endif

}  // namespace pelvaro
