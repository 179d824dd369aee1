#pragma once

#include "platform/vst3/ClassId.h"
#include "platform/vst3/IPluginFactory.h"
#include "plugin/PluginIdentity.h"

// The class id of the plug-in, from two fixed words, the manufacturer code
// and the unique id, in the platform's byte order.
inline constexpr vst3::TUID Vst3ClassUid =
    vst3::MakeClassId(0xF2AEE70D, 0x00DE4F4E, static_cast<vst3::uint32>(PluginIdentity.mfrId),
                      static_cast<vst3::uint32>(PluginIdentity.uniqueId));

// The create function of the class: a new instance behind the VST3 wrapper,
// answered as its IAudioProcessor with one reference for the caller. The
// context is not used.
vst3::FUnknown* CreateVst3Instance(void* context);

// The module's entry: one factory per process, shared while the host holds a
// reference, made again after the last one is released.
extern "C" vst3::IPluginFactory* GetPluginFactory();
