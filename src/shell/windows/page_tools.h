// Find and print of a window's page with the keys a browser has: Ctrl+F
// opens the find bar, F3 and Shift+F3 go to the next and the previous
// match, Escape closes the bar, Ctrl+P opens the print preview. A runtime
// with the find interface (ICoreWebView2_28) and the print call
// (ICoreWebView2_16) does them through those; an older one answers
// E_NOINTERFACE, and its own keys, which it keeps on (its browser keys),
// open the same find bar and print preview: the key is then left to it.
#pragma once

#include "shell/windows/com_ref.h"
#include "shell/windows/sdk.h"

namespace quillora::shell::windows {

enum class PageKey { kNone, kFind, kFindNext, kFindPrevious, kCloseFind, kPrint };

// What a key pressed with these modifiers asks; `finding`: the find bar is open.
PageKey page_key(UINT key, bool ctrl, bool shift, bool alt, bool finding);

class PageTools {
 public:
  PageTools(ICoreWebView2* view, ICoreWebView2Environment* environment);

  // Whether any key is taken here (the runtime has either interface).
  bool takes_keys() const { return (find_ && options_) || print_; }
  // A key before the page sees it: true when it was carried out here.
  bool key_down(UINT key, bool ctrl, bool shift, bool alt);

 private:
  ComRef<ICoreWebView2Find> find_;
  ComRef<ICoreWebView2FindOptions> options_;
  ComRef<ICoreWebView2_16> print_;
  bool finding_ = false;
};

}  // namespace quillora::shell::windows
