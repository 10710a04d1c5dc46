/*
 * Holds the one current colour target; a missing display profile and an sRGB one give the same
 * key.
 */
#include "platform/decoding/colour_target.h"

namespace {
ColourTarget current;
}

const std::string& ColourTarget::DisplayKey() const
{
    static const std::string srgb;
    return display && !display->IsSrgb() ? display->Key() : srgb;
}

const ColourTarget& CurrentColourTarget()
{
    return current;
}

void SetColourTarget(ColourTarget target)
{
    current = std::move(target);
}
