#include "editor/win32/native_menu.h"

#include <string>

#include "base/text_encoding.h"

namespace editor::win32 {
namespace {

void FillInfo(const ui::TMenuItem& item, MENUITEMINFOW& info, std::wstring& caption) {
  caption = base::WideFromSjis(item.Caption());
  info.cbSize = sizeof info;
  info.fMask |= MIIM_FTYPE | MIIM_STATE | MIIM_STRING;
  // Items of one group show the round check of a choice among several.
  info.fType = MFT_STRING | (item.GroupIndex() != 0 ? MFT_RADIOCHECK : 0);
  info.fState = (item.Enabled() ? MFS_ENABLED : MFS_GRAYED) | (item.Checked() ? MFS_CHECKED : 0);
  info.dwTypeData = caption.data();
  info.cch = static_cast<UINT>(caption.size());
}

}  // namespace

NativeMenu::~NativeMenu() {
  DestroyOld();
  // A bar still set on a window is destroyed with the window.
  if (bar_ != nullptr && IsMenu(bar_)) DestroyMenu(bar_);
}

HMENU NativeMenu::Build(const ui::TMainMenu& menu) {
  DestroyOld();
  old_bar_ = bar_;
  places_.clear();
  by_place_.clear();
  by_id_.clear();
  by_popup_.clear();
  bar_ = CreateMenu();
  if (bar_ != nullptr) AddItems(bar_, menu.Items());
  return bar_;
}

void NativeMenu::DestroyOld() {
  if (old_bar_ != nullptr && IsMenu(old_bar_)) DestroyMenu(old_bar_);
  old_bar_ = nullptr;
}

void NativeMenu::AddItems(HMENU target, const std::vector<ui::TMenuItem*>& items) {
  int position = 0;
  for (ui::TMenuItem* item : items) {
    MENUITEMINFOW info{};
    std::wstring caption;
    FillInfo(*item, info, caption);
    if (!item->Items().empty()) {
      HMENU popup = CreatePopupMenu();
      AddItems(popup, item->Items());
      info.fMask |= MIIM_SUBMENU;
      info.hSubMenu = popup;
      by_popup_[popup] = item;
    } else {
      info.fMask |= MIIM_ID;
      info.wID = static_cast<UINT>(item->Id());
      by_id_[item->Id()] = item;
    }
    InsertMenuItemW(target, static_cast<UINT>(position), TRUE, &info);
    places_[item] = {target, position};
    by_place_[{target, position}] = item;
    ++position;
  }
}

bool NativeMenu::Update(const ui::TMenuItem& item) {
  auto it = places_.find(&item);
  if (it == places_.end()) return false;
  MENUITEMINFOW info{};
  std::wstring caption;
  FillInfo(item, info, caption);
  SetMenuItemInfoW(it->second.menu, static_cast<UINT>(it->second.position), TRUE, &info);
  return it->second.menu == bar_;
}

ui::TMenuItem* NativeMenu::ItemById(int id) const {
  auto it = by_id_.find(id);
  return it == by_id_.end() ? nullptr : it->second;
}

ui::TMenuItem* NativeMenu::ItemOpening(HMENU popup) const {
  auto it = by_popup_.find(popup);
  return it == by_popup_.end() ? nullptr : it->second;
}

ui::TMenuItem* NativeMenu::ItemAt(HMENU menu, int position) const {
  auto it = by_place_.find({menu, position});
  return it == by_place_.end() ? nullptr : it->second;
}

}  // namespace editor::win32
