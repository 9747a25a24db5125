// "tape.json", the tape's list of songs, read and written back as the tape does.
#include "FuzzSupport.h"
#include "core/SongList.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto file = vant::fuzz::writeScratch ("tape.json", data, size);
    const auto list = ZB::Tape::readSongList (file);
    juce::ignoreUnused (ZB::Tape::songListToJson (list).length());
    return 0;
}
