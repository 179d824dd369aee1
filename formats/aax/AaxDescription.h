#pragma once

#include "platform/aax/AAXRegistration.h"
#include "platform/aax/AAX_IEffectParameters.h"
#include "platform/iplug/ChannelIO.h"
#include "platform/iplug/IPlugAAXComponentSetup.h"

// Fills a component's setup for one channel configuration with this
// plug-in's stems, ids, bypass, MIDI and transport settings.
void DescribeStemConfiguration(const iplug::ChannelIO& configuration, aax::AAX_CTypeID nativeId,
                               aax::AAX_CTypeID audioSuiteId, iplug::AAXComponentSetup& setup);

// The create functions the description registers: a new instance's effect
// parameters (null when none could be made), and its GUI object.
aax::AAX_IEffectParameters* CreateAaxEffectParameters();
aax::AAX_IEffectGUI* CreateAaxEffectGUI();
