#pragma once

namespace DspOld {

// True when the processor supports SSE3; set once while the module loads,
// before any filter exists, and only read afterwards.
extern bool HasSse3;

// Reads the processor's feature bits into the flags above. Runs as a static
// initialiser; other processors than x86 leave the flags false.
void DetectCpuFeatures();

} // namespace DspOld
