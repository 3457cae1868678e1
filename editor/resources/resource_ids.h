#pragma once
// Identifiers of the program's resources (fb_edit.rc).

// The program's icon; the lowest id, so the shell shows it for the exe.
#define IDI_FB_EDIT 1
