#pragma once

#include "platform/vst3/FObject.h"
#include "platform/vst3/IAudioProcessor.h"
#include "platform/vst3/IComponent.h"
#include "platform/vst3/IEditController.h"
#include "platform/vst3/IPtr.h"

namespace vst3 {

// One object that is processor, component and controller at once. It is
// reference counted as a whole: whichever interface releases the last
// reference destroys the complete object, once.
class SingleComponentEffect : public FObject<IComponent, IPluginBase, IAudioProcessor, IEditController>
{
public:
    tresult initialize(FUnknown* context) override;
    tresult terminate() override;
    tresult setComponentHandler(IComponentHandler* handler) override;

protected:
    SingleComponentEffect() = default;
    ~SingleComponentEffect() override = default;

    // The host's restart and edit handler; null until the host sets one.
    IComponentHandler* ComponentHandler() const { return componentHandler.get(); }

private:
    IPtr<IComponentHandler> componentHandler;
};

} // namespace vst3
