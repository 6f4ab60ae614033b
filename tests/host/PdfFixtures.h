// PDF files for the host's tests, made by the tests themselves: a small
// one-page PDF written here, and variants produced by the qpdf command.
#ifndef TESTS_HOST_PDFFIXTURES_H
#define TESTS_HOST_PDFFIXTURES_H

#include <string>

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

}  // namespace hostfixtures

#endif  // TESTS_HOST_PDFFIXTURES_H
