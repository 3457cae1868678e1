// The clock and the activation of the windows: each form's timers as the system's timers of
// its window, the main window's activation told to the model, and its task bar button
// flashing while the form asks to be looked at.
#include "editor/win32/win32_backend.h"

namespace editor::win32 {
namespace {

// A timer's number in its window: the model's own address, so no table is needed.
UINT_PTR TimerId(const ui::TTimer& timer) { return reinterpret_cast<UINT_PTR>(&timer); }

}  // namespace

void Win32Backend::MirrorTimer(const ui::TTimer& timer) {
  FormWindow* window = WindowOf(timer.Owner());
  if (window == nullptr) return;  // started when its window is made
  if (timer.Enabled() && timer.Interval() > 0)
    SetTimer(window->hwnd, TimerId(timer), timer.Interval(), nullptr);
  else
    KillTimer(window->hwnd, TimerId(timer));
}

void Win32Backend::StartTimers(FormWindow& window) {
  for (ui::Component* component : window.form->Components()) {
    if (component->Kind() == ui::ComponentKind::Timer) MirrorTimer(static_cast<const ui::TTimer&>(*component));
  }
}

void Win32Backend::OnTimer(FormWindow& window, WPARAM id) {
  // An open menu is a command the person is in the middle of; the model drops ticks that come
  // while its own commands run.
  if (!Reporting() || in_menu_loop_) return;
  for (ui::Component* component : window.form->Components()) {
    if (component->Kind() != ui::ComponentKind::Timer) continue;
    auto& timer = static_cast<ui::TTimer&>(*component);
    if (TimerId(timer) == id) {
      Command([&] { timer.UserTimer(); });
      return;
    }
  }
}

void Win32Backend::OnActivate(bool active) {
  if (!Reporting()) return;
  if (!active) {
    main_.form->UserActivate(false);
    return;
  }
  // What the form does on activation (a question) comes after the system's activation.
  PostMessageW(main_.hwnd, kActivatedMessage, 0, 0);
}

void Win32Backend::ReportActivated() {
  if (!Reporting() || in_menu_loop_) return;
  const bool active = GetActiveWindow() == main_.hwnd;  // not taken back meanwhile
  Command([&] { main_.form->UserActivate(active); });
}

void Win32Backend::ShowAttention(FormWindow& window) {
  FLASHWINFO flash{};
  flash.cbSize = sizeof flash;
  flash.hwnd = window.hwnd;
  // The task bar button alone, until the window comes to the front.
  flash.dwFlags = window.form->Attention() ? FLASHW_TRAY | FLASHW_TIMERNOFG : FLASHW_STOP;
  FlashWindowEx(&flash);
}

}  // namespace editor::win32
