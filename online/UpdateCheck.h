#pragma once

#include "core/UpdateInfo.h"
#include "online/BackgroundRequest.h"

#include <array>
#include <optional>

// The daily version check: fetches "version.json" from the site and keeps a record newer than ours.
namespace UpdateCheck
{
std::array<int, 4> parseVersion (const juce::String& text);
bool isNewerVersion (const juce::String& candidate, const juce::String& current);
juce::int64 readReleased (const juce::var& value);
std::optional<Info> parseInfo (const juce::String& text, const juce::String& current);

inline constexpr int maxRecordBytes = 65536;

// The request's job: reads "<base>/version.json" and delivers a newer record; delivers nothing on any
// failure. The address must be https, and so must every redirect: the record names the installer
// and the hash that lets it run.
void fetch (ZB::BackgroundRequest<Info>& request, const juce::String& url, const juce::String& current);

std::unique_ptr<ZB::BackgroundRequest<Info>> startRequest (const juce::String& baseAddress, const juce::String& current,
                                                           std::function<void (Info)> completion);
} // namespace UpdateCheck
