/*
 * Keeps a Shift-JIS text and a byte-offset selection that always sits on character starts, found
 * by walking the text with base::SjisCharLength from its first byte. SetText is the program's
 * path: it notifies Text, and Selection when that moved, then may raise OnChange directly.
 * UserSelect and UserEdited adopt what the native box already shows without notifying, and
 * UserEdited dispatches OnChange. Every OnChange goes through RaiseChange, whose guard on
 * change_depth_ stops a handler that keeps changing the text.
 */
#include "editor/ui/text_control.h"

#include <algorithm>

#include "base/text_encoding.h"
#include "editor/ui/application.h"
#include "editor/ui/form.h"
#include "editor/ui/reentry.h"

namespace ui {
namespace {

// The start of the character that contains byte `pos` (pos itself at a boundary or the end).
size_t AlignToCharStart(std::string_view text, size_t pos) {
  pos = std::min(pos, text.size());
  size_t i = 0;
  while (i < pos) {
    // Walking from the start is needed because a lone byte cannot tell a lead byte from a trailing
    // one. Example: in "x" followed by a two-byte character, pos 2 returns 1.
    size_t next = i + base::SjisCharLength(text, i);
    if (next > pos) return i;
    i = next;
  }
  return i;
}

// The leading whole characters of `text` that fit in `room` bytes.
std::string_view WholeCharsWithin(std::string_view text, size_t room) {
  size_t i = 0;
  while (i < text.size()) {
    size_t next = i + base::SjisCharLength(text, i);
    // Stops before the first character that would cross room, so a two-byte character with one
    // byte left is dropped whole.
    if (next > room) break;
    i = next;
  }
  return text.substr(0, i);
}

}  // namespace

TTextControl::TTextControl(TForm& owner, std::string name, ComponentKind kind)
    : TControl(owner, std::move(name), kind) {
  SetTabStop(true);
}

void TTextControl::SetText(const std::string& text) {
  if (text == text_) return;
  // The caret keeps its offset as far as the new text allows; the selection goes.
  const size_t caret = AlignToCharStart(text, CaretPos());
  // Computed before the fields change, so Selection is notified only if the start or length really
  // moves.
  const bool selection_moved = caret != sel_start_ || sel_length_ != 0;
  text_ = text;
  sel_start_ = caret;
  sel_length_ = 0;
  Notify(Property::Text);
  if (selection_moved) Notify(Property::Selection);
  if (RaisesChangeForProgram()) RaiseChange();
}

void TTextControl::SetMaxLength(int bytes) {
  bytes = std::max(bytes, 0);
  if (bytes == max_length_) return;
  max_length_ = bytes;
  Notify(Property::MaxLength);
}

void TTextControl::SetSelection(size_t start, size_t length) {
  start = AlignToCharStart(text_, start);
  // start is already inside the text, so the subtraction cannot wrap. The end is snapped back, so
  // a length that ends inside a two-byte character shrinks.
  const size_t end = AlignToCharStart(text_, start + std::min(length, text_.size() - start));
  if (start == sel_start_ && end - start == sel_length_) return;
  sel_start_ = start;
  sel_length_ = end - start;
  Notify(Property::Selection);
}

void TTextControl::SelectAll() { SetSelection(0, text_.size()); }

void TTextControl::FocusGained(FocusCause cause) {
  // A mouse click keeps the caret where it was placed.
  if (cause != FocusCause::Mouse) SelectAll();
}

std::string TTextControl::FitInsertion(std::string_view insertion) const {
  if (max_length_ == 0) return std::string(insertion);
  const size_t kept = text_.size() - sel_length_;
  const size_t limit = static_cast<size_t>(max_length_);
  // A program text at or past MaxLength leaves no room. Example: limit 3, text "12", nothing
  // selected: room is 1.
  const size_t room = kept < limit ? limit - kept : 0;
  return std::string(WholeCharsWithin(insertion, room));
}

std::string TTextControl::FitPaste(std::string_view clipboard) const {
  // With no line break, find_first_of gives npos and the whole text is kept. A line break at the
  // very start leaves nothing.
  return FitInsertion(clipboard.substr(0, clipboard.find_first_of("\r\n")));
}

void TTextControl::UserSelect(size_t start, size_t length) {
  start = AlignToCharStart(text_, start);
  sel_start_ = start;
  sel_length_ = AlignToCharStart(text_, start + std::min(length, text_.size() - start)) - start;
}

void TTextControl::UserEdited(const std::string& text, size_t sel_start, size_t sel_length) {
  const bool changed = text != text_;
  text_ = text;
  UserSelect(sel_start, sel_length);
  if (changed) App().Dispatch([this] { RaiseChange(); });
}

void TTextControl::RaiseChange() {
  // The guard throws once 64 calls are nested and gives back its count when the handler returns or
  // throws.
  internal::NestingGuard guard(change_depth_, "OnChange of " + Name());
  Raise(OnChange, this);
}

}  // namespace ui
