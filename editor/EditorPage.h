#pragma once

#include <cstddef>

// The editor page: one self-contained HTML document, inlined from the sources
// in editor/ and base64-encoded as one line by the page build step, which
// writes both constants into a generated source in the build tree.
extern const char EditorPageBase64[];
// The decoded size of the page in bytes; it bounds the decoding.
extern const std::size_t kEditorPageSize;
