// Removal of files on SIGINT and SIGTERM. The handler may call only
// async-signal-safe functions: the paths are kept in fixed buffers, and it
// unlinks them, restores the default action and raises the signal again.
#include "platform/interrupts.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace pelvaro {

namespace {

constexpr std::size_t kMaxPath = 4096;

struct TSlot {
    std::atomic<bool> Used{false};
    char Path[kMaxPath] = {};
};

TSlot slots[kMaxInterruptFiles];
std::atomic<bool> installed{false};

extern "C" void RemoveAndRaise(int signal) {
    for (TSlot& slot : slots) {
        if (slot.Used.load()) ::unlink(slot.Path);
    }
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
    ::raise(signal);
}

void Install() {
    if (installed.exchange(true)) return;
    struct sigaction action {};
    action.sa_handler = RemoveAndRaise;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM}) {
        struct sigaction previous {};
        // A signal that the program's caller made it ignore stays ignored.
        if (::sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
        ::sigaction(signal, &action, nullptr);
    }
}

}  // namespace

void RemoveOnInterrupt(const std::string& path) {
    if (path.size() >= kMaxPath) return;
    Install();
    for (TSlot& slot : slots) {
        if (slot.Used.load()) continue;
        std::memcpy(slot.Path, path.c_str(), path.size() + 1);
        slot.Used.store(true);
        return;
    }
}

void KeepOnInterrupt(const std::string& path) {
    for (TSlot& slot : slots) {
        if (slot.Used.load() && path == slot.Path) {
            slot.Used.store(false);
            return;
        }
    }
}

}  // namespace pelvaro
