#pragma once
// A display profile's copy with straight curves in place of its own: LittleCMS's float
// transforms to it give the display's linear light unclipped, below 0 and above 1
// where a colour lies outside its gamut. Its own transforms clip there, and at black
// when black point compensation takes the darkest colours below the display's black,
// so a table sampled from them bends inside its cells.
#include "platform/colour/lcms_limits.h"

#include <array>
#include <vector>

struct LinearDisplay {
    LcmsProfile profile;
    // Each channel's curve from linear light (0 .. 1) back to levels (0 .. 1); only
    // the first where the display has one curve for all three.
    std::array<LcmsToneCurve, 3> inverses;

    // Each channel's inverse curve, the first thrice where there is one.
    std::array<const cmsToneCurve*, 3> Inverses() const;
};

// Only for a matrix/TRC display without tables whose curves each rise from 0 to 1
// (black stays where it is, so black point compensation moves colours as it does for
// the display itself, and white too); else an empty profile.
LinearDisplay LinearDisplayOf(const LcmsContext& context, const std::vector<std::uint8_t>& bytes);
