#include "editor/win32/native_menu.h"

#include <string>

#include "base/text_encoding.h"

namespace editor::win32 {
namespace {

void FillInfo(const ui::TMenuItem& item, MENUITEMINFOW& info, std::wstring& caption) {
  info.cbSize = sizeof info;
  if (item.IsSeparator()) {
    info.fMask |= MIIM_FTYPE;
    info.fType = MFT_SEPARATOR;
    return;
  }
  caption = base::WideFromSjis(item.Caption());
  // In a pop-up the key follows the caption after a tab; the bar shows captions alone, as
  // the system's own programs have it.
  if (item.ShortCut() && item.Parent() != nullptr) caption += L"\t" + base::WideFromSjis(item.ShortCut().Text());
  info.fMask |= MIIM_FTYPE | MIIM_STATE | MIIM_STRING;
  // Items of one group show the round check of a choice among several.
  info.fType = MFT_STRING | (item.GroupIndex() != 0 ? MFT_RADIOCHECK : 0);
  info.fState = (item.Enabled() ? MFS_ENABLED : MFS_GRAYED) | (item.Checked() ? MFS_CHECKED : 0);
  info.dwTypeData = caption.data();
  info.cch = static_cast<UINT>(caption.size());
}

// A native item: its model item and its pop-up menu, if it opens one.
struct Entry {
  ui::TMenuItem* item = nullptr;
  HMENU popup = nullptr;
};

Entry EntryAt(HMENU menu, int position) {
  MENUITEMINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_DATA | MIIM_SUBMENU;
  if (!GetMenuItemInfoW(menu, static_cast<UINT>(position), TRUE, &info)) return {};
  return {reinterpret_cast<ui::TMenuItem*>(info.dwItemData), info.hSubMenu};
}

// Visits every item of `menu` and its pop-ups until `visit` returns true; returns that.
template <typename Visit>
bool Walk(HMENU menu, Visit&& visit) {
  const int count = menu != nullptr ? GetMenuItemCount(menu) : 0;
  for (int position = 0; position < count; ++position) {
    const Entry entry = EntryAt(menu, position);
    if (visit(menu, position, entry)) return true;
    if (entry.popup != nullptr && Walk(entry.popup, visit)) return true;
  }
  return false;
}

}  // namespace

NativeMenu::~NativeMenu() {
  if (accelerators_ != nullptr) DestroyAcceleratorTable(accelerators_);
  DestroyOld();
  // A bar still set on a window is destroyed with the window.
  if (bar_ != nullptr && IsMenu(bar_)) DestroyMenu(bar_);
}

HMENU NativeMenu::Build(const ui::TMainMenu& menu) {
  DestroyOld();
  old_bar_ = bar_;
  bar_ = CreateMenu();
  if (bar_ != nullptr) AddItems(bar_, menu.Items());
  BuildAccelerators();
  return bar_;
}

void NativeMenu::BuildAccelerators() {
  std::vector<ACCEL> keys;
  Walk(bar_, [&](HMENU, int, const Entry& entry) {
    if (entry.item != nullptr && entry.popup == nullptr && entry.item->ShortCut()) {
      const ui::TShortCut key = entry.item->ShortCut();
      const WORD command = static_cast<WORD>(entry.item->Id());
      if (key.key != 0) {
        // Ctrl with a letter or digit: the virtual key is the character itself.
        keys.push_back({static_cast<BYTE>(FVIRTKEY | FCONTROL), static_cast<WORD>(key.key), command});
      } else {
        keys.push_back({static_cast<BYTE>(FVIRTKEY), static_cast<WORD>(VK_F1 + key.function - 1), command});
      }
    }
    return false;
  });
  if (accelerators_ != nullptr) DestroyAcceleratorTable(accelerators_);
  accelerators_ = keys.empty() ? nullptr : CreateAcceleratorTableW(keys.data(), static_cast<int>(keys.size()));
}

void NativeMenu::DestroyOld() {
  if (old_bar_ != nullptr && IsMenu(old_bar_)) DestroyMenu(old_bar_);
  old_bar_ = nullptr;
}

void NativeMenu::AddItems(HMENU target, const std::vector<ui::TMenuItem*>& items) {
  int position = 0;
  for (ui::TMenuItem* item : items) {
    if (!item->Visible()) continue;  // not in the menu at all
    MENUITEMINFOW info{};
    std::wstring caption;
    FillInfo(*item, info, caption);
    info.fMask |= MIIM_DATA;
    info.dwItemData = reinterpret_cast<ULONG_PTR>(item);
    if (!item->Items().empty()) {
      HMENU popup = CreatePopupMenu();
      AddItems(popup, item->Items());
      info.fMask |= MIIM_SUBMENU;
      info.hSubMenu = popup;
    } else {
      info.fMask |= MIIM_ID;
      info.wID = static_cast<UINT>(item->Id());
    }
    InsertMenuItemW(target, static_cast<UINT>(position), TRUE, &info);
    ++position;
  }
}

bool NativeMenu::Update(const ui::TMenuItem& item) {
  HMENU found_menu = nullptr;
  int found_position = 0;
  Walk(bar_, [&](HMENU menu, int position, const Entry& entry) {
    if (entry.item != &item) return false;
    found_menu = menu;
    found_position = position;
    return true;
  });
  if (found_menu == nullptr) return false;
  MENUITEMINFOW info{};
  std::wstring caption;
  FillInfo(item, info, caption);
  SetMenuItemInfoW(found_menu, static_cast<UINT>(found_position), TRUE, &info);
  BuildAccelerators();  // the short-cut may have changed with the caption
  return found_menu == bar_;
}

ui::TMenuItem* NativeMenu::ItemById(int id) const {
  if (bar_ == nullptr || id == 0) return nullptr;
  // By command: the system looks through the pop-ups.
  MENUITEMINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_DATA | MIIM_SUBMENU;
  if (!GetMenuItemInfoW(bar_, static_cast<UINT>(id), FALSE, &info) || info.hSubMenu != nullptr) {
    return nullptr;
  }
  return reinterpret_cast<ui::TMenuItem*>(info.dwItemData);
}

ui::TMenuItem* NativeMenu::ItemOpening(HMENU popup) const {
  ui::TMenuItem* found = nullptr;
  Walk(bar_, [&](HMENU, int, const Entry& entry) {
    if (popup == nullptr || entry.popup != popup) return false;
    found = entry.item;
    return true;
  });
  return found;
}

ui::TMenuItem* NativeMenu::ItemAt(HMENU menu, int position) const {
  // Only a menu of this bar holds model items.
  bool ours = menu != nullptr && menu == bar_;
  if (!ours) ours = ItemOpening(menu) != nullptr;
  return ours ? EntryAt(menu, position).item : nullptr;
}

}  // namespace editor::win32
