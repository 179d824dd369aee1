#pragma once

#include "platform/vst3/IAudioProcessor.h"
#include "platform/vst3/IComponent.h"
#include "platform/vst3/IEditController.h"
#include "platform/vst3/IPtr.h"
#include "platform/vst3/RefCount.h"

namespace vst3 {

// One object that is processor, component and controller at once. It is
// reference counted as a whole: whichever interface releases the last
// reference destroys the complete object, once.
class SingleComponentEffect : public IComponent, public IAudioProcessor, public IEditController
{
public:
    tresult queryInterface(const TUID& interfaceId, void** object) override;
    uint32 addRef() override;
    uint32 release() override;

    tresult initialize(FUnknown* context) override;
    tresult terminate() override;
    tresult setComponentHandler(IComponentHandler* handler) override;

protected:
    SingleComponentEffect() = default;
    virtual ~SingleComponentEffect() = default;

    // The host's restart and edit handler; null until the host sets one.
    IComponentHandler* ComponentHandler() const { return componentHandler.get(); }

private:
    RefCount references;
    IPtr<IComponentHandler> componentHandler;
};

} // namespace vst3
