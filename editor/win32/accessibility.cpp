// Names for screen readers. A reader names a control from the static text before it; where
// that text says nothing useful ("／" between the HP boxes, a spin, a blank character button)
// the control answers WM_GETOBJECT itself with the system's own accessible object, wrapped so
// that its name is the model's AccessibleName. oleacc and oleaut32 are loaded at the first
// question from the system folder, with COM: most sessions never ask one, and start-up stays
// as it was.
//
// Also here: the keys a control answers in place of the dialog manager, so that the character
// buttons work as one group and a list can answer Enter.
#include "editor/win32/win32_backend.h"

#include <commctrl.h>
#include <oleacc.h>
#undef MessageBox

#include <functional>
#include <string>
#include <utility>

#include "editor/win32/control_hook.h"
#include "editor/win32/native_text.h"
#include "base/system_library.h"

namespace editor::win32 {
namespace {

struct Oleacc {
  decltype(&CreateStdAccessibleObject) create_std = nullptr;
  decltype(&LresultFromObject) lresult_from_object = nullptr;
  decltype(&SysAllocString) sys_alloc_string = nullptr;
  bool Ready() const { return create_std != nullptr && lresult_from_object != nullptr && sys_alloc_string != nullptr; }
};

const Oleacc& LoadOleacc() {
  static const Oleacc functions = [] {
    Oleacc f;
    if (HMODULE oleacc = base::LoadSystemLibrary(L"oleacc.dll")) {
      f.create_std = reinterpret_cast<decltype(f.create_std)>(
          reinterpret_cast<void*>(GetProcAddress(oleacc, "CreateStdAccessibleObject")));
      f.lresult_from_object = reinterpret_cast<decltype(f.lresult_from_object)>(
          reinterpret_cast<void*>(GetProcAddress(oleacc, "LresultFromObject")));
    }
    // The object is handed over marshalled, which needs COM on this, the window's, thread.
    // It stays on for the thread's life; a thread that has it already keeps its own.
    if (HMODULE ole32 = base::LoadSystemLibrary(L"ole32.dll")) {
      if (auto co_initialize = reinterpret_cast<decltype(&CoInitializeEx)>(
              reinterpret_cast<void*>(GetProcAddress(ole32, "CoInitializeEx")))) {
        co_initialize(nullptr, COINIT_APARTMENTTHREADED);
      }
    }
    if (HMODULE oleaut = base::LoadSystemLibrary(L"oleaut32.dll")) {
      f.sys_alloc_string = reinterpret_cast<decltype(f.sys_alloc_string)>(
          reinterpret_cast<void*>(GetProcAddress(oleaut, "SysAllocString")));
    }
    return f;
  }();
  return functions;
}

bool IsSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

// The standard object with another name; everything else is the standard object's.
class NamedAccessible final : public IAccessible {
 public:
  NamedAccessible(IAccessible* inner, std::function<std::wstring()> name)
      : inner_(inner), name_(std::move(name)) {}
  NamedAccessible(const NamedAccessible&) = delete;
  NamedAccessible& operator=(const NamedAccessible&) = delete;

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    if (IsEqualIID(iid, __uuidof(IUnknown)) || IsEqualIID(iid, __uuidof(IDispatch)) ||
        IsEqualIID(iid, __uuidof(IAccessible))) {
      *object = static_cast<IAccessible*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&references_); }
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG left = InterlockedDecrement(&references_);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }

  // IDispatch
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override { return inner_->GetTypeInfoCount(count); }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override {
    return inner_->GetTypeInfo(index, lcid, info);
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid,
                                          DISPID* ids) override {
    return inner_->GetIDsOfNames(iid, names, count, lcid, ids);
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params,
                                   VARIANT* result, EXCEPINFO* exception, UINT* arg_error) override {
    return inner_->Invoke(id, iid, lcid, flags, params, result, exception, arg_error);
  }

  // IAccessible: the name of the control itself is ours.
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    if (name == nullptr) return E_POINTER;
    if (IsSelf(child)) {
      const std::wstring text = name_();
      if (!text.empty()) {
        *name = LoadOleacc().sys_alloc_string(text.c_str());
        return *name != nullptr ? S_OK : E_OUTOFMEMORY;
      }
    }
    return inner_->get_accName(child, name);
  }
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override { return inner_->get_accParent(parent); }
  HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override { return inner_->get_accChildCount(count); }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override {
    return inner_->get_accChild(child, object);
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
    return inner_->get_accValue(child, value);
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* text) override {
    return inner_->get_accDescription(child, text);
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    return inner_->get_accRole(child, role);
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    return inner_->get_accState(child, state);
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override { return inner_->get_accHelp(child, help); }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override {
    return inner_->get_accHelpTopic(file, child, topic);
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
    return inner_->get_accKeyboardShortcut(child, shortcut);
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override { return inner_->get_accFocus(child); }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override { return inner_->get_accSelection(children); }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
    return inner_->get_accDefaultAction(child, action);
  }
  HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override { return inner_->accSelect(flags, child); }
  HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT child) override {
    return inner_->accLocation(left, top, width, height, child);
  }
  HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
    return inner_->accNavigate(direction, start, end);
  }
  HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* child) override {
    return inner_->accHitTest(x, y, child);
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override { return inner_->accDoDefaultAction(child); }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override { return inner_->put_accName(child, name); }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
    return inner_->put_accValue(child, value);
  }

 private:
  ~NamedAccessible() { inner_->Release(); }

  LONG references_ = 1;
  IAccessible* inner_;
  std::function<std::wstring()> name_;
};

}  // namespace

LRESULT Win32Backend::AccessProc(void* backend, HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_GETOBJECT) {
    LRESULT answer = 0;
    if (static_cast<Win32Backend*>(backend)->AnswerGetObject(window, wparam, lparam, answer)) return answer;
  } else if (message == WM_GETDLGCODE || message == WM_KEYDOWN) {
    LRESULT answer = 0;
    if (static_cast<Win32Backend*>(backend)->OnDialogKey(window, message, wparam, lparam, answer)) return answer;
  } else if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) {
    // The focus a button takes from a click is a mouse focus (which a speed button refuses).
    return static_cast<Win32Backend*>(backend)->ByMouse(window, message, wparam, lparam);
  }
  return CallControlOriginal(window, message, wparam, lparam);
}

bool Win32Backend::AnswerGetObject(HWND window, WPARAM wparam, LPARAM lparam, LRESULT& answer) {
  if (static_cast<LONG>(lparam) != OBJID_CLIENT || AccessibleNameOf(window).empty()) return false;
  const Oleacc& oleacc = LoadOleacc();
  IAccessible* standard = nullptr;
  if (!oleacc.Ready() || FAILED(oleacc.create_std(window, OBJID_CLIENT, __uuidof(IAccessible),
                                                  reinterpret_cast<void**>(&standard)))) {
    return false;
  }
  // Asked for again at every question: a character button's name follows its caption.
  auto* named = new NamedAccessible(standard, [this, window] { return AccessibleNameOf(window); });
  answer = oleacc.lresult_from_object(__uuidof(IAccessible), wparam, named);
  named->Release();
  return true;
}

bool Win32Backend::OnDialogKey(HWND window, UINT message, WPARAM wparam, LPARAM lparam, LRESULT& answer) {
  Native* native = FindByWindow(window);
  if (native == nullptr || native->hwnd != window) return false;
  ui::TControl& control = *native->control;
  const bool speed_button = control.Kind() == ui::ComponentKind::SpeedButton;
  // A list takes Enter itself where the model answers it; else the dialog's default button does.
  const bool list_enter = control.Kind() == ui::ComponentKind::ListView &&
                          static_cast<bool>(static_cast<ui::TListView&>(control).OnActivate);
  if (!speed_button && !list_enter) return false;
  if (message == WM_GETDLGCODE) {
    answer = CallControlOriginal(window, message, wparam, lparam);
    const auto* asked = reinterpret_cast<const MSG*>(lparam);
    const bool enter = asked != nullptr && asked->message == WM_KEYDOWN && asked->wParam == VK_RETURN;
    // The character buttons are one group: the arrow keys move among them, Enter presses one.
    if (speed_button) answer |= DLGC_WANTARROWS;
    if (enter) answer |= DLGC_WANTMESSAGE;
    return true;
  }
  if (!Reporting()) return false;
  if (wparam == VK_RETURN) {
    if (speed_button) {
      Command([&] { static_cast<ui::TSpeedButton&>(control).UserPress(); });
    } else {
      Command([&] { static_cast<ui::TListView&>(control).UserActivate(); });
    }
    answer = 0;
    return true;
  }
  if (speed_button && (wparam == VK_LEFT || wparam == VK_RIGHT || wparam == VK_UP || wparam == VK_DOWN)) {
    const bool forward = wparam == VK_RIGHT || wparam == VK_DOWN;
    if (ui::TSpeedButton* next = static_cast<ui::TSpeedButton&>(control).GroupNeighbour(forward)) {
      if (Native* target = Find(*next)) SetFocus(target->hwnd);  // reported as any focus the person moves
    }
    answer = 0;
    return true;
  }
  return false;
}

std::wstring Win32Backend::AccessibleNameOf(HWND window) {
  if (!IsWindow(window)) return {};
  const Native* native = FindByWindow(window);
  // The combo box and the edit inside it, where the focus lands, have the same name.
  if (native == nullptr || (native->hwnd != window && native->edit != window)) return {};
  return Wide(native->control->AccessibleName());
}

}  // namespace editor::win32
