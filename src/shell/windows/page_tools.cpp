/*
 * Turns key presses into find and print calls on the web view, in two steps: page_key picks the
 * action from the key, its modifiers and whether a find is open, and PageTools carries it out. The
 * constructor asks for the optional interfaces once, and a missing one stays null. key_down
 * returns false whenever nothing was carried out, which leaves the key to others.
 */
#include "shell/windows/page_tools.h"

#include "shell/windows/com_callback.h"

namespace quillora::shell::windows {

PageKey page_key(UINT key, bool ctrl, bool shift, bool alt, bool finding) {
  if (alt) return PageKey::kNone;  // AltGr is Ctrl+Alt: a character, not ours
  if (ctrl && !shift && key == 'F') return PageKey::kFind;
  if (ctrl && !shift && key == 'P') return PageKey::kPrint;
  // Shift only picks the direction here, while Ctrl+F3 falls through to kNone.
  if (!ctrl && key == VK_F3) return shift ? PageKey::kFindPrevious : PageKey::kFindNext;
  if (!ctrl && !shift && key == VK_ESCAPE && finding) return PageKey::kCloseFind;
  return PageKey::kNone;
}

PageTools::PageTools(ICoreWebView2* view, ICoreWebView2Environment* environment) {
  ComRef<ICoreWebView2> held(view);
  if (auto newer = held.query<ICoreWebView2_28>(IID_ICoreWebView2_28)) {
    newer->get_Find(find_.put());
  }
  // The options come from the environment of the same runtime.
  if (auto environment15 = ComRef<ICoreWebView2Environment>(environment)
                               .query<ICoreWebView2Environment15>(IID_ICoreWebView2Environment15);
      find_ && environment15 && SUCCEEDED(environment15->CreateFindOptions(options_.put())) &&
      options_) {
    // The runtime's own bar, where the user types and moves between matches.
    options_->put_SuppressDefaultFindDialog(FALSE);
    options_->put_ShouldHighlightAllMatches(TRUE);
  }
  print_ = held.query<ICoreWebView2_16>(IID_ICoreWebView2_16);
}

bool PageTools::key_down(UINT key, bool ctrl, bool shift, bool alt) {
  // Starting a find needs the options as well as the interface, so having one without the other
  // counts as having no find.
  const bool find = find_ && options_;
  switch (page_key(key, ctrl, shift, alt, finding_)) {
    case PageKey::kNone:
      return false;
    case PageKey::kFind:
      // Start reports its end through the handler, which ignores the outcome; only a refusal of
      // the call itself counts as failure here.
      if (!find ||
          FAILED(find_->Start(options_.get(), callback<ICoreWebView2FindStartCompletedHandler>(
                                                  IID_ICoreWebView2FindStartCompletedHandler,
                                                  [](HRESULT) { return S_OK; })
                                                  .get()))) {
        return false;
      }
      finding_ = true;
      return true;
    case PageKey::kFindNext:
      // F3 before any Ctrl+F has succeeded returns false without calling the runtime.
      return find && finding_ && SUCCEEDED(find_->FindNext());
    case PageKey::kFindPrevious:
      return find && finding_ && SUCCEEDED(find_->FindPrevious());
    case PageKey::kCloseFind:
      if (!find) return false;
      // Cleared before Stop is tried, so even if that fails the next Escape is no longer taken
      // here.
      finding_ = false;
      return SUCCEEDED(find_->Stop());
    case PageKey::kPrint:
      // The runtime's print preview, where the user picks a printer or a PDF.
      return print_ && SUCCEEDED(print_->ShowPrintUI(COREWEBVIEW2_PRINT_DIALOG_KIND_BROWSER));
  }
  return false;
}

}  // namespace quillora::shell::windows
