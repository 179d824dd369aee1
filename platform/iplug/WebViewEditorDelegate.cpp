/*
 * Connects a plug-in instance to a web view editor: it opens, sizes and closes the view, sends
 * script calls to the page and parses the JSON messages the page posts. Every outgoing script
 * passes through EvaluateJavaScript. Loading a page detaches the current one until OnPageLoaded
 * attaches it again and sends every parameter's description. Page messages and the view's
 * callbacks run inside a MainThreadEntry. Values queued for the editor wait in per-parameter flags
 * and a MIDI queue until DeliverQueuedEditorTraffic sends them, and MIDI from the page is pushed
 * onto midiFromEditor.
 */
#include "platform/iplug/WebViewEditorDelegate.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "platform/iplug/Base64.h"
#include "platform/iplug/MainThreadEntry.h"
#include "platform/iplug/ScriptText.h"

namespace iplug {
namespace {

using Json = nlohmann::json;

// Placed into every document before the page's scripts: the page's way to
// post messages, and no context menu.
constexpr const char* kSendMessageScript =
    "function IPlugSendMsg(m) { webkit.messageHandlers.callback.postMessage(m); }";
constexpr const char* kNoContextMenuScript =
    "document.addEventListener('contextmenu', event => event.preventDefault());";

// The member as an int within lowest..highest; nothing when it is missing,
// not a whole JSON number or out of range.
std::optional<int> IntegerMember(const Json& message, const char* key, int lowest = INT_MIN, int highest = INT_MAX)
{
    const auto member = message.find(key);
    if (member == message.end())
        return std::nullopt;
    // nlohmann stores non-negative integers as unsigned, so most page values take this branch.
    // Comparing in uint64_t avoids casting a value above INT_MAX to int, and the lowest check is
    // skipped when lowest <= 0 because every unsigned value already meets it.
    if (member->is_number_unsigned())
    {
        const auto value = member->get<uint64_t>();
        if (value <= static_cast<uint64_t>(highest) && (lowest <= 0 || value >= static_cast<uint64_t>(lowest)))
            return static_cast<int>(value);
    }
    else if (member->is_number_integer())
    {
        // Negative integers land here, so -1 against a lowest of 0 gives nothing.
        const auto value = member->get<int64_t>();
        if (value >= lowest && value <= highest)
            return static_cast<int>(value);
    }
    return std::nullopt;
}

// A size in the plug-in's own units in a window's pixels at a scale, in
// single precision and truncated toward zero.
int Scaled(float scale, int units)
{
    // Scale 1.5 and 301 units give 451.5, truncated to 451.
    return static_cast<int>(scale * static_cast<float>(units));
}

std::string Base64Of(int dataSize, const void* data)
{
    // An empty or null payload encodes as empty text, so the page still receives a size of 1.
    return dataSize > 0 && data != nullptr
               ? Base64Encode(static_cast<const uint8_t*>(data), static_cast<size_t>(dataSize))
               : std::string();
}

} // namespace

// The editor size starts at the configured one, and the flag array gets one entry per parameter,
// sized once here from NParams.
WebViewEditorDelegate::WebViewEditorDelegate(IPluginBase& owner)
    : plugin(owner), editorWidth(owner.GetConfig().editorWidth), editorHeight(owner.GetConfig().editorHeight),
      paramValueQueued(std::make_unique<std::atomic<bool>[]>(static_cast<size_t>(owner.NParams())))
{
}

WebViewEditorDelegate::~WebViewEditorDelegate()
{
    // parentWindow is set whenever webView is non-null: OpenEditor keeps a view only after setting
    // both, and CloseEditor clears both.
    if (webView != nullptr)
        parentWindow->DestroyWebView(webView);
}

bool WebViewEditorDelegate::OpenEditor(webview::WebViewFactory& parent)
{
    // A second open while a view exists fails and changes nothing.
    if (webView != nullptr)
        return false;
    const float scale = GetWindowScale(parent.WindowDpi());
    // The size in the plug-in's own units is the one the last window had,
    // over that window's scale: each opening at a scale takes the same size,
    // not the last opening's size scaled again.
    const int width = std::clamp(static_cast<int>(std::lround(static_cast<float>(editorWidth) / editorScale)),
                                 plugin.GetMinWidth(), plugin.GetMaxWidth());
    const int height = std::clamp(static_cast<int>(std::lround(static_cast<float>(editorHeight) / editorScale)),
                                  plugin.GetMinHeight(), plugin.GetMaxHeight());
    // Set only after the units are derived from the old scale. Sizes use at least 1, while the
    // view itself is created with the raw scale.
    editorScale = std::max(scale, 1.0f);
    // A window last 900 wide at scale 1.5 is 600 units, so opening at scale 2 asks the host for
    // 1200.
    EditorResize(Scaled(editorScale, width), Scaled(editorScale, height));
    webView = parent.CreateWebView(*this, width, height, scale);
    // No parent is recorded on failure, so a later OpenEditor can try again.
    if (webView == nullptr)
        return false;
    parentWindow = &parent;
    // Registered before the init function runs, so any page it loads gets IPlugSendMsg and the
    // context-menu block.
    webView->AddScriptAtDocumentStart(kSendMessageScript);
    webView->AddScriptAtDocumentStart(kNoContextMenuScript);
    if (editorInitFunction)
        editorInitFunction();
    return true;
}

void WebViewEditorDelegate::CloseEditor()
{
    if (webView == nullptr)
        return;
    // Only the web view's own page is detached; another attached page is left in place.
    if (page == &webViewPage)
        DetachPage();
    // webView is cleared before destruction, so a CloseEditor re-entered from the view's callbacks
    // returns at once.
    parentWindow->DestroyWebView(std::exchange(webView, nullptr));
    parentWindow = nullptr;
    EditorClosed();
}

void WebViewEditorDelegate::LoadPageFromText(const char* html)
{
    if (webView == nullptr)
        return;
    // Scripts wait for the new page.
    if (page == &webViewPage)
        DetachPage();
    webView->LoadPageFromText(html);
}

// The web view's callbacks come on the main thread.
void WebViewEditorDelegate::OnPageLoaded()
{
    const MainThreadEntry entry(*this);
    webViewPage.view = webView;
    // Attached before the descriptions go out, because EvaluateJavaScript drops every script while
    // no page is attached.
    AttachPage(&webViewPage);
    SendParamDescriptionsToEditor();
}

void WebViewEditorDelegate::OnWebViewClosed()
{
    const MainThreadEntry entry(*this);
    CloseEditor();
}

void WebViewEditorDelegate::EditorResize(int width, int height)
{
    // An unchanged size does not call the requester, so a host that echoes the size back stops
    // here.
    if (width == editorWidth && height == editorHeight)
        return;
    // Recorded before the host hears of it: a host that answers with a new
    // size of the view at once finds the size known and asks nothing more.
    editorWidth = width;
    editorHeight = height;
    if (sizeRequester)
        sizeRequester(width, height);
}

void WebViewEditorDelegate::ConstrainEditorSize(int& width, int& height) const
{
    // The limits are in plug-in units and are scaled into window pixels: a minimum of 400 at scale
    // 1.5 allows no width below 600.
    width = std::clamp(width, Scaled(editorScale, plugin.GetMinWidth()), Scaled(editorScale, plugin.GetMaxWidth()));
    height =
        std::clamp(height, Scaled(editorScale, plugin.GetMinHeight()), Scaled(editorScale, plugin.GetMaxHeight()));
}

void WebViewEditorDelegate::ResizeWebView(int x, int y, int width, int height, float scale)
{
    if (webView != nullptr)
        webView->SetBounds(x, y, width, height, scale);
}

void WebViewEditorDelegate::EvaluateJavaScript(const std::string& script)
{
    // The limit is strict: a script exactly kMaxScriptTextLength long is dropped.
    if (page != nullptr && script.size() < kMaxScriptTextLength)
        page->EvaluateScript(script);
}

void WebViewEditorDelegate::SendControlValueToEditor(int ctrlTag, double value)
{
    EvaluateJavaScript(FormatScriptCall("SCVFD", ctrlTag, value));
}

void WebViewEditorDelegate::SendControlMessageToEditor(int ctrlTag, int msgTag, int dataSize, const void* data)
{
    EvaluateJavaScript(FormatControlMessageScript(ctrlTag, msgTag, Base64Of(dataSize, data)));
}

void WebViewEditorDelegate::SendArbitraryMessageToEditor(int msgTag, int dataSize, const void* data)
{
    EvaluateJavaScript(FormatArbitraryMessageScript(msgTag, Base64Of(dataSize, data)));
}

void WebViewEditorDelegate::SendMidiMessageToEditor(const IMidiMsg& msg)
{
    EvaluateJavaScript(FormatMidiMessageScript(msg.status, msg.data1, msg.data2));
}

void WebViewEditorDelegate::SendParamDescriptionsToEditor()
{
    // Each description goes out as the payload of a control message whose ctrlTag is the parameter
    // index, so the page receives it base64-encoded.
    for (int i = 0; i < plugin.NParams(); ++i)
    {
        const std::string description = ParamDataText(i, *plugin.GetParam(i));
        SendControlMessageToEditor(i, kParamDescriptionMsgTag, static_cast<int>(description.size()),
                                   description.data());
    }
    SendEditorInfo();
}

void WebViewEditorDelegate::ReceivePageMessage(const char* jsonText)
{
    // Null text returns before any main-thread entry is made.
    if (jsonText == nullptr)
        return;
    const MainThreadEntry entry(*this);
    // With exceptions off, bad JSON parses to a discarded value, which is not an object, so
    // malformed text is ignored.
    const Json message = Json::parse(jsonText, nullptr, false);
    if (!message.is_object())
        return;
    const auto kind = message.find("msg");
    if (kind == message.end() || !kind->is_string())
        return;
    const std::string& name = kind->get_ref<const std::string&>();
    const int lastParam = plugin.NParams() - 1;

    if (name == "SPVFUI")
    {
        const auto paramIdx = IntegerMember(message, "paramIdx", 0, lastParam);
        const auto value = message.find("value");
        // Integer and floating JSON numbers both pass, and get<double> converts either.
        if (paramIdx && value != message.end() && value->is_number())
            SetParameterFromEditor(*paramIdx, value->get<double>());
    }
    else if (name == "BPCFUI" || name == "EPCFUI")
    {
        if (const auto paramIdx = IntegerMember(message, "paramIdx", 0, lastParam))
        {
            if (name == "BPCFUI")
                BeginParamEditFromEditor(*paramIdx);
            else
                EndParamEditFromEditor(*paramIdx);
        }
    }
    else if (name == "SAMFUI")
    {
        const auto msgTag = IntegerMember(message, "msgTag");
        const auto ctrlTag = IntegerMember(message, "ctrlTag");
        const auto data = message.find("data");
        if (!msgTag || !ctrlTag || data == message.end() || !data->is_string())
            return;
        const std::string& text = data->get_ref<const std::string&>();
        // Three bytes per four characters, bytes beyond the decoded ones zero.
        const size_t dataSize = text.size() / 4 * 3 + text.size() % 4 * 3 / 4;
        // The size is handed on as int, so anything larger is dropped.
        if (dataSize > INT_MAX)
            return;
        std::vector<uint8_t> buffer(dataSize, 0);
        Base64Decode(text.c_str(), buffer.data(), dataSize);
        HandleArbitraryMessage(*msgTag, *ctrlTag, static_cast<int>(dataSize), buffer.data());
    }
    else if (name == "SMMFUI")
    {
        const auto status = IntegerMember(message, "statusByte", 0, 255);
        const auto data1 = IntegerMember(message, "dataByte1", 0, 255);
        const auto data2 = IntegerMember(message, "dataByte2", 0, 255);
        if (status && data1 && data2)
        {
            // The three bytes were checked to lie in 0..255, so the casts lose nothing.
            midiFromEditor.Push({0, static_cast<uint8_t>(*status), static_cast<uint8_t>(*data1),
                                 static_cast<uint8_t>(*data2)});
        }
    }
}

void WebViewEditorDelegate::QueueParamValueForEditor(int paramIdx)
{
    // The flags are atomic, so any thread may queue, and a parameter queued several times before
    // delivery is sent once.
    if (paramIdx >= 0 && paramIdx < plugin.NParams())
        paramValueQueued[static_cast<size_t>(paramIdx)].store(true);
}

void WebViewEditorDelegate::DeliverQueuedEditorTraffic()
{
    for (int i = 0; i < plugin.NParams(); ++i)
    {
        // exchange clears the flag as it reads it, so a value queued again during delivery is sent
        // on the next call rather than lost.
        if (paramValueQueued[static_cast<size_t>(i)].exchange(false))
            SendQueuedParamValueToEditor(i);
    }
    IMidiMsg msg;
    // Drains the whole queue in one call.
    while (midiForEditor.Pop(msg))
        SendMidiMessageToEditor(msg);
}

} // namespace iplug
