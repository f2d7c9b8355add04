/* A newer runtime's interfaces for the stand-in (newer_runtime.c): each
 * object answers only its newer interfaces and IUnknown, and is handed out
 * by the stand-in's own object for those ids. Each starts with one
 * reference, the caller's. */
#pragma once

#include <windows.h>
/* clang-format off */
#include <WebView2.h>
/* clang-format on */

#ifdef __cplusplus
extern "C" {
#endif

/* ICoreWebView2_16 and _28: `find` is the view's find interface; each
 * ShowPrintUI of the runtime's print preview adds one to `*prints`. */
IUnknown* quillora_newer_view(ICoreWebView2Find* find, int* prints);
/* ICoreWebView2Environment15: CreateFindOptions gives `options`. */
IUnknown* quillora_newer_environment(ICoreWebView2FindOptions* options);

#ifdef __cplusplus
}
#endif
