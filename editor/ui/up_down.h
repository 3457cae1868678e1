#pragma once
// The spin button (vertical up-down arrows, no associated control).
//
// Position always lies within Min..Max: a value set outside becomes the nearer bound, and
// changing Min or Max moves Position into the new range. The model keeps plain ints (no
// 16-bit truncation). An arrow press moves Position by Increment and stops at the end of the
// range (it never wraps round); OnClick runs only when the position changed.
#include <functional>
#include <string>

#include "editor/ui/control.h"

namespace ui {

enum class TUDBtnType { btNext, btPrev };  // up arrow, down arrow
using TUDClickEvent = std::function<void(TObject* Sender, TUDBtnType Button)>;

class TUpDown : public TControl {
 public:
  TUpDown(TForm& owner, std::string name);

  int Min() const { return min_; }
  int Max() const { return max_; }
  int Increment() const { return increment_; }
  int Position() const { return position_; }
  // Min above Max is taken as the range Max..Min.
  void SetMin(int min);
  void SetMax(int max);
  void SetRange(int min, int max);
  void SetIncrement(int increment);
  // Clamped into the range; raises no event.
  void SetPosition(int position);

  TUDClickEvent OnClick;

  // The person pressed an arrow: the model computes the new position and tells the backend;
  // OnClick runs (dispatched) when the position changed. Returns whether it changed.
  bool UserClickArrow(TUDBtnType button);

 private:
  void Reclamp();
  int Low() const;
  int High() const;

  int min_ = 0;
  int max_ = 100;
  int increment_ = 1;
  int position_ = 0;
};

}  // namespace ui
