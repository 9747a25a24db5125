/*
 * Checks the helpers that name, hash and verify a downloaded installer. The file tests make a
 * TempHome before they ask for a path, since the updates folder hangs off the user data folder.
 * Each then writes known bytes, and compares the helpers' answers with a hash worked out here by
 * JUCE.
 */
#include "core/ToneState.h"
#include "online/Updater.h"
#include "tests/common/TempHome.h"

#include <gtest/gtest.h>
#include <juce_cryptography/juce_cryptography.h>

using namespace ZB::Updater;

namespace
{
// The same n gives the same bytes each time: 3, 10, 17 and so on, cut to a char.
juce::MemoryBlock someBytes (int n)
{
    juce::MemoryBlock b ((size_t) n);
    for (int i = 0; i < n; ++i)
        static_cast<char*> (b.getData())[i] = (char) (i * 7 + 3);
    return b;
}

juce::String sha (const juce::MemoryBlock& b) { return juce::SHA256 (b).toHexString().removeCharacters (" "); }
} // namespace

TEST (InstallerFile, Sha256Text)
{
    // 21 times three characters plus one makes 64 hex digits in mixed case. The refused variants
    // have 63 digits, 65 digits and one letter outside the hex range.
    const auto good = juce::String::repeatedString ("aB3", 21) + "f";
    EXPECT_TRUE (isSha256Text (good));
    EXPECT_FALSE (isSha256Text (good.dropLastCharacters (1)));
    EXPECT_FALSE (isSha256Text (good + "0"));
    EXPECT_FALSE (isSha256Text (good.replaceSection (5, 1, "g")));
}

TEST (InstallerFile, HashMatchesTheDigestAndNoticesChangesAndCancels)
{
    vant::test::TempHome home;
    // Must be long enough for hashFile to call its callback at least five times: the cases below
    // act on the third and the fifth call.
    const auto bytes = someBytes (300000);
    auto file = home.path().getChildFile ("blob.bin");
    file.replaceWithData (bytes.getData(), bytes.getSize());

    const auto r = hashFile (file, {});
    ASSERT_TRUE (r.ok);
    EXPECT_EQ (r.hex, sha (bytes).toLowerCase());

    // The file grows while it is read: failed, not ok.
    int reads = 0;
    const auto changed = hashFile (file, [&] {
        if (++reads == 3)
            file.appendData ("x", 1);
        return false;
    });
    EXPECT_FALSE (changed.ok);
    EXPECT_FALSE (changed.cancelled);

    int calls = 0;
    const auto cancelled = hashFile (file, [&] { return ++calls > 4; });
    EXPECT_TRUE (cancelled.cancelled);
    EXPECT_FALSE (cancelled.ok);
    EXPECT_FALSE (hashFile (home.path().getChildFile ("missing"), {}).ok);

    juce::MemoryInputStream tiny ("abc", 3, false);
    EXPECT_EQ (hashStream (tiny, {}).hex, sha (juce::MemoryBlock ("abc", 3)).toLowerCase());
}

TEST (InstallerFile, NamesStayInsideTheUpdatesFolder)
{
    vant::test::TempHome home;
    const auto updates = vant::userDataFolder().getChildFile ("updates");
    // The dots of the version become underscores in this folder, while the name looked for in the
    // temporary folder keeps them.
    EXPECT_EQ (installerPathInUpdates ("0.7.0"), updates.getChildFile ("Vantoro-0_7_0-setup.exe"));
    EXPECT_EQ (installerPathInUpdates ("../x").getParentDirectory(), updates);
    UpdateCheck::Info info;
    info.version = "../../x";
    EXPECT_EQ (installerPath (info).getParentDirectory(), updates);
}

TEST (InstallerFile, VerifiesTheSavedInstallerCaseInsensitively)
{
    vant::test::TempHome home;
    UpdateCheck::Info info;
    info.version = "0.7.0";
    const auto bytes = someBytes (5000);
    EXPECT_FALSE (verifyInstaller (info, sha (bytes), {})); // missing
    auto target = installerPathInUpdates ("0.7.0");
    target.getParentDirectory().createDirectory();
    target.replaceWithData (bytes.getData(), bytes.getSize());
    EXPECT_TRUE (verifyInstaller (info, sha (bytes).toUpperCase(), {}));
    // A well-formed hash of other bytes fails, and so does text that is no hash at all.
    EXPECT_FALSE (verifyInstaller (info, sha (someBytes (10)), {}));
    EXPECT_FALSE (verifyInstaller (info, "not-a-hash", {}));
}

TEST (InstallerFile, TheTemporaryFolderCountsOnlyWhenPrivate)
{
    vant::test::TempHome home;
    // JUCE's temporary folder follows TMPDIR: point it at a folder of ours.
    const auto tmp = home.path().getChildFile ("tmp");
    tmp.createDirectory();
    // Kept for the end of the test, where an empty value means the variable was not set. Only
    // EXPECT checks are used here, so a failed one still reaches the restore.
    const juce::String previous = juce::SystemStats::getEnvironmentVariable ("TMPDIR", {});
    ::setenv ("TMPDIR", tmp.getFullPathName().toRawUTF8(), 1);

    UpdateCheck::Info info;
    info.version = "0.7.0";
    const auto bytes = someBytes (1000);
    auto inTemp = tmp.getChildFile ("Vantoro-0.7.0-setup.exe");
    inTemp.replaceWithData (bytes.getData(), bytes.getSize());
    ::chmod (tmp.getFullPathName().toRawUTF8(), 0700);
    ::chmod (inTemp.getFullPathName().toRawUTF8(), 0600);
    // With the folder at 0700 and the file at 0600, the copy in the temporary folder is the one
    // chosen.
    EXPECT_EQ (installerPath (info), inTemp);
    EXPECT_TRUE (verifyInstaller (info, sha (bytes), {}));

    // Others could have written it: not trusted, the updates-folder name is used instead.
    ::chmod (inTemp.getFullPathName().toRawUTF8(), 0666);
    // The fallback path is returned although no file was saved there.
    EXPECT_EQ (installerPath (info), installerPathInUpdates ("0.7.0"));

    if (previous.isEmpty())
        ::unsetenv ("TMPDIR");
    else
        ::setenv ("TMPDIR", previous.toRawUTF8(), 1);
}
