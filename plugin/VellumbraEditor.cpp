/*
 * Implements the editor hooks. The stored base64 page is decoded into a zero-terminated buffer and
 * loaded into the web view. The page is sent every parameter value and then an about-box JSON
 * text. JSON text coming from the page is echoed to standard output and checked. The hooks also
 * resize the view and turn a display's dpi into a window scale.
 */
#include "plugin/VellumbraEditor.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>

#include "editor/EditorPage.h"
#include "platform/iplug/Base64.h"
#include "plugin/PluginIdentity.h"
#include "plugin/Vellumbra.h"

namespace {

constexpr const char* kCopyrightLine = "Copyright 2023 Zelvar";

// The dots per inch of a display at scale 1.
constexpr unsigned kBaseDpi = 96;

} // namespace

std::unique_ptr<char[]> DecodeEditorPage(const char* base64, size_t pageSize)
{
    // The extra zero byte ends the text even when decoding fills all pageSize bytes, so
    // LoadPageFromText gets a terminated string.
    auto page = std::make_unique<char[]>(pageSize + 1); // zero-filled
    iplug::Base64Decode(base64, reinterpret_cast<uint8_t*>(page.get()), pageSize);
    return page;
}

void LoadEditorPage(iplug::WebViewEditorDelegate& editor)
{
    const std::unique_ptr<char[]> page = DecodeEditorPage(EditorPageBase64, kEditorPageSize);
    editor.LoadPageFromText(page.get());
}

std::string EditorInfoJson()
{
    const nlohmann::json info = {
        {"buildDate", BuildDateText()},
        {"copyright", kCopyrightLine},
        {"height", PluginIdentity.editorHeight},
        {"manufacturer", PluginIdentity.mfrName},
        {"name", PluginIdentity.pluginName},
        {"version", kVersionText},
        {"width", PluginIdentity.editorWidth},
    };
    // dump without an indent gives compact text, and nlohmann::json's default object type keeps
    // its keys sorted.
    return info.dump();
}

void Vellumbra::SendEditorInfo()
{
    SendAllParamValuesToEditor();
    const std::string info = EditorInfoJson();
    SendArbitraryMessageToEditor(kPluginInfoMsgTag, static_cast<int>(info.size()), info.data());
}

bool Vellumbra::HandleArbitraryMessage(int msgTag, int /*ctrlTag*/, int dataSize, const void* data)
{
    // Messages with any other tag are reported as handled, and their data is not read.
    if (msgTag != kJsonTextMsgTag)
        return true;
    const char* bytes = static_cast<const char*>(data);
    // strnlen stops at the first zero byte or at dataSize, so an unterminated text is never read
    // past its size; a null pointer or a size of zero or less gives empty text.
    const std::string text = bytes != nullptr && dataSize > 0
                                 ? std::string(bytes, strnlen(bytes, static_cast<size_t>(dataSize)))
                                 : std::string();
    std::fputs("json: ", stdout);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    // The text is only checked; a page sending one that is not JSON must not
    // take the host down.
    nlohmann::json::accept(text);
    return true;
}

void Vellumbra::ResizeEditor(int width, int height)
{
    ResizeWebView(0, 0, width, height, 1.0f);
    EditorResize(width, height);
}

void Vellumbra::EditorClosed() {}

void Vellumbra::UpdateEditorForParam(int /*paramIdx*/, iplug::ParamChangeSource /*source*/) {}

float Vellumbra::GetWindowScale(unsigned dpi)
{
    // A dpi of 0 would give scale 0, so it reads as scale 1; 144 dpi gives 1.5.
    if (dpi == 0 || dpi == kBaseDpi)
        return 1.0f;
    return static_cast<float>(dpi) / static_cast<float>(kBaseDpi);
}
