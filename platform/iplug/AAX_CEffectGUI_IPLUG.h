#pragma once

#include <memory>

#include "platform/aax/AAX_IEffectParameters.h"

namespace iplug {

class IPlugAAX;

// The framework's AAX GUI object: it attaches itself to the effect-parameters
// object of its own instance, found through the controller the host hands
// it, and shows that instance's editor page in the host's view container.
// The host's periodic wake-up of the GUI wakes the instance's timers too.
// A GUI object that outlives its instance does nothing and answers an error.
// Main thread only.
class AAX_CEffectGUI_IPLUG final : public aax::AAX_IEffectGUI
{
public:
    ~AAX_CEffectGUI_IPLUG() override;

    // Fails when the controller's effect is not one of this framework's.
    aax::AAX_Result Initialize(aax::AAX_IController* controller) override;
    aax::AAX_Result Uninitialize() override;
    // Opens the page in the container's parent, closes it on null; an
    // editor that resizes itself asks the container for the new size.
    aax::AAX_Result SetViewContainer(aax::AAX_IViewContainer* container) override;
    aax::AAX_Result GetViewSize(int32_t* width, int32_t* height) const override;
    aax::AAX_Result TimerWakeup() override;

private:
    // The instance attached to, null before Initialize and once it has gone.
    IPlugAAX* Effect() const { return effectLifetime.expired() ? nullptr : effect; }

    IPlugAAX* effect = nullptr;
    std::weak_ptr<const void> effectLifetime;
    aax::AAX_IViewContainer* viewContainer = nullptr;
};

} // namespace iplug
