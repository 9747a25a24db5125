#pragma once

#include "engine/ToneParams.h"

namespace vant::bench
{
// Every pedal on: drive 0.5 (the twin path runs below 0.55), gate, compressor, warm EQ with two bands
// moved, Hold delay, reverb (changing mode every 0.5 s while measured), width 1.5, bass +2 dB.
inline void everyPedal (vant::ToneParams& p)
{
    p.driveOn = true;
    p.dist = 0.5f;
    p.gateOn = true;
    p.compOn = true;
    p.compSens = 0.7f;
    p.eqOn = true;
    p.eqWarm = true;
    p.eqDb[2] = 3.0f;
    p.eqDb[5] = -4.0f;
    p.delayOn = true;
    p.delayMode = 3.0f;
    p.delayTimeMs = 500.0f;
    p.reverbOn = true;
    p.width = 1.5f;
    p.bassDb = 2.0f;
}
} // namespace vant::bench
