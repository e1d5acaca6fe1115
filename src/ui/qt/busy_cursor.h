// The busy cursor of a long command. The command's window operations start it
// once the long part begins, the dispatcher ends it, and every modal box or
// dialog lifts it while the user works in it.
#pragma once

namespace pelvaro::qt {

class TBusyCursor {
public:
    static void Begin();
    static void End();
    static bool Active();

    // Lifts the busy cursor for its lifetime (a modal box or dialog).
    class TPause {
    public:
        TPause();
        ~TPause();
        TPause(const TPause&) = delete;
        TPause& operator=(const TPause&) = delete;

    private:
        bool wasActive_;
    };
};

}  // namespace pelvaro::qt
