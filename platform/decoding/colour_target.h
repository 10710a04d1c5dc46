#pragma once
// Where pictures' colours go: the display's profile, and whether pictures are
// converted at all. The window's thread owns the current choice; each decoding
// takes a copy when it is asked for, so no other thread ever reads it.
#include "platform/colour/colour_profile.h"

#include <memory>

struct ColourTarget {
    // Off: libjpeg's numbers as they are, whatever the picture's profile says.
    bool managed = true;
    // The display's profile; none for sRGB.
    std::shared_ptr<const ColourProfile> display;

    // Converting to it can change a picture's pixels.
    bool operator==(const ColourTarget& other) const
    {
        return managed == other.managed && DisplayKey() == other.DisplayKey();
    }
    const std::string& DisplayKey() const;
};

// Window's thread only.
const ColourTarget& CurrentColourTarget();
void SetColourTarget(ColourTarget target);
