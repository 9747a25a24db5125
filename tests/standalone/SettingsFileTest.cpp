// The settings file ("Vantoro.settings") before JUCE's properties file reads it: a hostile or broken
// one is kept beside itself as ".bak" and the program starts as on a first run, telling the user; a
// good one is kept, in JUCE's own form.
#include "standalone/MainComponent.h"
#include "standalone/SettingsFile.h"
#include "tests/common/HostileFiles.h"
#include "tests/common/MessageLoop.h"
#include "tests/common/UniqueTemp.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>

using namespace vant::test;

namespace
{
const char* remembered = R"(<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="audioDeviceName" val="system"/>
  <VALUE name="audioDeviceType" val="JACK"/>
</PROPERTIES>
)";

// The type of what lies at a path without following a link, or 0 when nothing does.
mode_t typeAt (const juce::File& file)
{
    struct stat info {};
    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 ? (info.st_mode & S_IFMT) : 0;
}
} // namespace

TEST (SettingsFile, HostileAndBrokenFilesAreSetAside)
{
    ScopedTempFolder temp ("settings-hostile");
    const auto file = temp.dir.getChildFile ("Vantoro.settings");
    const auto backup = temp.dir.getChildFile ("Vantoro.settings.bak");

    struct Case
    {
        juce::String what;
        std::function<bool()> make;
    };
    std::vector<Case> cases;
    for (auto kind : everyHostileKind)
        cases.push_back ({ hostileName (kind), [=] { return makeHostile (file, kind); } });
    auto text = [&] (const juce::String& content) { return [&file, content] { return file.replaceWithText (content); }; };
    // JUCE's own parser loops for ever on the first and runs out of stack on the second.
    cases.push_back ({ "a processing instruction before text", text ("<PROPERTIES><?a?>x</PROPERTIES>") });
    cases.push_back ({ "40,000 nested elements", text ("<PROPERTIES>" + juce::String::repeatedString ("<a>", 40000)
                                                       + juce::String::repeatedString ("</a>", 40000) + "</PROPERTIES>") });
    cases.push_back ({ "a document type", text ("<!DOCTYPE p [<!ENTITY e 'x'>]><PROPERTIES/>") });
    cases.push_back ({ "another root", text ("<SETTINGS/>") });
    cases.push_back ({ "an element other than VALUE", text ("<PROPERTIES><VALUE name='a' val='1'/><X/></PROPERTIES>") });
    cases.push_back ({ "cut short", text ("<PROPERTIES><VALUE name='a'") });
    cases.push_back ({ "not UTF-8", [&] {
        const char* bytes = "<PROPERTIES>\xff\xfe</PROPERTIES>";
        return file.replaceWithData (bytes, std::strlen (bytes));
    } });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        backup.deleteRecursively();
        ASSERT_TRUE (c.make());
        const auto kind = typeAt (file);
        juce::String keptAs;
        const auto result = withDeadline ([&] { return checkSettingsFile (file, &keptAs); }, file);
        EXPECT_EQ (result, SettingsFileCheck::setAside);
        EXPECT_EQ (keptAs, "Vantoro.settings.bak");
        EXPECT_EQ (typeAt (file), (mode_t) 0) << "JUCE finds no file and starts empty";
        EXPECT_EQ (typeAt (backup), kind) << "kept as it was";
    }

    // A backup name already taken by a folder: kept under a free name beside it.
    backup.deleteRecursively();
    ASSERT_TRUE (backup.getChildFile ("inside").createDirectory());
    file.replaceWithText ("<broken");
    juce::String keptAs;
    EXPECT_EQ (checkSettingsFile (file, &keptAs), SettingsFileCheck::setAside);
    EXPECT_NE (keptAs, "Vantoro.settings.bak");
    EXPECT_EQ (temp.dir.getChildFile (keptAs).loadFileAsString(), "<broken");
    EXPECT_FALSE (file.exists());
}

TEST (SettingsFile, AGoodFileIsKeptInJucesOwnForm)
{
    ScopedTempFolder temp ("settings-good");
    const auto file = temp.dir.getChildFile ("Vantoro.settings");
    EXPECT_EQ (checkSettingsFile (file), SettingsFileCheck::fine) << "no file: a first run";

    // Something the outside reader passes over but JUCE's parser would meet is written out of it.
    file.replaceWithText (juce::String (remembered).replace ("<VALUE name=\"audioDeviceType\"",
                                                             "<?a?><!-- x --><VALUE name=\"audioDeviceType\""));
    EXPECT_EQ (checkSettingsFile (file), SettingsFileCheck::fine);
    const auto normalised = file.loadFileAsString();
    EXPECT_FALSE (normalised.contains ("<?a?>"));
    EXPECT_FALSE (normalised.contains ("<!--"));
    EXPECT_FALSE (file.getSiblingFile ("Vantoro.settings.bak").exists());
    juce::PropertiesFile juceReads (file, {});
    EXPECT_EQ (juceReads.getValue ("audioDeviceType"), "JACK");
    EXPECT_EQ (juceReads.getValue ("audioDeviceName"), "system");

    // In JUCE's form already: left alone.
    const auto written = file.getLastModificationTime();
    EXPECT_EQ (checkSettingsFile (file), SettingsFileCheck::fine);
    EXPECT_EQ (file.loadFileAsString(), normalised);
    EXPECT_EQ (file.getLastModificationTime(), written);
}

// Through the program's own audio start: a broken file starts a first run and the status note says
// where the old file went, until an interface is chosen.
TEST (SettingsFile, TheProgramStartsAfreshAndSaysSo)
{
    ScopedTempFolder data ("settings-program");
    const auto file = data.dir.getChildFile ("Vantoro.settings");
    file.replaceWithText ("<PROPERTIES><?a?>x</PROPERTIES>");
    ::setenv ("JACK_DEFAULT_SERVER", "vant-no-such-server", 1);
    {
        MainComponent main (data.dir);
        main.openAudio();
        main.startSupervision();
        ASSERT_TRUE (pumpUntil ([&] { return ! main.openingAudio; }, 10000));
        EXPECT_TRUE (main.savedDeviceName.isEmpty());
        EXPECT_TRUE (main.mutedNoDevice);
        EXPECT_EQ (main.statusText(), "The audio settings could not be read and were kept as \"Vantoro.settings.bak\". "
                                      "Click the meter box, or POWER, to choose your interface again.");
        EXPECT_EQ (data.dir.getChildFile ("Vantoro.settings.bak").loadFileAsString(), "<PROPERTIES><?a?>x</PROPERTIES>");
    }
    ::unsetenv ("JACK_DEFAULT_SERVER");

    // The next start finds no broken file and says nothing of it.
    ::setenv ("JACK_DEFAULT_SERVER", "vant-no-such-server", 1);
    {
        MainComponent main (data.dir);
        main.openAudio();
        ASSERT_TRUE (pumpUntil ([&] { return ! main.openingAudio; }, 10000));
        EXPECT_EQ (main.statusText(), "Muted - no audio interface chosen yet. Click the meter box, or POWER.");
    }
    ::unsetenv ("JACK_DEFAULT_SERVER");
}
