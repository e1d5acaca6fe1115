// Windows that must not be minimised: the message boxes (modal, one button)
// and the About window (a close button only). Their flags ask for no
// minimise button, and most X11 window managers take that from the Motif
// hints the toolkit writes; Openbox ignores those hints for minimising and
// offers it to every dialog. Under Openbox such a window is therefore
// described as a toolbar first (then as a dialog), the one type that Openbox
// never minimises and whose frame has a close button only.
#pragma once

class QWidget;

namespace pelvaro::qt {

// The type each X11 window manager sees: "toolbar, dialog" under Openbox,
// the toolkit's own elsewhere. Call it before the window is mapped (before
// show); it creates the window's native window if need be. Nothing on
// platforms other than X11.
void KeepFromMinimising(QWidget* window);

}  // namespace pelvaro::qt
