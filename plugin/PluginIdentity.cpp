/*
 * __DATE__ is fixed when this file is compiled, so the text changes only when this file is
 * rebuilt.
 */
#include "plugin/PluginIdentity.h"

const char* BuildDateText()
{
    return __DATE__;
}
