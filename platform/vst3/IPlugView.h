#pragma once

#include "platform/vst3/FUnknown.h"

namespace vst3 {

using FIDString = const char8*;

// The parent window kind of a web-view editor: a webview::WebViewFactory*
// that the host's window (or whatever shows the page) answers for, making
// the system web view inside it.
inline constexpr FIDString kPlatformTypeWebViewFactory = "WebViewFactory";

// The name under which an edit controller makes its editor view.
inline constexpr FIDString kEditorViewName = "editor";

// A rectangle in window pixels.
struct ViewRect
{
    int32 left = 0;
    int32 top = 0;
    int32 right = 0;
    int32 bottom = 0;

    int32 getWidth() const { return right - left; }
    int32 getHeight() const { return bottom - top; }
};

class IPlugView;

// The host's side of a view: the plug-in asks it for a new size.
class IPlugFrame : public FUnknown
{
public:
    static constexpr TUID iid = MakeClassId(0x5642A8E0, 0x2B3F4C61, 0x8E0D13F7, 0x000000A1);

    virtual tresult resizeView(IPlugView* view, ViewRect* newSize) = 0;

protected:
    ~IPlugFrame() = default;
};

// The plug-in's editor as the host embeds it in a window of its own. Main
// thread only.
class IPlugView : public FUnknown
{
public:
    static constexpr TUID iid = MakeClassId(0x5642A8E0, 0x2B3F4C61, 0x8E0D13F7, 0x000000A0);

    virtual tresult isPlatformTypeSupported(FIDString type) = 0;
    // The host's window, of the given kind, now holds the view.
    virtual tresult attached(void* parent, FIDString type) = 0;
    // The view leaves its window.
    virtual tresult removed() = 0;
    // The host gave the view a new size.
    virtual tresult onSize(ViewRect* newSize) = 0;
    // The size the view wants.
    virtual tresult getSize(ViewRect* size) = 0;
    virtual tresult setFrame(IPlugFrame* frame) = 0;
    virtual tresult canResize() = 0;
    // Moves a size the host proposes into the sizes the view takes.
    virtual tresult checkSizeConstraint(ViewRect* rect) = 0;

protected:
    ~IPlugView() = default;
};

} // namespace vst3
