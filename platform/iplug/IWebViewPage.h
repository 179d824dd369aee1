#pragma once

#include <string>

namespace iplug {

// A page loaded in the editor's web view, which runs the script texts the
// plug-in sends. Used on the main thread only.
class IWebViewPage
{
public:
    virtual ~IWebViewPage() = default;
    virtual void EvaluateScript(const std::string& script) = 0;
};

} // namespace iplug
