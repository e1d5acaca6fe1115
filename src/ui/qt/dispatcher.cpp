// The dispatcher of Qt handlers.
#include "qt/dispatcher.h"

#include "commands/dispatch.h"
#include "platform/extended.h"
#include "qt/busy_cursor.h"
#include "qt/message_box.h"

namespace pelvaro::qt {

bool Dispatch(const std::function<void()>& handler) noexcept {
    const bool completed = ui::DispatchHandler(
        [&] {
            // Nothing outside the core may leave the x87 unit in another mode.
            InitFloatingPoint();
            handler();
        },
        [](const std::string& text) {
            TBusyCursor::End();
            ShowErrorBox(text);
        });
    TBusyCursor::End();
    return completed;
}

}  // namespace pelvaro::qt
