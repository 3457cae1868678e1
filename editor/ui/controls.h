#pragma once
// The whole control layer in one include.
#include "editor/ui/application.h"
#include "editor/ui/backend.h"
#include "editor/ui/combo_box.h"
#include "editor/ui/control.h"
#include "editor/ui/file_dialog.h"
#include "editor/ui/form.h"
#include "editor/ui/mask_edit.h"
#include "editor/ui/menu.h"
#include "editor/ui/speed_button.h"
#include "editor/ui/static_controls.h"
#include "editor/ui/up_down.h"
