#pragma once

#include <juce_core/juce_core.h>


namespace UpdateCheck
{
// The maker's published update record ("version.json"). Plain data: the core keeps the newest one
// for the editor; the online services fetch, store and act on it.
struct Info
{
    juce::String version;  // dotted numbers such as 0.7.0
    juce::String download; // installer address; downloaded only when it begins with "https://"
    juce::String notes;    // release notes; kept in memory only
    juce::String page;     // release page address
    juce::String sha256;   // 64 hex digits, trimmed, letter case kept
    juce::int64 released = 0; // seconds since 1970-01-01 UTC; 0 when unknown
};
} // namespace UpdateCheck

