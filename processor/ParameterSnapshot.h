#pragma once

namespace tavrin
{
// The external parameters as plain values, read once per block. In-class values are overwritten
// before any use.
struct ParameterSnapshot
{
    float drive = 5.0f;
    float freezeGateThreshold = -30.0f;
    float density = 0.4f;
    float detail = 0.5f;
    float lows = 0.0f;
    float highs = 0.0f;
    float tavrinBass = 0.0f;
    float gateToZero = 0.0f;
    float lufsTarget = -16.0f;
    float lufsDrive = 0.0f;
    float aesLoudnessMode = 0.0f;
    float sixtySecondWindow = 0.0f;
    float truePeak = -1.0f;
    float masterOut = 0.0f;
    bool bypass = false;
    int codec = 0;
    float monoBass = 0.0f;
};
} // namespace tavrin
