#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform/iplug/WebViewEditorDelegate.h"

// The editor's side of the plug-in that is not a hook: the stored page and
// what the about box shows.

// Message tags of the editor protocol that the plug-in itself uses.
inline constexpr int kPluginInfoMsgTag = -2; // plug-in to page: EditorInfoJson
inline constexpr int kJsonTextMsgTag = 104;  // page to plug-in: a JSON text

// The decoded page in a buffer of pageSize + 1 zero bytes: decoding stops at
// the first character outside the base64 alphabet or after pageSize bytes,
// and the byte behind the page stays zero.
std::unique_ptr<char[]> DecodeEditorPage(const char* base64, size_t pageSize);

// The editor init function: decodes the stored page and loads it into the
// editor's web view.
void LoadEditorPage(iplug::WebViewEditorDelegate& editor);

// The plug-in's information for the page's about box: compact JSON with its
// keys in sorted order.
std::string EditorInfoJson();
