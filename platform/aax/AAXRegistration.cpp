#include "platform/aax/AAXRegistration.h"

#include <atomic>
#include <cstdio>
#include <exception>

namespace {

// The host that is registering the plug-in right now.
std::atomic<aax::AAX_IHostServices*> gHostServices{nullptr};

} // namespace

namespace aax {

void ReportFailedCheck(const char* file, int32_t line, const char* note)
{
    if (AAX_IHostServices* host = gHostServices.load())
        host->HandleAssertFailure(file, line, note);
}

} // namespace aax

extern "C" aax::AAX_Result ACFRegisterPlugin(aax::AAX_ICollection* collection, aax::AAX_IHostServices* host)
{
    if (collection == nullptr)
        return aax::AAX_ERROR_NULL_OBJECT;
    gHostServices.store(host);
    aax::AAX_Result result = aax::AAX_SUCCESS;
    // A failed description is an error the registration reports, as is
    // anything thrown while describing (it must not cross into the host).
    try
    {
        result = DescribeEffect(collection);
        if (result != aax::AAX_SUCCESS)
            std::fprintf(stderr, "AAXRegisterPlugin exception caught: %d\n", static_cast<int>(result));
    }
    catch (const std::exception& error)
    {
        std::fprintf(stderr, "AAXRegisterPlugin exception caught: %s\n", error.what());
        result = aax::AAX_ERROR_UNKNOWN_EXCEPTION;
    }
    gHostServices.store(nullptr);
    return result;
}
