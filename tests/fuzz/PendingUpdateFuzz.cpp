// The pending-update record in the data folder, read as the updater reads it at start.
#include "FuzzSupport.h"
#include "online/Updater.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto file = vant::fuzz::writeScratch ("pending-update.json", data, size);
    const auto never = [] (const UpdateCheck::Info&, const juce::String&) { return false; };
    juce::ignoreUnused (ZB::Updater::readPending ("0.6.5", file, never, {}));
    return 0;
}
