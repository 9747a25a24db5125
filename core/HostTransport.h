#pragma once

#include <cstdint>

namespace vant
{
// The host's transport for the metronome. Written by the plug-in on the audio thread right before each
// VantCore::process call, read by VantCore on the same thread; nothing to free. The standalone program
// never writes it, so valid stays false there.
struct HostTransport
{
    bool valid = false;        // a host transport is present
    bool playing = false;      // the host transport runs
    double tempo = 120.0;      // beats per minute
    double ppqPosition = 0.0;  // quarter notes at the host block's first sample
    double barStartPpq = 0.0;  // quarter notes at the last bar start
    std::int32_t numerator = 4;
    std::int32_t denominator = 4;
};
} // namespace vant
