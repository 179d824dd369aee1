/*
 * Links the plug-in's parameters to the host notifier and the web-view editor page. A change from
 * the page sets the parameter, tells the host the resulting normalised value, and then runs the
 * plug-in's change handling. A value headed for the page is scripted into it at once when the host
 * can be called now; otherwise only its index is queued. An idle timer on the main thread first
 * delivers queued editor traffic and then runs the idle tick.
 */
#include "platform/iplug/IPlugAPIBase.h"

#include "platform/iplug/MainThreadEntry.h"
#include "platform/iplug/ScriptText.h"

namespace iplug {

IPlugAPIBase::IPlugAPIBase(const InstanceInfo& info, const Config& config)
    : IPluginBase(config), WebViewEditorDelegate(static_cast<IPluginBase&>(*this)), instanceInfo(info),
      idleTimer(kIdleInterval, [this] {
          const MainThreadEntry entry(*this);
          DeliverQueuedEditorTraffic();
          RunIdleTick();
      })
{
}

void IPlugAPIBase::PassOnDeferredNotices()
{
    // Noted calls are passed on only when a notifier exists and the host can be called now;
    // otherwise nothing is passed on this time.
    if (IHostNotifier* notifier = GetHostNotifier(); notifier != nullptr && CanCallHostNow())
        notifier->PassOnNotedCalls();
}

void IPlugAPIBase::OnParamChange(int paramIdx, ParamChangeSource /*source*/, int /*sampleOffset*/)
{
    // Source and sample offset are ignored; each change gets the same handling.
    ApplyParamChange(paramIdx);
}

void IPlugAPIBase::OnParamReset(ParamChangeSource source)
{
    for (int i = 0; i < NParams(); ++i)
    {
        // In index order, each parameter gets its change handling and then its editor update.
        OnParamChange(i, source, -1);
        UpdateEditorForParam(i, source);
    }
}

void IPlugAPIBase::SetParamNormalizedAndNotify(int paramIdx, double normalized)
{
    IParam* param = GetParam(paramIdx);
    param->SetNormalized(normalized);
    // The host gets the value read back after the setting rule, not the one passed in. For
    // example, an enum of three texts set to 0.4 stores index 1 and reports 0.5.
    if (IHostNotifier* notifier = GetHostNotifier())
        notifier->ParamChangedByPlugin(paramIdx, param->GetNormalized());
    OnParamChange(paramIdx, kSourceEditor, -1);
}

void IPlugAPIBase::SendParamValueToEditor(int paramIdx, double value, bool normalized)
{
    // The page is the main thread's; the queue is only flags.
    if (!CanCallHostNow())
        QueueParamValueForEditor(paramIdx);
    else
        RunParamValueScript(paramIdx, normalized ? value : GetParam(paramIdx)->ToNormalized(value));
}

void IPlugAPIBase::RunParamValueScript(int paramIdx, double normalized)
{
    // Without a page the value is dropped, not queued.
    if (HasPage())
        EvaluateJavaScript(FormatScriptCall("SPVFD", paramIdx, normalized));
}

void IPlugAPIBase::SendAllParamValuesToEditor()
{
    for (int i = 0; i < NParams(); ++i)
        SendParamValueToEditor(i, GetParam(i)->GetNormalized(), true);
}

void IPlugAPIBase::SetParameterFromEditor(int paramIdx, double normalized)
{
    SetParamNormalizedAndNotify(paramIdx, normalized);
    // The page that caused the change is also updated with the value as stored.
    UpdateEditorForParam(paramIdx, kSourceEditor);
}

void IPlugAPIBase::BeginParamEditFromEditor(int paramIdx)
{
    if (IHostNotifier* notifier = GetHostNotifier())
        notifier->BeginParamEditByPlugin(paramIdx);
}

void IPlugAPIBase::EndParamEditFromEditor(int paramIdx)
{
    if (IHostNotifier* notifier = GetHostNotifier())
        notifier->EndParamEditByPlugin(paramIdx);
}

// The value is read when it is sent, so a parameter that changed several times while queued goes
// out once, with its latest value.
void IPlugAPIBase::SendQueuedParamValueToEditor(int paramIdx)
{
    // From the timer, a main-thread entry.
    RunParamValueScript(paramIdx, GetParam(paramIdx)->GetNormalized());
}

} // namespace iplug
