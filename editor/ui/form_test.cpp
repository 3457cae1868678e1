// Form size and close, speed-button groups, the application's error display and hint.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "datafiles/app_error.h"
#include "base/text_encoding.h"
#include "editor/ui/speed_button.h"
#include "tests/support/headless_backend.h"

namespace ui {
namespace {

// A form that, like the editor, answers every resize by imposing its mode's size.
struct FixedSizeForm : TForm {
  explicit FixedSizeForm(TApplication& app) : TForm(app, "Form1") {
    OnResize = [this](TObject*) {
      ++resizes;
      SetWidth(small ? 360 : 445);
      SetHeight(small ? 305 : 380);
    };
  }
  bool small = true;
  int resizes = 0;
};

class UiFormTest : public ::testing::Test {
 protected:
  UiFormTest() { app.SetTitle(base::SjisFromUtf8("ふゆ・ｂａｒｄ エディタ")); }
  TApplication app;
  HeadlessBackend backend{app};
  FixedSizeForm form{app};
};

TEST_F(UiFormTest, ResizeHandlerSettingTheSizeAgainEnds) {
  form.SetWidth(360);  // width changes: OnResize, which sets the height: OnResize again
  EXPECT_EQ(form.Width(), 360);
  EXPECT_EQ(form.Height(), 305);
  EXPECT_EQ(form.resizes, 2);

  form.resizes = 0;
  form.SetWidth(360);
  form.SetHeight(305);
  form.SetSize(360, 305);
  EXPECT_EQ(form.resizes, 0);  // the size it already has: no event

  form.small = false;
  form.SetWidth(445);
  EXPECT_EQ(form.Width(), 445);
  EXPECT_EQ(form.Height(), 380);
}

TEST_F(UiFormTest, DraggedBorderIsAnsweredByTheHandlerAndMirrored) {
  form.SetSize(360, 305);
  backend.ClearChanges();
  backend.DragBorder(500, 400);
  EXPECT_EQ(form.Width(), 360);
  EXPECT_EQ(form.Height(), 305);
  // The dragged size itself is not told back; the handler's corrections are.
  EXPECT_EQ(backend.CountChanges(form, Property::Bounds), 2u);
  backend.ClearChanges();
  backend.DragBorder(360, 305);  // a report of the size it has
  EXPECT_TRUE(backend.Changes().empty());
}

TEST_F(UiFormTest, CloseRunsOnCloseThenEndsTheApplication) {
  std::vector<std::string> order;
  form.OnClose = [&](TObject*, TCloseAction& action) {
    order.push_back("OnClose");
    EXPECT_EQ(action, TCloseAction::caHide);
  };
  backend.CloseWindow();
  EXPECT_TRUE(form.Closed());
  EXPECT_TRUE(app.Terminated());
  EXPECT_EQ(backend.CountChanges(form, Property::Closed), 1u);
  form.Close();  // already closed
  EXPECT_EQ(order.size(), 1u);
}

// The system's session ends: the question was asked when the session asked, so the close
// that follows asks nothing, and an error of OnClose is shown without escaping.
TEST_F(UiFormTest, EndOfSessionClosesWithoutAskingAgain) {
  int queries = 0, closes = 0;
  form.OnCloseQuery = [&](TObject*, bool& can_close) {
    ++queries;
    can_close = false;
  };
  form.OnClose = [&](TObject*, TCloseAction&) {
    if (++closes == 1) throw std::runtime_error("disk full");
  };
  EXPECT_FALSE(form.CloseQuery());
  form.UserEndSession();
  EXPECT_EQ(backend.DismissMessage().text, "disk full.");
  EXPECT_FALSE(form.Closed());
  form.UserEndSession();
  EXPECT_EQ(queries, 1);
  EXPECT_EQ(closes, 2);
  EXPECT_TRUE(form.Closed());
  EXPECT_TRUE(app.Terminated());
}

TEST_F(UiFormTest, CloseActionNoneKeepsTheFormOpen) {
  form.OnClose = [](TObject*, TCloseAction& action) { action = TCloseAction::caNone; };
  form.Close();
  EXPECT_FALSE(form.Closed());
  EXPECT_FALSE(app.Terminated());
}

TEST_F(UiFormTest, ErrorLeavingAHandlerIsShownUnderTheTitleWithAFullStop) {
  const std::string message = base::SjisFromUtf8("ファイルに書き込めません");
  TSpeedButton button{form, "SpeedButton1"};
  button.OnClick = [&](TObject*) { throw datafiles::AppError(message); };
  backend.Press(button);
  form.OnCreate = [](TObject*) { throw std::runtime_error("disk full"); };
  form.Create();

  ASSERT_EQ(backend.Messages().size(), 2u);
  const auto first = backend.DismissMessage();
  EXPECT_EQ(first.text, message + ".");
  EXPECT_EQ(first.title, app.Title());
  EXPECT_EQ(first.flags, 0x10u);
  EXPECT_EQ(backend.DismissMessage().text, "disk full.");
  EXPECT_THROW(backend.DismissMessage(), ScriptError);

  EXPECT_TRUE(app.Dispatch([] {}));
  EXPECT_FALSE(app.Dispatch([] { throw std::out_of_range("x"); }));
}

TEST_F(UiFormTest, MessageBoxesAreRecordedInOrderWithTheirAnswers) {
  EXPECT_EQ(app.MessageBox("a", "t1", 0x30), kIdOk);
  backend.AnswerMessageBox(kIdNo);
  EXPECT_EQ(app.MessageBox("b", "t2", 0x04), kIdNo);
  EXPECT_EQ(app.MessageBox("c", "t3", 0x04), kIdYes);
  ASSERT_EQ(backend.Messages().size(), 3u);
  EXPECT_EQ(backend.Messages()[0].title, "t1");
  EXPECT_EQ(backend.Messages()[0].flags, 0x30u);
  EXPECT_EQ(backend.Messages()[2].text, "c");
}

class UiSpeedButtonTest : public UiFormTest {
 protected:
  UiSpeedButtonTest() {
    for (TSpeedButton* b : {&b1, &b2, &b3}) {
      b->SetGroupIndex(1);
      b->OnClick = [this, b](TObject* sender) {
        EXPECT_EQ(sender, b);
        clicked.push_back(b->Name());
      };
    }
  }
  std::vector<bool> DownStates() const { return {b1.Down(), b2.Down(), b3.Down(), lone.Down()}; }

  TSpeedButton b1{form, "SpeedButton1"};
  TSpeedButton b2{form, "SpeedButton2"};
  TSpeedButton b3{form, "SpeedButton3"};
  TSpeedButton lone{form, "Other"};  // group 0
  std::vector<std::string> clicked;
};

TEST_F(UiSpeedButtonTest, PressPutsTheButtonDownRaisesTheOthersAndClicksEvenWhenDown) {
  backend.Press(b2);
  EXPECT_EQ(DownStates(), (std::vector<bool>{false, true, false, false}));
  backend.Press(b3);
  EXPECT_EQ(DownStates(), (std::vector<bool>{false, false, true, false}));
  backend.Press(b3);  // already down: stays down, handler runs again
  EXPECT_EQ(DownStates(), (std::vector<bool>{false, false, true, false}));
  backend.Press(lone);
  EXPECT_EQ(DownStates(), (std::vector<bool>{false, false, true, false}));
  EXPECT_EQ(clicked, (std::vector<std::string>{"SpeedButton2", "SpeedButton3", "SpeedButton3"}));
}

TEST_F(UiSpeedButtonTest, ProgramSetDownRaisesTheOthersWithoutAHandler) {
  backend.Press(b3);
  clicked.clear();
  b1.SetDown(true);
  EXPECT_EQ(DownStates(), (std::vector<bool>{true, false, false, false}));
  b1.SetDown(false);  // all up is not allowed
  EXPECT_TRUE(b1.Down());
  lone.SetDown(true);  // no group: never stays down
  EXPECT_FALSE(lone.Down());
  EXPECT_TRUE(clicked.empty());
}

TEST_F(UiFormTest, HintRaisesOnHintOnlyWhenItsTextChanges) {
  std::vector<std::string> shown;
  app.OnHint = [&](TObject* sender) {
    EXPECT_EQ(sender, &app);
    shown.push_back(app.Hint());
  };
  app.SetHint("a");
  app.SetHint("a");
  app.SetHint("");
  EXPECT_EQ(shown, (std::vector<std::string>{"a", ""}));
}

}  // namespace
}  // namespace ui

namespace ui {
namespace {

// A timer ticks only while its form waits for the person: never inside a handler, nor under a
// form shown modally over it; the modal form's own timer ticks inside its showing.
TEST_F(UiFormTest, ATimerTicksOnlyWhileItsFormWaitsForThePerson) {
  TTimer timer(form, "Timer");
  int ticks = 0;
  timer.OnTimer = [&](TObject*) { ++ticks; };
  EXPECT_THROW(backend.Tick(timer), ScriptError) << "off until enabled";
  timer.SetEnabled(true);
  EXPECT_EQ(backend.CountChanges(timer, Property::Enabled), 1u);
  timer.SetInterval(250);
  EXPECT_EQ(backend.CountChanges(timer, Property::Interval), 1u);
  EXPECT_TRUE(backend.Tick(timer));
  EXPECT_EQ(ticks, 1);

  // Inside a message box of a handler.
  form.OnOpenFile = [&](TObject*, const base::PathString&) {
    app.MessageBox("?", "t", kMbOk);
    EXPECT_FALSE(timer.UserTimer());
  };
  backend.HandOverFile(base::PathString());
  EXPECT_EQ(ticks, 1);

  // Under a form shown modally, whose own timer ticks.
  TForm dialog(app, "Dialog");
  TTimer dialogTimer(dialog, "DialogTimer");
  dialogTimer.SetEnabled(true);
  int dialogTicks = 0;
  dialogTimer.OnTimer = [&](TObject*) { ++dialogTicks; };
  backend.AnswerModal([&](TForm& shown) {
    EXPECT_FALSE(backend.Tick(timer));
    EXPECT_TRUE(backend.Tick(dialogTimer));
    shown.SetModalResult(kIdOk);
  });
  form.OnOpenFile = [&](TObject*, const base::PathString&) { dialog.ShowModal(); };
  backend.HandOverFile(base::PathString());
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(dialogTicks, 1);
  EXPECT_FALSE(backend.Tick(dialogTimer)) << "not shown";
  EXPECT_TRUE(backend.Tick(timer));
}

// A timer set to run under dialogs also ticks in a handler's message box and under a modal
// form, and says that its form was not waiting then.
TEST_F(UiFormTest, ATimerUnderDialogsTicksThereAndSaysItsFormIsNotWaiting) {
  TTimer timer(form, "Timer");
  timer.SetEnabled(true);
  timer.SetUnderDialogs(true);
  std::vector<bool> waiting;
  timer.OnTimer = [&](TObject*) {
    waiting.push_back(timer.FormWaiting());
    // A message box of the tick's own, with a tick inside it.
    if (waiting.size() == 1) {
      app.MessageBox("?", "t", kMbOk);
      EXPECT_TRUE(timer.FormWaiting()) << "its own again after the inner tick";
    }
  };
  backend.AnswerMessageBox(kIdOk, [&] { EXPECT_TRUE(backend.Tick(timer)); });
  EXPECT_TRUE(backend.Tick(timer));
  form.OnOpenFile = [&](TObject*, const base::PathString&) {
    backend.AnswerMessageBox(kIdOk, [&] { EXPECT_TRUE(backend.Tick(timer)); });
    app.MessageBox("?", "t", kMbOk);
  };
  backend.HandOverFile(base::PathString());
  TForm dialog(app, "Dialog");
  backend.AnswerModal([&](TForm& shown) {
    EXPECT_TRUE(backend.Tick(timer));
    shown.SetModalResult(kIdOk);
  });
  form.OnOpenFile = [&](TObject*, const base::PathString&) { dialog.ShowModal(); };
  backend.HandOverFile(base::PathString());
  EXPECT_EQ(waiting, (std::vector<bool>{true, false, false, false}));
}

TEST_F(UiFormTest, ActivationEndsTheAttentionAndRaisesOnActivate) {
  int activations = 0;
  form.OnActivate = [&](TObject*) { ++activations; };
  EXPECT_TRUE(form.Active());
  backend.Deactivate(form);
  EXPECT_FALSE(form.Active());
  form.SetAttention(true);
  EXPECT_EQ(backend.CountChanges(form, Property::Attention), 1u);
  EXPECT_EQ(activations, 0);
  backend.Activate(form);
  EXPECT_TRUE(form.Active());
  EXPECT_FALSE(form.Attention());
  EXPECT_EQ(backend.CountChanges(form, Property::Attention), 2u);
  EXPECT_EQ(activations, 1);
}

}  // namespace
}  // namespace ui
