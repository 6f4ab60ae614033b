// The shared test helpers that read what the independent PDF tools print.
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

// One input with the bytes and end position expected from it. An `end` of 0 marks text that holds
// no complete string.
struct PdfStringCase {
    const char* name;
    std::string text;
    std::string bytes;
    std::size_t end;
};

class PdfStringAtTest : public ::testing::TestWithParam<PdfStringCase> {};

TEST_P(PdfStringAtTest, ReadsBothForms)
{
    const PdfStringCase& c = GetParam();
    // Starts at 0 so that the failing cases also prove that `end` is not written.
    std::size_t end = 0;
    EXPECT_EQ(testsupport::PdfStringAt(c.text, 0, &end), c.bytes);
    EXPECT_EQ(end, c.end);
}

// Byte strings with zeros carry an explicit length, or they would stop at the first zero.
// LiteralOctal reads as 00 FF, "1" and a newline; its literal is split after \xff because the "1"
// would otherwise join the hexadecimal escape.
INSTANTIATE_TEST_SUITE_P(
    Forms, PdfStringAtTest,
    ::testing::Values(PdfStringCase{"Hex", "<2f19FF00> rest", std::string("\x2f\x19\xff\x00", 4), 10},
                      PdfStringCase{"HexOddDigits", "<7>", "\x70", 3},
                      PdfStringCase{"Literal", "(ABC)x", "ABC", 5},
                      PdfStringCase{"LiteralEscapes", "(a\\(b\\)c\\\\d\\n)", "a(b)c\\d\n", 14},
                      PdfStringCase{"LiteralOctal", "(\\000\\3771\\12)", std::string("\x00\xff" "1\n", 4), 14},
                      PdfStringCase{"Balanced", "(a(b)c)", "a(b)c", 7},
                      PdfStringCase{"Unclosed", "(abc", "", 0},
                      PdfStringCase{"NoString", "/Name", "", 0}),
    [](const ::testing::TestParamInfo<PdfStringCase>& info) { return std::string(info.param.name); });

TEST(PdfFileIdTest, ReadsAnIdentifierThatQpdfPrintsAsText)
{
    if (!testsupport::HaveProgram("qpdf"))
        GTEST_SKIP() << "qpdf is not installed";
    testsupport::TempDir dir;
    // Sixteen bytes without control characters: qpdf prints them as a
    // literal string, not in hexadecimal.
    const std::string id = "A(B)C\\D\xe9" "FGHIJKLM";
    std::string literal;
    // Escapes the characters that are special in a literal string, so the raw file spells exactly
    // the bytes of `id`.
    for (char c : id) {
        if (c == '(' || c == ')' || c == '\\')
            literal += '\\';
        literal += c;
    }
    const std::string pdf = "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
                            "2 0 obj << /Type /Pages /Kids [] /Count 0 >> endobj\n"
                            "trailer << /Size 3 /Root 1 0 R /ID [(" + literal + ") (" + literal + ")] >>\n%%EOF\n";
    testsupport::WriteFile(dir.File("raw.pdf"), pdf);
    // qpdf exits with 3 when it only had warnings, which this file without a cross-reference table
    // causes; the remainder accepts 0 and 3 but refuses 2 (errors) and 127 (not started).
    ASSERT_EQ(testsupport::RunCommand({"qpdf", dir.File("raw.pdf"), dir.File("text-id.pdf")}).exitCode % 3, 0);
    EXPECT_EQ(testsupport::PdfFileId(dir.File("text-id.pdf")), id);
}

}  // namespace
