/* A newer runtime's view (ICoreWebView2_16 and ICoreWebView2_28) and
 * environment (ICoreWebView2Environment15) for the stand-in, written against
 * the SDK's C declarations of those interfaces: each has hundreds of methods
 * before the ones a test needs, so only those are filled in (the others are
 * never called by the back end, and a call would fault the test). */
#include <windows.h>
/* clang-format off */
#include <WebView2.h>
/* clang-format on */

#include "newer_runtime.h"

/* Builds two COM objects in plain C, a view and an environment, each pairing an SDK interface with
   a reference count and the object it hands out. A static method table per kind connects the
   interface to the functions here. Each object holds its own reference to the find or options
   object from creation until its last release, and each pointer given out by a query or getter
   carries a reference the receiver must release. */
typedef struct {
  /* Must stay the first member: the methods cast the interface pointer straight to NewerView. */
  ICoreWebView2_28 base;
  LONG refs;
  ICoreWebView2Find* find;
  /* Borrowed from the caller, so the counter has to outlive the view. */
  int* prints;
} NewerView;

static HRESULT STDMETHODCALLTYPE view_query(ICoreWebView2_28* self, REFIID riid, void** out) {
  if (!out) return E_POINTER;
  *out = NULL;
  /* Versions between 16 and 28 are refused although the table has their slots. One pointer serves
     both accepted ids because ICoreWebView2_28 derives from ICoreWebView2_16. */
  if (!IsEqualIID(riid, &IID_IUnknown) && !IsEqualIID(riid, &IID_ICoreWebView2_16) &&
      !IsEqualIID(riid, &IID_ICoreWebView2_28)) {
    return E_NOINTERFACE;
  }
  *out = self;
  self->lpVtbl->AddRef(self);
  return S_OK;
}
static ULONG STDMETHODCALLTYPE view_add_ref(ICoreWebView2_28* self) {
  return (ULONG)InterlockedIncrement(&((NewerView*)self)->refs);
}
static ULONG STDMETHODCALLTYPE view_release(ICoreWebView2_28* self) {
  NewerView* view = (NewerView*)self;
  /* The count is kept in a local because view may be freed before the return. */
  const LONG left = InterlockedDecrement(&view->refs);
  if (left == 0) {
    /* Has to come before HeapFree, as the find pointer is stored in the block being freed. */
    view->find->lpVtbl->Release(view->find);
    HeapFree(GetProcessHeap(), 0, view);
  }
  return (ULONG)left;
}
static HRESULT STDMETHODCALLTYPE view_print(ICoreWebView2_28* self,
                                            COREWEBVIEW2_PRINT_DIALOG_KIND kind) {
  /* The increment applies to the caller's int, not to the pointer. Another dialog kind also
     succeeds but leaves the count alone. */
  if (kind == COREWEBVIEW2_PRINT_DIALOG_KIND_BROWSER) ++*((NewerView*)self)->prints;
  return S_OK;
}
static HRESULT STDMETHODCALLTYPE view_find(ICoreWebView2_28* self, ICoreWebView2Find** out) {
  ICoreWebView2Find* find = ((NewerView*)self)->find;
  find->lpVtbl->AddRef(find);
  *out = find;
  return S_OK;
}

/* Slots not named here are null. */
static ICoreWebView2_28Vtbl view_table = {
    .QueryInterface = view_query,
    .AddRef = view_add_ref,
    .Release = view_release,
    .ShowPrintUI = view_print,
    .get_Find = view_find,
};

IUnknown* quillora_newer_view(ICoreWebView2Find* find, int* prints) {
  NewerView* view = (NewerView*)HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof *view);
  view->base.lpVtbl = &view_table;
  view->refs = 1;
  view->find = find;
  /* The view's own reference, so the caller may release its find at any time. */
  find->lpVtbl->AddRef(find);
  view->prints = prints;
  return (IUnknown*)view;
}

typedef struct {
  ICoreWebView2Environment15 base;
  LONG refs;
  ICoreWebView2FindOptions* options;
} NewerEnvironment;

static HRESULT STDMETHODCALLTYPE environment_query(ICoreWebView2Environment15* self, REFIID riid,
                                                   void** out) {
  if (!out) return E_POINTER;
  *out = NULL;
  /* Older environment interfaces are refused here, although this one derives from them. */
  if (!IsEqualIID(riid, &IID_IUnknown) && !IsEqualIID(riid, &IID_ICoreWebView2Environment15)) {
    return E_NOINTERFACE;
  }
  *out = self;
  self->lpVtbl->AddRef(self);
  return S_OK;
}
static ULONG STDMETHODCALLTYPE environment_add_ref(ICoreWebView2Environment15* self) {
  return (ULONG)InterlockedIncrement(&((NewerEnvironment*)self)->refs);
}
static ULONG STDMETHODCALLTYPE environment_release(ICoreWebView2Environment15* self) {
  NewerEnvironment* environment = (NewerEnvironment*)self;
  /* As with the view, the count must be read before the block can be freed. */
  const LONG left = InterlockedDecrement(&environment->refs);
  if (left == 0) {
    environment->options->lpVtbl->Release(environment->options);
    HeapFree(GetProcessHeap(), 0, environment);
  }
  return (ULONG)left;
}
static HRESULT STDMETHODCALLTYPE environment_find_options(ICoreWebView2Environment15* self,
                                                          ICoreWebView2FindOptions** out) {
  /* Nothing new is created: repeated calls give the same options object, so what one caller sets
     on it the next one sees. */
  ICoreWebView2FindOptions* options = ((NewerEnvironment*)self)->options;
  options->lpVtbl->AddRef(options);
  *out = options;
  return S_OK;
}

static ICoreWebView2Environment15Vtbl environment_table = {
    .QueryInterface = environment_query,
    .AddRef = environment_add_ref,
    .Release = environment_release,
    .CreateFindOptions = environment_find_options,
};

IUnknown* quillora_newer_environment(ICoreWebView2FindOptions* options) {
  NewerEnvironment* environment =
      (NewerEnvironment*)HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof *environment);
  environment->base.lpVtbl = &environment_table;
  environment->refs = 1;
  environment->options = options;
  /* Balanced by the Release in environment_release. */
  options->lpVtbl->AddRef(options);
  return (IUnknown*)environment;
}
