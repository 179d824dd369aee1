/*
 * Links the host's GUI object to one effect instance and opens that instance's editor in the
 * host's container. Initialize finds the instance through the controller and keeps a plain pointer
 * plus a weak lifetime token. Effect() returns the pointer only while that token is alive, so
 * every entry checks for a vanished instance before touching it. SetViewContainer closes any open
 * editor before opening another, and viewContainer records whether one is open.
 */
#include "platform/iplug/AAX_CEffectGUI_IPLUG.h"

#include "platform/iplug/IPlugAAX.h"
#include "platform/iplug/MainThreadEntry.h"
#include "platform/webview/WebView.h"

namespace iplug {

AAX_CEffectGUI_IPLUG::~AAX_CEffectGUI_IPLUG()
{
    // Closes any editor still open while the instance lives, then drops the link.
    Uninitialize();
}

aax::AAX_Result AAX_CEffectGUI_IPLUG::Initialize(aax::AAX_IController* controller)
{
    if (controller == nullptr)
        return aax::AAX_ERROR_NULL_OBJECT;
    auto* parameters = dynamic_cast<IPlugAAX*>(controller->GetEffectParameters());
    if (parameters == nullptr)
        return aax::AAX_ERROR_NULL_OBJECT;
    // Re-initialising detaches from the earlier instance first, closing its editor while effect
    // still points at it.
    Uninitialize();
    effect = parameters;
    effectLifetime = parameters->Lifetime();
    return aax::AAX_SUCCESS;
}

aax::AAX_Result AAX_CEffectGUI_IPLUG::Uninitialize()
{
    SetViewContainer(nullptr);
    effect = nullptr;
    effectLifetime.reset();
    return aax::AAX_SUCCESS;
}

aax::AAX_Result AAX_CEffectGUI_IPLUG::SetViewContainer(aax::AAX_IViewContainer* container)
{
    IPlugAAX* instance = Effect();
    // effect set but Effect() null means the lifetime token has expired.
    if (instance == nullptr && effect != nullptr)
    {
        // The instance has gone, and took its editor down with it.
        viewContainer = nullptr;
        return aax::AAX_ERROR_NULL_OBJECT;
    }
    // Never attached: nothing is open.
    if (instance == nullptr)
        return container == nullptr ? aax::AAX_SUCCESS : aax::AAX_ERROR_NULL_OBJECT;
    const MainThreadEntry entry(instance->GetPlugin());
    if (viewContainer != nullptr)
    {
        // Cleared first: if the open below fails, no container stays recorded and no editor is
        // open.
        viewContainer = nullptr;
        instance->GetCore().CloseEditor();
    }
    if (container == nullptr)
        return aax::AAX_SUCCESS;
    if (container->GetPtr() == nullptr)
        return aax::AAX_ERROR_NULL_OBJECT;
    // The resize callback captures the container, so an editor that resizes itself reaches it
    // directly.
    auto& parent = *static_cast<webview::WebViewFactory*>(container->GetPtr());
    const bool opened = instance->GetCore().OpenEditor(
        parent, [container](int width, int height) { container->SetViewSize(width, height); });
    if (!opened)
        return aax::AAX_ERROR_NULL_OBJECT;
    viewContainer = container;
    return aax::AAX_SUCCESS;
}

aax::AAX_Result AAX_CEffectGUI_IPLUG::GetViewSize(int32_t* width, int32_t* height) const
{
    // Reports the plug-in's editor size even when no editor is open.
    IPlugAAX* instance = Effect();
    if (instance == nullptr || width == nullptr || height == nullptr)
        return aax::AAX_ERROR_NULL_OBJECT;
    *width = instance->GetPlugin().GetEditorWidth();
    *height = instance->GetPlugin().GetEditorHeight();
    return aax::AAX_SUCCESS;
}

aax::AAX_Result AAX_CEffectGUI_IPLUG::TimerWakeup()
{
    IPlugAAX* instance = Effect();
    if (instance == nullptr)
        return aax::AAX_ERROR_NULL_OBJECT;
    const MainThreadEntry entry(instance->GetPlugin());
    instance->GetCore().WakeTimers();
    return aax::AAX_SUCCESS;
}

} // namespace iplug
