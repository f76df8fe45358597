#pragma once

#include <algorithm>
#include <cmath>
#include <optional>

/** How large the editor is ever drawn, whatever size or scale factor a host asks for. Below these
    limits every size lays out as it always has, width and height each on their own. */
namespace EditorLimits
{
/** The largest the editor is drawn on screen, each way, in the screen's pixels. No screen reaches
    it (an 8K screen is 7680 x 4320, either way up), X itself stops at 32767, and a frame of this
    size fits JUCE's software renderer in a quarter of a gigabyte; much larger sizes overflow the
    renderer's image (beyond 23170 x 23170) or stall the host for seconds. */
inline constexpr int largestSide = 8192;

/** The scale factors a host may set (IPlugViewContentScaleSupport), from a quarter to four times:
    desktops scale by 1 to 4, and at 4 the editor's largest step (1500 x 720) stays well inside
    the largest size; at a quarter its smallest step (800 x 384) still shows, and its size comes
    back whole when the factor does. */
inline constexpr float smallestScale = 0.25f;
inline constexpr float largestScale = 4.0f;

/** The factor the editor takes for the one a host asks for: within the limits above, or none at
    all for a factor that is no finite positive number. */
inline std::optional<float> scaleFor (float requested)
{
    if (! std::isfinite (requested) || requested <= 0.0f)
        return std::nullopt;

    return std::clamp (requested, smallestScale, largestScale);
}

/** The largest side in the editor's own units at `scale`, so that drawn on screen it stays
    within largestSide pixels. */
inline int largestSideAt (float scale)
{
    return static_cast<int> (static_cast<float> (largestSide) / scale);
}
} // namespace EditorLimits
