// Identifiers of the Win32 program's resources and menu commands.
#pragma once

#define PELVARO_ICON_APPLICATION 1
#define PELVARO_ICON_WINDOW 2

#define PELVARO_CMD_OPEN 101
#define PELVARO_CMD_SAVE 102
#define PELVARO_CMD_EXIT 103
#define PELVARO_CMD_EDIT 104
#define PELVARO_CMD_ABOUT 105
