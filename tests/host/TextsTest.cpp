// Host texts: the host encoding and Unicode formats.
#include "host/core/HostCalls.h"
#include "host/core/HostObjects.h"
#include "host/core/HostServices.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace acrohost::call;

class TextsTest : public ::testing::Test {
protected:
    // Runs before each test, so a process that runs both tests installs the services twice.
    void SetUp() override { acrohost::InstallHostServices(); }
};

TEST_F(TextsTest, TheHostEncodingIsUtf8)
{
    EXPECT_EQ(kASHostEncodingUTF8, PDGetHostEncoding());
    ASText text = ASTextFromEncoded("Grüße", PDGetHostEncoding());
    EXPECT_STREQ("Grüße", ASTextGetEncoded(text, PDGetHostEncoding()));
    // The literal is split because a hex escape takes in every hex digit that follows: without the
    // break, the e would become part of \xdf.
    EXPECT_STREQ("Gr\xfc\xdf" "e", ASTextGetEncoded(text, kASHostEncodingLatin1));
    EXPECT_EQ(kASHostEncodingLatin1, ASTextGetBestEncoding(text, kASHostEncodingLatin1));
    ASTextSetEncoded(text, "\xe9t\xe9", kASHostEncodingLatin1);
    EXPECT_EQ("été", acrohost::TextUtf8(text));
    ASTextSetEncoded(text, "€ 5", kASHostEncodingUTF8);
    EXPECT_STREQ("? 5", ASTextGetEncoded(text, kASHostEncodingLatin1));
    // The euro sign has no Latin-1 code, so it reads as ? there and the best encoding falls back
    // to UTF-8, unlike the umlauts above.
    EXPECT_EQ(kASHostEncodingUTF8, ASTextGetBestEncoding(text, kASHostEncodingLatin1));
    ASTextDestroy(text);
}

TEST_F(TextsTest, UnicodeFormatsRoundTrip)
{
    // The four escaped bytes are U+1F512, which lies beyond 16 bits, so the UTF-16 formats need a
    // surrogate pair for it.
    const std::string utf8 = "Save encrypted \xf0\x9f\x94\x92 document";
    ASText text = ASTextNew();
    EXPECT_TRUE(ASTextIsEmpty(text));
    ASTextSetUnicodeFormatted(text, reinterpret_cast<const ASUns8*>(utf8.c_str()), kUTF8, -1);
    for (ASUnicodeFormat format : {kUTF16BigEndian, kUTF16HostEndian, kUTF32BigEndian, kUTF32HostEndian, kUTF8}) {
        // The copy belongs to the caller and goes back through ASfree. A length of -1 makes the
        // next call read up to the terminator.
        ASUns8* copy = ASTextGetUnicodeCopy(text, format);
        ASText back = ASTextFromUnicodeFormatted(copy, format, -1);
        EXPECT_EQ(utf8, acrohost::TextUtf8(back)) << "format " << format;
        EXPECT_EQ(0, ASTextCmp(text, back));
        ASTextDestroy(back);
        ASfree(copy);
    }
    ASUns8* be = ASTextGetUnicodeCopy(text, kUTF16BigEndian);
    // S is 0x0053, so big-endian order puts the zero byte first on any machine.
    EXPECT_EQ(0, be[0]);
    EXPECT_EQ('S', be[1]);
    ASfree(be);
    // Malformed UTF-8 becomes U+FFFD.
    ASTextSetUnicodeFormatted(text, reinterpret_cast<const ASUns8*>("a\xff"
                                                                    "b"),
                              kUTF8, 3);
    // The single bad byte gives one replacement character, EF BF BD, and the b after it survives.
    EXPECT_EQ("a\xef\xbf\xbd"
              "b",
              acrohost::TextUtf8(text));
    ASTextDestroy(text);
    EXPECT_EQ("", acrohost::TextUtf8(nullptr));
}

}  // namespace
