#pragma once

#include <juce_core/juce_core.h>

// Where the maker's server and support mailbox are. Both are settings read from "online.json" in the
// data folder ({"siteBaseUrl": "...", "supportEmail": "..."}); the defaults below stand until the
// maker's real addresses are set. No environment variable can change the base address: it decides
// which installer the program may run.
namespace vant::online
{
inline constexpr const char* defaultSiteBaseUrl = "https://updates.vantoro.invalid";
inline constexpr const char* defaultSupportEmail = "support@vantoro.invalid";

juce::File settingsFile(); // the data folder's "online.json"; a default File when there is no data folder
juce::String supportEmailAddress();
} // namespace vant::online

// The site base address with every trailing '/' removed.
juce::String siteBaseUrl();
