// The command bridge: `window.__shellBridge.invoke(name, args)` in the
// service's top-level documents of a shell window, delivered to the
// application's command handler with the window's label and the page's
// address. Other documents get neither half of it (see only_in_documents_of).
//
// WebKit tells a message handler nothing about the sender: every frame of
// a page can post to it, and a pop-up that WebKit opens for a page shares
// that page's scripts and handlers, so its messages arrive as the opener's.
// The handler therefore lives in a private script world that no page
// script can reach, and accepts only messages signed with a random secret
// that the program writes into that world of each document committed in a
// shell window's own view (never a pop-up's, never a frame's), a new secret
// for every document. A command is checked against the address its document
// committed with, never the view's address, which names the next page as
// soon as a load starts. The page talks to the private world through DOM
// events on its document.
#pragma once

#include <webkit2/webkit2.h>

#include <string>
#include <string_view>

#include "shell/gtk/signal_connections.h"
#include "shell/shell.h"

namespace quillora::gtk {

class GtkShell;

// The bridge of one shell window, and what it knows of the window's
// documents: the one committed last and whether another is on its way.
class Bridge {
 public:
  // Registers the message handler and adds the bridge scripts to `content`;
  // make it before any other script is added. Only top-level documents of
  // `origin` get the bridge. `content` is kept referenced.
  Bridge(GtkShell& shell, std::string window_label, std::string_view origin,
         WebKitUserContentManager* content);
  ~Bridge();
  Bridge(const Bridge&) = delete;
  Bridge& operator=(const Bridge&) = delete;

  // Arms each document committed in `view`, the window's view made with
  // `content`; once, as soon as the view exists. `view` is kept referenced.
  void arm(WebKitWebView* view);

  // The address with which the latest document committed; empty before
  // the first commit.
  const std::string& document_address() const { return document_address_; }
  // False while the view is between a load's start and the next commit.
  bool document_settled() const;
  // The program starts a load of its own: until the next document commits,
  // the view names an address whose document does not run yet.
  void expect_next_document() { loading_next_document_ = true; }

  // Runs a command as if the page at `page_url`, in this window, had sent
  // it; `reply` is settled exactly once.
  void deliver(std::string name, std::string args_json, shell::Reply reply, std::string page_url);

 private:
  static gboolean on_message(WebKitUserContentManager*, JSCValue* message,
                             WebKitScriptMessageReply* reply, gpointer self);
  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self);

  GtkShell& shell_;
  std::string window_label_;
  WebKitUserContentManager* content_;
  WebKitWebView* view_ = nullptr;
  SignalConnections signals_;
  // The secret written into the document committed last, and the address it
  // committed with.
  std::string secret_;
  std::string document_address_;
  // Set when a load starts (or the program asks for one) and cleared when a
  // document commits or the load ends: meanwhile the view already names the
  // next address while the old document still runs.
  bool loading_next_document_ = false;
};

}  // namespace quillora::gtk
