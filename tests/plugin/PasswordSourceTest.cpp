// The password source's key file and derivation, checked against the openssl
// command line as an independent HMAC-SHA-256.
#include "plugin/PasswordSource.h"

#include "base/ByteBuffer.h"
#include "plugin/PlimoSettings.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>

using testsupport::ReadFile;
using testsupport::RunCommand;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// The 64 digits spell the bytes 0x00 to 0x1f in rising order, so a byte lost, swapped or misread
// on the way shows up in a comparison.
const char kKeyHex[] = "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f";

using Text = vbs::StringBase<char>;

// Copies by length and not up to a zero byte: the test key begins with 0x00, so a C string copy of
// it would come out empty.
std::string Bytes(const SecureByteBuffer& buffer)
{
    return std::string(reinterpret_cast<const char*>(buffer.GetData()),
                       static_cast<std::size_t>(buffer.GetLength()));
}

// Reads up to the first zero byte, so the buffer must hold a terminator. Derived passwords do; raw
// keys do not and belong in Bytes().
std::string PasswordText(const SecureByteBuffer& buffer)
{
    return std::string(reinterpret_cast<const char*>(buffer.GetData()));
}

// Sets the mode with chmod after writing, because the mode of a newly created file is cut down by
// the umask while chmod applies it exactly. A failed ASSERT leaves only this helper, and the
// calling test goes on.
void WriteKeyFile(const std::string& path, const std::string& content, mode_t mode)
{
    WriteFile(path, content);
    ASSERT_EQ(0, ::chmod(path.c_str(), mode));
}

mode_t ModeOf(const std::string& path)
{
    struct stat info;
    EXPECT_EQ(0, ::stat(path.c_str(), &info));
    // Strips the file type bits: a regular file with st_mode 0100600 gives 0600. The setuid,
    // setgid and sticky bits stay in, so an unexpected one fails the comparison.
    return info.st_mode & 07777;
}

std::string FromHex(const std::string& hex)
{
    return testsupport::BytesFromHex(hex);
}

// Drops the product settings read so far, so that the next use reads them
// afresh, as after an unload.
void ForgetSettings()
{
    delete PlimoSettings::mpPlimoSettings;
    // The pointer is static and would otherwise keep the address of the freed object. Deleting
    // null is harmless, so this may be called before any settings were read.
    PlimoSettings::mpPlimoSettings = nullptr;
}

// GoogleTest builds a new fixture for each test, so every test starts with its own folder. mDir
// must stay declared before mPath, whose initialiser uses it.
class PasswordSourceKeyTest : public ::testing::Test {
protected:
    TempDir mDir;
    std::string mPath = mDir.File("password.key");
};

}  // namespace

TEST_F(PasswordSourceKeyTest, ReadsAKeyOfSixtyFourHexDigits)
{
    struct Case {
        const char* name;
        std::string content;
    };
    const std::vector<Case> cases = {
        {"plain", kKeyHex},
        {"line end", std::string(kKeyHex) + "\n"},
        {"dos line end", std::string(kKeyHex) + "\r\n"},
        {"upper case", "000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteKeyFile(mPath, c.content, 0600);
        SecureByteBuffer key;
        Text reason;
        // Creation is not allowed here, so the key can only come from the file. All four spellings
        // must give the same 32 bytes: a line end is dropped and the case of the digits does not
        // matter.
        ASSERT_TRUE(PasswordSource::LoadKey(Text(mPath), false, key, reason)) << reason;
        EXPECT_EQ(FromHex(kKeyHex), Bytes(key));
        EXPECT_TRUE(reason.empty());
    }
}

TEST_F(PasswordSourceKeyTest, RefusesBadKeyFilesWithAReasonThatNamesThem)
{
    struct Case {
        const char* name;
        std::string content;
        mode_t mode;
        const char* words;  // part of the expected reason
    };
    const std::string key(kKeyHex);
    // Each case has one kind of fault, so the expected words show which check refused it. "too
    // short" has 63 digits and a line end, 64 characters in all, so counting characters instead of
    // digits would accept it. "not hex" has the right length, 62 digits and "zz", and can only
    // fail on its characters.
    const std::vector<Case> cases = {
        {"world readable", key + "\n", 0644, "can be read by other users"},
        {"group readable", key + "\n", 0640, "can be read by other users"},
        {"world writable", key + "\n", 0602, "can be written by other users"},
        {"group writable", key + "\n", 0620, "can be written by other users"},
        {"others write only", key + "\n", 0622, "can be written by other users"},
        {"too short", key.substr(0, 63) + "\n", 0600, "64 hexadecimal digits"},
        {"too long", key + "0\n", 0600, "64 hexadecimal digits"},
        {"not hex", key.substr(0, 62) + "zz", 0600, "64 hexadecimal digits"},
        {"second line", key + "\n" + key + "\n", 0600, "64 hexadecimal digits"},
        {"empty", "", 0600, "64 hexadecimal digits"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteKeyFile(mPath, c.content, c.mode);
        SecureByteBuffer key;
        Text reason;
        // Creation is allowed, yet a file that exists and is unfit must lead to a refusal, not to
        // a newly made key.
        EXPECT_FALSE(PasswordSource::LoadKey(Text(mPath), true, key, reason));
        EXPECT_NE(std::string::npos, reason.find(mPath)) << reason;
        EXPECT_NE(std::string::npos, reason.find(c.words)) << reason;
        // The reason may name the file but must not quote the key it holds.
        EXPECT_EQ(std::string::npos, reason.find(kKeyHex));
        // After a failure the buffer stays empty, so no partly read key is handed out.
        EXPECT_EQ(0u, key.GetLength());
    }
}

TEST_F(PasswordSourceKeyTest, MissingKeyIsAFailureUnlessCreationIsAllowed)
{
    SecureByteBuffer key;
    Text reason;
    EXPECT_FALSE(PasswordSource::LoadKey(Text(mPath), false, key, reason));
    // The quotation mark after the path checks that the reason quotes the full path and that the
    // path ends there.
    EXPECT_NE(std::string::npos, reason.find(mPath + "\" does not exist")) << reason;
    EXPECT_FALSE(testsupport::FileExists(mPath));

    // Two folder levels are missing as well as the file, so LoadKey has to make them before it can
    // write the key.
    const std::string nested = mDir.File("config/PlimoPdf/password.key");
    // Removes the text of the refusal above, so that a failure message below shows only what this
    // call reported.
    reason.clear();
    ASSERT_TRUE(PasswordSource::LoadKey(Text(nested), true, key, reason)) << reason;
    EXPECT_EQ(32u, key.GetLength());
    EXPECT_EQ(0600u, ModeOf(nested));
    EXPECT_EQ(0700u, ModeOf(mDir.File("config/PlimoPdf")));
    const std::string content = ReadFile(nested);
    // 64 hexadecimal digits for 32 bytes, plus the line end checked next, make 65 characters. The
    // ASSERT guards the access to content[64].
    ASSERT_EQ(65u, content.size());
    EXPECT_EQ('\n', content[64]);

    // Read back, and never replaced by a second creation.
    SecureByteBuffer again;
    ASSERT_TRUE(PasswordSource::LoadKey(Text(nested), true, again, reason)) << reason;
    EXPECT_EQ(Bytes(key), Bytes(again));
    EXPECT_EQ(content, ReadFile(nested));
    EXPECT_EQ(FromHex(content.substr(0, 64)), Bytes(key));

    // Nothing but the key file is left in its folder.
    const auto listing = RunCommand({"ls", "-A", mDir.File("config/PlimoPdf")});
    EXPECT_EQ("password.key\n", listing.out);
}

TEST_F(PasswordSourceKeyTest, FolderOrFifoInsteadOfKeyFileIsRefused)
{
    struct Case {
        const char* name;
        // A plain function pointer is enough, since the lambdas below capture nothing and convert
        // to it.
        int (*make)(const char* path);
    };
    const std::vector<Case> cases = {
        {"folder", [](const char* path) { return ::mkdir(path, 0700); }},
        {"fifo", [](const char* path) { return ::mkfifo(path, 0600); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a path of its own, because mkdir and mkfifo fail when the name already
        // exists.
        const std::string path = mDir.File(std::string(c.name) + ".key");
        ASSERT_EQ(0, c.make(path.c_str()));
        SecureByteBuffer key;
        Text reason;
        // Opening a FIFO for reading normally blocks until a writer appears, so LoadKey must not
        // wait there: this test would hang instead of failing.
        EXPECT_FALSE(PasswordSource::LoadKey(Text(path), true, key, reason));
        EXPECT_NE(std::string::npos, reason.find(path + "\" is not a regular file")) << reason;
        EXPECT_EQ(0u, key.GetLength());
    }
}

TEST(PasswordSourceDeriveTest, MatchesAnIndependentHmacAndDiffersByKindIdAndKey)
{
    SecureByteBuffer key;
    // Resize comes first and supplies the 32 bytes to fill. The temporary string from FromHex
    // lives until the end of the statement, long enough for the copy.
    std::memcpy(key.Resize(32), FromHex(kKeyHex).data(), 32);
    const std::string id = FromHex("8f1c5a0e3b7d49a2c6e0f1d2a3b4c5d6");
    // Points into id, which must therefore stay alive and unchanged while idBytes is in use.
    const auto* idBytes = reinterpret_cast<const unsigned char*>(id.data());

    SecureByteBuffer user, owner;
    ASSERT_TRUE(PasswordSource::Derive(key, idBytes, id.size(), PasswordSource::Kind::User, user));
    ASSERT_TRUE(
        PasswordSource::Derive(key, idBytes, id.size(), PasswordSource::Kind::Owner, owner));
    // 32 characters and the terminating zero that PasswordText relies on. The size checks below
    // also show that no zero byte comes earlier.
    ASSERT_EQ(33u, user.GetLength());
    EXPECT_EQ(32u, PasswordText(user).size());
    EXPECT_EQ(32u, PasswordText(owner).size());
    EXPECT_NE(PasswordText(user), PasswordText(owner));
    // These are the 64 characters of URL-safe base64, each worth 6 bits, so 32 of them carry 192
    // bits. The "+", "/" and "=" of ordinary base64 would fail here.
    EXPECT_EQ(std::string::npos, PasswordText(user).find_first_not_of(
                                     "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"));

    // The expected text is computed outside Derive, so a mistake that Derive makes the same way
    // every time is still caught.
    EXPECT_EQ(testsupport::DerivedPassword(kKeyHex, "user", id), PasswordText(user));
    EXPECT_EQ(testsupport::DerivedPassword(kKeyHex, "owner", id), PasswordText(owner));

    // Same input, same password; another identifier or key, another one.
    SecureByteBuffer again, otherId, otherKey;
    ASSERT_TRUE(PasswordSource::Derive(key, idBytes, id.size(), PasswordSource::Kind::User, again));
    EXPECT_EQ(PasswordText(user), PasswordText(again));
    // Keeps 15 bytes and turns the last, 0xd6, into 0x01. The length stays 16, so only the content
    // can make the password differ.
    const std::string id2 = id.substr(0, 15) + "\x01";
    ASSERT_TRUE(PasswordSource::Derive(key, reinterpret_cast<const unsigned char*>(id2.data()),
                                       id2.size(), PasswordSource::Kind::User, otherId));
    EXPECT_NE(PasswordText(user), PasswordText(otherId));
    SecureByteBuffer key2;
    std::memcpy(key2.Resize(32), FromHex(kKeyHex).data(), 32);
    // Flips the lowest bit of the last key byte, 0x1f to 0x1e, to show that even the end of the
    // key counts.
    key2.GetData()[31] ^= 1;
    ASSERT_TRUE(
        PasswordSource::Derive(key2, idBytes, id.size(), PasswordSource::Kind::User, otherKey));
    EXPECT_NE(PasswordText(user), PasswordText(otherKey));
}

TEST(PasswordSourceDeriveTest, RefusesAShortKeyOrAnEmptyIdentifier)
{
    SecureByteBuffer key, password;
    std::memcpy(key.Resize(16), FromHex(kKeyHex).data(), 16);
    const unsigned char id[4] = {1, 2, 3, 4};
    EXPECT_FALSE(PasswordSource::Derive(key, id, 4, PasswordSource::Kind::User, password));
    // The key is brought to its full 32 bytes first, so the next refusal can only come from the
    // identifier's length of 0.
    std::memcpy(key.Resize(32), FromHex(kKeyHex).data(), 32);
    EXPECT_FALSE(PasswordSource::Derive(key, id, 0, PasswordSource::Kind::User, password));
    // The same key and identifier with length 4 succeed, which ties the two refusals to the
    // lengths alone. An identifier need not have 16 bytes.
    EXPECT_TRUE(PasswordSource::Derive(key, id, 4, PasswordSource::Kind::User, password));
}

TEST(PasswordSourcePathTest, KeyFileFromTheProductSettingsElseTheDefault)
{
    TempDir config;
    testsupport::ScopedEnv xdg("XDG_CONFIG_HOME", config.Path().c_str());
    testsupport::ScopedEnv home("HOME", "/home/someone");
    struct Case {
        const char* name;
        const char* settings;  // null: no settings file
        std::string path;
        bool isDefault;
    };
    // A missing file or topic leads to the default below XDG_CONFIG_HOME, and a KeyFile under
    // another topic is ignored. Blanks and tabs around the value are cut off, and a leading "~"
    // becomes HOME, so "~/keys/plimo.key" gives "/home/someone/keys/plimo.key".
    const std::vector<Case> cases = {
        {"no settings", nullptr, config.Path() + "/PlimoPdf/password.key", true},
        {"other topic", "[Other]\nKeyFile=/elsewhere.key\n",
         config.Path() + "/PlimoPdf/password.key", true},
        {"absolute", "[PasswordSource]\nKeyFile= \t/srv/keys/plimo.key \n", "/srv/keys/plimo.key",
         false},
        {"home", "[PasswordSource]\nKeyFile=~/keys/plimo.key\n", "/home/someone/keys/plimo.key",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one folder, so the file of the case before must go or a case without
        // settings would read it.
        testsupport::RemoveTree(config.File("example.vexamont.PlimoPdf.ini"));
        if (c.settings)
            WriteFile(config.File("example.vexamont.PlimoPdf.ini"), c.settings);
        // Must follow the change of the file; settings kept from the case before would otherwise
        // answer.
        ForgetSettings();
        Text path, reason;
        // Starts with the opposite of the expected value, so the check below passes only if the
        // call really sets it.
        bool isDefault = !c.isDefault;
        ASSERT_TRUE(PasswordSource::GetKeyFilePath(path, isDefault, reason)) << reason;
        EXPECT_EQ(c.path, path);
        EXPECT_EQ(c.isDefault, isDefault);
    }
    // The settings object outlives this test, so it is dropped here to keep later tests in the
    // same process from seeing these values.
    ForgetSettings();
}

TEST(PasswordSourcePathTest, TopicWithoutAUsableKeyFileIsAnError)
{
    TempDir config;
    testsupport::ScopedEnv xdg("XDG_CONFIG_HOME", config.Path().c_str());
    const std::string settingsFile = config.File("example.vexamont.PlimoPdf.ini");
    struct Case {
        const char* name;
        const char* settings;
        const char* holds;  // what the reason says the topic holds
    };
    // Once the topic exists, the default is no longer used, even if the topic is empty. Key names
    // are case-sensitive, and a value of blanks counts as empty. The reason lists the names found,
    // including those without a value.
    const std::vector<Case> cases = {
        {"key in lower case", "[PasswordSource]\nkeyfile=/srv/keys/plimo.key\n", "holds \"keyfile\"."},
        {"empty value", "[PasswordSource]\nKeyFile=\n", "holds \"KeyFile\"."},
        {"blanks only", "[PasswordSource]\nKeyFile=  \t\nOther=1\n", "holds \"KeyFile\", \"Other\"."},
        {"nothing", "[PasswordSource]\n[DefaultParameter]\nDontShowDefaultPwdDlg=1\n", "holds nothing."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(settingsFile, c.settings);
        ForgetSettings();
        Text path, reason;
        bool isDefault = false;
        EXPECT_FALSE(PasswordSource::GetKeyFilePath(path, isDefault, reason));
        EXPECT_NE(std::string::npos, reason.find("[PasswordSource]")) << reason;
        EXPECT_NE(std::string::npos, reason.find("\"" + settingsFile + "\"")) << reason;
        EXPECT_NE(std::string::npos, reason.find(c.holds)) << reason;
    }
    ForgetSettings();
    // No key was made at the default place.
    EXPECT_FALSE(testsupport::FileExists(config.File("PlimoPdf/password.key")));
}

TEST(PasswordSourcePathTest, MissingHomeIsNamedAsSuch)
{
    testsupport::ScopedEnv noXdg("XDG_CONFIG_HOME", nullptr);
    testsupport::ScopedEnv noHome("HOME", nullptr);
    // Comes after the environment is changed, so that the lookup runs without either variable and
    // not from settings read earlier.
    ForgetSettings();
    Text path, reason;
    bool isDefault = false;
    // Constructing PlimoSettings throws in this state, as its own tests show, whereas this call
    // reports the problem by returning false with a reason.
    EXPECT_FALSE(PasswordSource::GetKeyFilePath(path, isDefault, reason));
    EXPECT_NE(std::string::npos, reason.find("key file")) << reason;
    EXPECT_NE(std::string::npos, reason.find("neither XDG_CONFIG_HOME")) << reason;
    EXPECT_NE(std::string::npos, reason.find("nor HOME is set")) << reason;
    EXPECT_EQ(std::string::npos, reason.find("$HOME")) << reason;
    ForgetSettings();
}
