/*
 * Builds PDF files for the tests and reads facts back out of them with command-line tools. Small
 * documents are assembled as text, with the offsets for the cross-reference table taken from the
 * growing string; variants with encryption or object streams come from running qpdf on such a
 * document. Fixture files go into a folder that the caller names. A tool that fails while making a
 * file is recorded as a failure of the running test, which still goes on.
 */
#include "PdfFixtures.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <vector>

namespace hostfixtures {

std::string MinimalPdfWithoutId()
{
    // The objects get their numbers from their order in this list, so the references in the text
    // hold only while that order stays.
    return PdfOfObjects({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>",
                         "<< /Length 20 >>\nstream\n0 0 m 100 100 l S\n\nendstream"},
                        "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n");
}

std::string CatalogInObjectStreamPdf()
{
    // Object 1 is the object stream and holds 2 (catalog), 3 (page tree) and 5 (settings); 4
    // (page) and 6 (cross-reference stream) stand outside it.
    const std::string catalog = "<< /Type /Catalog /Pages 3 0 R /VEXASecurity 5 0 R >>";
    const std::string pages = "<< /Type /Pages /Kids [4 0 R] /Count 1 >>";
    const std::string settings = "<< /Plimo << /V 6 /Perms 2052 >> >>";
    // An object stream begins with pairs of object number and offset, counted from /First, the
    // length of this header. One space follows each object: with a catalog of 53 bytes and a page
    // tree of 41 the header is "2 0 3 54 5 96 ".
    const std::string header = "2 0 3 " + std::to_string(catalog.size() + 1) + " 5 " +
                               std::to_string(catalog.size() + pages.size() + 2) + " ";
    const std::string streamData = header + catalog + " " + pages + " " + settings;
    std::string pdf = "%PDF-1.5\n%\xe2\xe3\xcf\xd3\n";
    const size_t objStm = pdf.size();
    pdf += "1 0 obj\n<< /Type /ObjStm /N 3 /First " + std::to_string(header.size()) + " /Length " +
           std::to_string(streamData.size()) + " >>\nstream\n" + streamData + "\nendstream\nendobj\n";
    const size_t page = pdf.size();
    pdf += "4 0 obj\n<< /Type /Page /Parent 3 0 R /MediaBox [0 0 200 200] >>\nendobj\n";
    // Taken before the table is built, because the cross-reference stream is object 6 itself and
    // lists its own offset.
    const size_t xref = pdf.size();
    // Entries of W [1 2 1]: type, offset or object stream, generation or index.
    auto entry = [](int type, size_t field2, int field3) {
        std::string bytes;
        bytes += static_cast<char>(type);
        // The middle field is big-endian in two bytes, so offset 300 is written 01 2C; offsets up
        // to 65535 fit.
        bytes += static_cast<char>((field2 >> 8) & 0xFF);
        bytes += static_cast<char>(field2 & 0xFF);
        bytes += static_cast<char>(field3);
        return bytes;
    };
    // One entry for each number from 0 to 6, in order. For 2, 3 and 5 the fields are object stream
    // 1 and the place in it, which must match the order of the stream's header.
    const std::string table = entry(0, 0, 0) + entry(1, objStm, 0) + entry(2, 1, 0) + entry(2, 1, 1) +
                              entry(1, page, 0) + entry(2, 1, 2) + entry(1, xref, 0);
    pdf += "6 0 obj\n<< /Type /XRef /Size 7 /W [1 2 1] /Root 2 0 R /Length " + std::to_string(table.size()) +
           " >>\nstream\n" + table + "\nendstream\nendobj\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

namespace {

void RunQpdf(const std::vector<std::string>& argv)
{
    const testsupport::CommandResult result = testsupport::RunCommand(argv);
    // qpdf exits 3 for warnings, which still produce the file.
    if (result.exitCode != 0 && result.exitCode != 3)
        ADD_FAILURE() << "qpdf failed (" << result.exitCode << "): " << result.err;
}

}  // namespace

std::string MakeFixture(const std::string& folder, const std::string& name, Fixture kind)
{
    const std::string path = folder + "/" + name;
    // The source of the qpdf runs is written for each kind, also those that do not use it, and
    // removed at the end, since tests compare the names in the folder.
    const std::string plain = folder + "/.plain-" + name;
    testsupport::WriteFile(plain, MinimalPdfWithoutId());
    switch (kind) {
    case Fixture::NoId:
        testsupport::WriteFile(path, MinimalPdfWithoutId());
        break;
    case Fixture::ClassicXref:
        RunQpdf({"qpdf", "--object-streams=disable", plain, path});
        break;
    case Fixture::ObjectStreams:
        RunQpdf({"qpdf", "--object-streams=generate", plain, path});
        break;
    case Fixture::R2:
        // Recent qpdf refuses to write RC4 without --allow-weak-crypto. User password, owner
        // password and key length follow --encrypt, and the lone -- ends the encryption options.
        RunQpdf({"qpdf", "--allow-weak-crypto", "--encrypt", "user2", "owner2", "40", "--", plain, path});
        break;
    case Fixture::R3:
        RunQpdf({"qpdf", "--allow-weak-crypto", "--encrypt", "user3", "owner3", "128", "--use-aes=n",
                 "--print=low", "--modify=none", "--extract=n", "--", plain, path});
        break;
    case Fixture::R4:
        RunQpdf({"qpdf", "--encrypt", "user4", "owner4", "128", "--use-aes=y", "--", plain, path});
        break;
    case Fixture::R6:
        RunQpdf({"qpdf", "--encrypt", "user6", "owner6", "256", "--", plain, path});
        break;
    case Fixture::BadXref: {
        std::string pdf = MinimalPdfWithoutId();
        // The 10 skips "startxref" and its line break, so the digits up to the next line break are
        // replaced. The header has 15 bytes, so offset 17 lies in the first line of object 1 and
        // not at the table.
        const size_t at = pdf.rfind("startxref\n") + 10;
        pdf.replace(at, pdf.find('\n', at) - at, "17");
        testsupport::WriteFile(path, pdf);
        break;
    }
    case Fixture::Truncated:
        // Forty bytes end inside the first object, so no cross-reference table or trailer is left.
        testsupport::WriteFile(path, MinimalPdfWithoutId().substr(0, 40));
        break;
    case Fixture::CatalogInObjStm:
        testsupport::WriteFile(path, CatalogInObjectStreamPdf());
        break;
    case Fixture::NotPdf:
        testsupport::WriteFile(path, "This is no PDF document.\n");
        break;
    }
    std::remove(plain.c_str());
    return path;
}

std::string ShowEncryption(const std::string& path, const std::string& password, int& exitCode)
{
    std::vector<std::string> argv{"qpdf", "--show-encryption"};
    if (!password.empty())
        argv.push_back("--password=" + password);
    argv.push_back(path);
    const testsupport::CommandResult result = testsupport::RunCommand(argv);
    exitCode = result.exitCode;
    return result.out + result.err;
}

std::string ValueOf(const std::string& output, const std::string& key)
{
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        // The key must begin the line, and the first such line decides.
        if (line.compare(0, key.size(), key) != 0)
            continue;
        std::string rest = line.substr(key.size());
        // Skips what separates key and value: for the key "R =" the line "R = 3" leaves " 3" and
        // gives "3". A line with nothing after the key gives the same answer as a missing key.
        const size_t start = rest.find_first_not_of(" \t:=");
        if (start == std::string::npos)
            return std::string();
        rest = rest.substr(start);
        while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\r'))
            rest.pop_back();
        return rest;
    }
    return std::string();
}

long long PermissionsOf(const std::string& showEncryption)
{
    const std::string value = ValueOf(showEncryption, "P =");
    // A value that does not begin with a number makes std::stoll throw.
    return value.empty() ? 0 : std::stoll(value);
}

// A PDF 1.4 file of the objects (numbered from 1, the first the catalog)
// with a classic cross-reference table.
std::string PdfOfObjects(const std::vector<std::string>& objects, const std::string& header)
{
    std::string pdf = header;
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        // The offset is the size of the text so far, header included, and has to be taken before
        // the object is appended.
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = pdf.size();
    // A classic table begins with entry 0, the head of the free list, so the count here and /Size
    // are one more than the number of objects.
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t offset : offsets) {
        char entry[24];
        // An entry must be exactly 20 bytes, here with a space and a line break as its two-byte
        // end, because readers find entry n by multiplying.
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
        pdf += entry;
    }
    return pdf + "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
}

namespace {

// The objects of a text PDF of `pages` pages (Helvetica, forty lines a
// page), the catalog first.
std::vector<std::string> TextObjects(int pages)
{
    // The empty second entry keeps number 2 for the page tree, which is filled in at the end, when
    // the numbers of the pages are known.
    std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R >>", "",
                                     "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"};
    std::string kids;
    for (int page = 0; page < pages; ++page) {
        std::string text;
        // The lines run from height 760 down to 760 - 18 * 39 = 58, inside the page. Page, line
        // and running number make each line different, so lost or swapped text shows.
        for (int line = 0; line < 40; ++line)
            text += "BT /F1 10 Tf 50 " + std::to_string(760 - 18 * line) + " Td (Page " + std::to_string(page + 1) +
                    " line " + std::to_string(line + 1) + ": the quick brown fox " +
                    std::to_string(page * 40 + line) + " jumps over the lazy dog) Tj ET\n";
        // A page takes two numbers, its own and the next for its content: 4 and 5 for the first
        // page, 6 and 7 for the second.
        const size_t number = objects.size() + 1;
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> "
                          ">> /Contents " + std::to_string(number + 1) + " 0 R >>");
        objects.push_back("<< /Length " + std::to_string(text.size()) + " >>\nstream\n" + text + "endstream");
        kids += std::to_string(number) + " 0 R ";
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>";
    return objects;
}

}  // namespace

// A realistic text PDF of `pages` pages, rewritten by qpdf into compressed
// object streams, as current tools write.
std::string TextPdf(const std::string& folder, int pages)
{
    testsupport::WriteFile(folder + "/plain-text.pdf", PdfOfObjects(TextObjects(pages)));
    const std::string path = folder + "/text.pdf";
    // The deterministic ID depends on the content and not on the time, so the same qpdf gives the
    // same bytes in each run. The seeds passed to Flipped rely on that.
    const testsupport::CommandResult made = testsupport::RunCommand(
        {"qpdf", "--deterministic-id", "--object-streams=generate", "--compress-streams=y",
         folder + "/plain-text.pdf", path});
    EXPECT_EQ(0, made.exitCode) << made.err;
    std::remove((folder + "/plain-text.pdf").c_str());
    return path;
}

std::string ClassicTextPdf(int pages, const std::string& trailerEntries)
{
    std::vector<std::string> objects = TextObjects(pages);
    // Appended last, so the references in the pages do not shift; its number is the new size of
    // the list.
    objects.push_back("<< /Title (A text document) /Producer (hostfixtures) >>");
    const std::string pdf = PdfOfObjects(objects);
    // The trailer follows the cross-reference table: no offset moves.
    const size_t at = pdf.rfind(" /Root 1 0 R");
    return pdf.substr(0, at) + " /Info " + std::to_string(objects.size()) + " 0 R " + trailerEntries +
           pdf.substr(at);
}

// Valgrind's manual (397 pages), as Debian installs it; empty when absent.
std::string ValgrindManual(const std::string& folder)
{
    const char* packed = "/usr/share/doc/valgrind/valgrind_manual.pdf.gz";
    if (!testsupport::FileExists(packed))
        return std::string();
    const testsupport::CommandResult unpacked = testsupport::RunCommand({"gzip", "-dc", packed});
    EXPECT_EQ(0, unpacked.exitCode) << unpacked.err;
    testsupport::WriteFile(folder + "/valgrind.pdf", unpacked.out);
    return folder + "/valgrind.pdf";
}

// The bytes of `path` with `count` single bits flipped at places that the
// seed chooses.
std::string Flipped(const std::string& path, unsigned seed, int count)
{
    std::string bytes = testsupport::ReadFile(path);
    std::mt19937 random(seed);
    for (int i = 0; i < count; ++i) {
        // std::mt19937 gives the same sequence for a seed on each platform, so a seed names one
        // exact damage of one file. The file must not be empty, and a bit drawn twice is back as
        // it was.
        const size_t at = random() % bytes.size();
        bytes[at] = static_cast<char>(bytes[at] ^ (1u << (random() % 8)));
    }
    return bytes;
}

std::string InfoReferenceFlipped(std::string pdf)
{
    // Starts at the last trailer, so an earlier "/Info " is not taken. Without a trailer the
    // search starts at npos and finds nothing, which ends in the failure below.
    const size_t info = pdf.find("/Info ", pdf.rfind("trailer"));
    const size_t reference = info == std::string::npos ? info : pdf.find('R', info);
    if (reference == std::string::npos) {
        ADD_FAILURE() << "no /Info reference in the last trailer";
        return pdf;
    }
    // R is 0x52 and becomes 0x53, S. The length stays, so the offsets in the table still hold.
    pdf[reference] = static_cast<char>(pdf[reference] ^ 1);
    return pdf;
}

// The page count (qpdf) and the text of each page (mutool, one file a page).
std::vector<std::string> PageTexts(const std::string& path, const std::string& password, size_t& pages)
{
    const testsupport::CommandResult count =
        testsupport::RunCommand({"qpdf", "--password=" + password, "--show-npages", path});
    // Output without a number gives 0 pages.
    pages = std::strtoul(count.out.c_str(), nullptr, 10);
    testsupport::TempDir folder;
    testsupport::RunCommand(
        {"mutool", "draw", "-q", "-p", password, "-F", "txt", "-o", folder.File("page-%d.txt"), path});
    // mutool fails on a page whose content is damaged, after writing what it read.
    std::vector<std::string> texts;
    // Reads page-1.txt, page-2.txt and so on until one is missing, so the number of texts can
    // differ from the page count.
    for (size_t page = 1; testsupport::FileExists(folder.File("page-" + std::to_string(page) + ".txt")); ++page)
        texts.push_back(testsupport::ReadFile(folder.File("page-" + std::to_string(page) + ".txt")));
    return texts;
}

}  // namespace hostfixtures
