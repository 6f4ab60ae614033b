// PDF files for the host's tests, made by the tests themselves: a small
// one-page PDF written here, and variants produced by the qpdf command.
#ifndef TESTS_HOST_PDFFIXTURES_H
#define TESTS_HOST_PDFFIXTURES_H

#include <cstddef>
#include <string>
#include <vector>

namespace hostfixtures {

// A valid one-page PDF 1.4 with a classic cross-reference table and no /ID.
std::string MinimalPdfWithoutId();

// The kinds of fixture files.
enum class Fixture {
    NoId,            // MinimalPdfWithoutId as it is
    ClassicXref,     // rewritten by qpdf: classic xref table, /ID
    ObjectStreams,   // rewritten by qpdf: xref and object streams
    R2,              // encrypted by qpdf, user "user2", owner "owner2", RC4 40-bit
    R3,              // user "user3", owner "owner3", RC4 128-bit, printing only
    R4,              // user "user4", owner "owner4", AES-128
    R6,              // user "user6", owner "owner6", AES-256
    BadXref,         // a wrong startxref offset: repairable
    Truncated,       // only the first 40 bytes
    NotPdf,          // a text file
    CatalogInObjStm  // PDF 1.5, catalog and settings dictionary in an object stream (no /ID)
};

// A valid one-page PDF 1.5 whose catalog, page tree and an indirect
// /VEXASecurity << /Plimo << /V 6 /Perms 2052 >> >> sit in an (unfiltered)
// object stream, with a cross-reference stream and no /ID.
std::string CatalogInObjectStreamPdf();

// Writes the fixture into folder/name and answers its path. Fails the
// calling test (ADD_FAILURE) when qpdf does not produce it.
std::string MakeFixture(const std::string& folder, const std::string& name, Fixture kind);

// The output of `qpdf --show-encryption` with the password; empty password
// means none. exitCode receives qpdf's exit status.
std::string ShowEncryption(const std::string& path, const std::string& password, int& exitCode);

// The value of "P = " in `qpdf --show-encryption` output; 0 when absent.
long long PermissionsOf(const std::string& showEncryption);
// The value of a line "key: value" or "key = value" in tool output, trimmed.
std::string ValueOf(const std::string& output, const std::string& key);

// A PDF file of the objects (numbered from 1, the first the catalog) after
// the header, with a classic cross-reference table.
std::string PdfOfObjects(const std::vector<std::string>& objects, const std::string& header = "%PDF-1.4\n");
// Writes a realistic text PDF of `pages` pages (Helvetica, forty lines a
// page, compressed object streams) into folder/text.pdf; answers its path.
std::string TextPdf(const std::string& folder, int pages);
// A text PDF of `pages` pages as PdfOfObjects writes it, with an /Info
// dictionary and `trailerEntries` (PDF text) in its trailer.
std::string ClassicTextPdf(int pages, const std::string& trailerEntries = std::string());
// Valgrind's manual (397 pages) unpacked into folder/valgrind.pdf; empty
// when the package is not installed.
std::string ValgrindManual(const std::string& folder);
// The bytes of `path` with `count` single bits flipped where the seed chooses.
std::string Flipped(const std::string& path, unsigned seed, int count);
// `pdf` with one bit of its last trailer flipped: the R of its /Info
// reference becomes an S, which qpdf reads as a string under a key of its
// own, and /Info as an integer where a dictionary belongs.
std::string InfoReferenceFlipped(std::string pdf);
// The page count (qpdf) and the text of each page (mutool, one file a page).
std::vector<std::string> PageTexts(const std::string& path, const std::string& password, size_t& pages);

}  // namespace hostfixtures

#endif  // TESTS_HOST_PDFFIXTURES_H
