/*
 * Checks how a settings text is enciphered under a key name and stored as Base64, first through
 * the free encode and decode functions, then through a topic handle of an ini backend. Both
 * functions work in place on the text they are given, so the tests keep a second copy to compare
 * with. The key comes from the name plus a pad byte, and reading gives the old text back only with
 * the same key bytes. The handle tests write a small ini file, load it and then use the secure
 * calls.
 */
#include "base/settings/SecureValue.h"

#include "base/settings/Base64.h"
#include "base/settings/FealCipher.h"
#include "base/settings/ProfilingIni.h"
#include "base/settings/TopicIni.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Text = vbs::StringBase<char>;

struct RoundTrip {
    const char* name;
    std::string value;
    // Four characters for every three bytes begun, over at least 8 bytes. NonAscii counts bytes,
    // not letters: its text is 11 bytes long, which needs four groups and so 16 characters.
    std::size_t storedLength;  // Base64 characters
};

class SecureValueRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(SecureValueRoundTrip, ReadsBackUnchanged)
{
    const RoundTrip& c = GetParam();
    Text value(c.value);
    ASSERT_TRUE(vbs::EncodeSecureValue(Text("Password"), value));
    EXPECT_EQ(value.size(), c.storedLength);
    // Even the empty text has to differ here, because it is stored as a full block.
    EXPECT_NE(value, Text(c.value));
    ASSERT_TRUE(vbs::DecodeSecureValue(Text("Password"), value));
    EXPECT_EQ(value, Text(c.value));
}

// Values shorter than 8 bytes are stored as 8 bytes (12 characters); 13 bytes
// are one block plus a stolen 5-byte tail (20 characters).
INSTANTIATE_TEST_SUITE_P(
    Lengths, SecureValueRoundTrip,
    ::testing::Values(RoundTrip{"Empty", "", 12}, RoundTrip{"One", "x", 12},
                      RoundTrip{"Seven", "1234567", 12}, RoundTrip{"Eight", "12345678", 12},
                      RoundTrip{"Thirteen", "thirteen byte", 20},
                      RoundTrip{"Sixteen", "sixteen bytes!!!", 24},
                      RoundTrip{"NonAscii", "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC", 16}),
    [](const ::testing::TestParamInfo<RoundTrip>& info) { return std::string(info.param.name); });

// The stored form is fixed: files written with the default pad byte must read
// back in every later version. The value below was enciphered as FEAL-32 with
// key and chaining block "Key" + five 0xA5 bytes.
TEST(SecureValue, StoredFormIsStable)
{
    // The name has 3 bytes, so five pad bytes fill the 8-byte key. The same array serves as key
    // and as chaining block, and both uses must match what EncodeSecureValue does.
    unsigned char block[8] = {'K', 'e', 'y', 0xA5, 0xA5, 0xA5, 0xA5, 0xA5};
    vbs::FealCipher cipher;
    cipher.SetRounds(32);
    cipher.SetKey(block);
    unsigned char data[13];
    std::memcpy(data, "thirteen byte", 13);
    ASSERT_TRUE(cipher.EncryptCbcCts(block, data, sizeof data));
    Text expected;
    ASSERT_TRUE(vbs::Base64EncodeToString(data, sizeof data, expected));

    Text value("thirteen byte");
    vbs::EncodeSecureValue(Text("Key"), value);
    EXPECT_EQ(value, expected);
    // A changed default would make values under short names unreadable, so the constant itself is
    // pinned too.
    EXPECT_EQ(vbs::kDefaultSecurePadByte, 0xA5);
}

// Password1 and Password2 share their first 8 bytes and so give one key and one stored text.
// Passwort differs in the eighth byte, the last one that counts.
TEST(SecureValue, KeyIsTheFirstEightBytesOfTheName)
{
    Text a("same text"), b("same text"), c("same text");
    vbs::EncodeSecureValue(Text("Password1"), a);
    vbs::EncodeSecureValue(Text("Password2"), b);
    vbs::EncodeSecureValue(Text("Passwort"), c);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    // Either name reads the other's value.
    vbs::DecodeSecureValue(Text("Password2"), a);
    EXPECT_EQ(a, Text("same text"));
}

TEST(SecureValue, PadByteIsASetting)
{
    Text withDefault("value"), withOther("value");
    vbs::EncodeSecureValue(Text("Pin"), withDefault);
    vbs::EncodeSecureValue(Text("Pin"), withOther, 0x00);
    EXPECT_NE(withDefault, withOther);
    // Decoding overwrites its argument, so a copy is read back. It needs the pad byte used for
    // writing, since Pin fills only 3 of the 8 key bytes.
    Text readBack = withOther;
    vbs::DecodeSecureValue(Text("Pin"), readBack, 0x00);
    EXPECT_EQ(readBack, Text("value"));
    // A name of 8 bytes or more uses no pad at all.
    Text longA("value"), longB("value");
    vbs::EncodeSecureValue(Text("LongName"), longA);
    vbs::EncodeSecureValue(Text("LongName"), longB, 0x00);
    EXPECT_EQ(longA, longB);
}

TEST(SecureValue, TextWithNulReadsBackCut)
{
    // The length 12 is passed because a string built from the bare literal would already end at
    // the NUL. Reading back stops there, so the five bytes behind it are lost.
    Text value(std::string("before\0after", 12));
    vbs::EncodeSecureValue(Text("Key"), value);
    vbs::DecodeSecureValue(Text("Key"), value);
    EXPECT_EQ(value, Text("before"));
}

struct BadStored {
    const char* name;
    std::string stored;
};

class SecureValueBadStored : public ::testing::TestWithParam<BadStored> {};

// Stored texts that no write produces read as the empty text.
TEST_P(SecureValueBadStored, ReadsAsEmpty)
{
    Text value(GetParam().stored);
    // The result is true for malformed text as well, so a caller can't use it to tell a damaged
    // value from a stored empty one.
    ASSERT_TRUE(vbs::DecodeSecureValue(Text("Key"), value));
    EXPECT_EQ(value, Text(""));
}

// NotMultipleOfFour has 11 characters and fails on length alone. NotBase64 has a valid length of
// 12 but characters outside the alphabet. The last two are well-formed Base64 of 1 and 7 bytes,
// less than one 8-byte cipher block.
INSTANTIATE_TEST_SUITE_P(
    Cases, SecureValueBadStored,
    ::testing::Values(BadStored{"NotMultipleOfFour", "YWJjZGVmZ2g"},
                      BadStored{"NotBase64", "*********!!!"},
                      BadStored{"OneByte", "YQ=="},
                      BadStored{"SevenBytes", "YWJjZGVmZw=="}),
    [](const ::testing::TestParamInfo<BadStored>& info) { return std::string(info.param.name); });

TEST(SecureValue, EmptyStaysEmpty)
{
    Text value;
    EXPECT_TRUE(vbs::DecodeSecureValue(Text("Key"), value));
    EXPECT_TRUE(value.empty());
}

// ---- Secure values through a topic handle -----------------------------

class TopicIniSecure : public ::testing::Test {
protected:
    // The file must exist before SetFile reads it. The tests use the returned handle without
    // deleting it, and only while mIni lives.
    TopicIni* Load(const std::string& content)
    {
        testsupport::WriteFile(mPath, content);
        mIni.SetFile(Text(mPath));
        return mIni.OpenTopic(Text("Main"));
    }

    // Reads the raw stored text, not the deciphered one. A missing key gives an empty text,
    // because ReadString then leaves the new text as it was.
    Text Stored(TopicIni* topic, const char* key)
    {
        Text text;
        topic->ReadString(Text(key), text);
        return text;
    }

    // mDir comes first because the path is built from it. Members are destroyed in reverse order,
    // so the backend is gone before the directory.
    testsupport::TempDir mDir;
    std::string mPath = mDir.File("secure.ini");
    vbs::ProfilingIni mIni;
};

TEST_F(TopicIniSecure, WritesUnderTheSuffixAndReadsBack)
{
    TopicIni* topic = Load("[Main]\nother=1\n");
    topic->WriteSecure(Text("Password"), Text(""));
    // The line break survives because the ini line holds only the Base64 text.
    topic->WriteSecure(Text("Note"), Text("two\nlines \xE2\x82\xAC"));
    EXPECT_FALSE(topic->KeyExists(Text("Password")));
    EXPECT_EQ(Stored(topic, "PasswordSecure").size(), 12u);

    // The old content shows that a stored empty text really replaces what the caller had.
    Text text("kept");
    topic->ReadSecure(Text("Password"), text);
    EXPECT_EQ(text, Text(""));
    topic->ReadSecure(Text("Note"), text);
    EXPECT_EQ(text, Text("two\nlines \xE2\x82\xAC"));

    // What reaches the file reads back through a new backend.
    mIni.Flush();
    vbs::ProfilingIni again;
    again.SetFile(Text(mPath));
    Text read;
    again.OpenTopic(Text("Main"))->ReadSecure(Text("Note"), read);
    EXPECT_EQ(read, Text("two\nlines \xE2\x82\xAC"));
}

TEST_F(TopicIniSecure, NothingStoredLeavesTheText)
{
    TopicIni* topic = Load("[Main]\nEmptySecure=\nBlankSecure=   \nShortSecure=YWJj\n");
    for (const char* key : {"Missing", "Empty", "Blank"}) {
        Text text("caller's text");
        topic->ReadSecure(Text(key), text);
        EXPECT_EQ(text, Text("caller's text")) << key;
    }
    // A stored value of fewer than 8 bytes reads as the empty text.
    Text text("caller's text");
    topic->ReadSecure(Text("Short"), text);
    EXPECT_EQ(text, Text(""));
}

TEST_F(TopicIniSecure, ReadSecureDefault)
{
    TopicIni* topic = Load("[Main]\nother=1\n");
    // The first call finds no PinSecure and stores the given text. The second finds it, so the
    // stored text replaces "another".
    Text given("default");
    topic->ReadSecureDefault(Text("Pin"), given);
    EXPECT_EQ(given, Text("default"));
    EXPECT_TRUE(topic->KeyExists(Text("PinSecure")));
    Text other("another");
    topic->ReadSecureDefault(Text("Pin"), other);
    EXPECT_EQ(other, Text("default"));
}

TEST_F(TopicIniSecure, PadByteIsSetPerHandle)
{
    // Pin is shorter than 8 bytes, so the pad byte is part of its key. The value is written again
    // after the change because the one stored before belongs to the old key.
    TopicIni* topic = Load("[Main]\nother=1\n");
    EXPECT_EQ(topic->GetSecurePadByte(), vbs::kDefaultSecurePadByte);
    topic->WriteSecure(Text("Pin"), Text("1234"));
    const Text withDefault = Stored(topic, "PinSecure");

    topic->SetSecurePadByte(0x3C);
    topic->WriteSecure(Text("Pin"), Text("1234"));
    EXPECT_NE(Stored(topic, "PinSecure"), withDefault);
    Text text;
    topic->ReadSecure(Text("Pin"), text);
    EXPECT_EQ(text, Text("1234"));

    // A sub-topic opened through the handle takes its pad byte.
    TopicIni* sub = topic->OpenSubTopic(Text("Sub"));
    EXPECT_EQ(sub->GetSecurePadByte(), 0x3C);
}

}  // namespace
