// Helpers shared by the test executables: temporary folders, file contents,
// and running the independent command-line tools (qpdf, pdfinfo, mutool)
// without a shell.
#ifndef TESTSUPPORT_H
#define TESTSUPPORT_H

#include <string>
#include <vector>

namespace testsupport {

// A fresh folder under $TMPDIR (or /tmp), removed with everything in it when
// the object goes away. Path() has no closing "/".
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return mPath; }
    // Path() + "/" + name.
    std::string File(const std::string& name) const;

private:
    std::string mPath;
};

// What a finished child process left.
struct CommandResult {
    int exitCode = -1;     // exit status, or 128 + signal number
    std::string out;       // everything written to standard output
    std::string err;       // everything written to standard error
};

// Runs argv[0] (searched on PATH) with the arguments, standard input empty,
// and waits for it. Never goes through a shell.
CommandResult RunCommand(const std::vector<std::string>& argv);

// True when the program is found on PATH.
bool HaveProgram(const std::string& name);

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);
// The names in a folder ("." and ".." left out), sorted; empty when it
// cannot be read.
std::vector<std::string> FolderNames(const std::string& folder);

// Removes a file or a folder tree; missing paths are ignored.
void RemoveTree(const std::string& path);

// The bytes that the hexadecimal text `hex` spells (two digits a byte).
std::string BytesFromHex(const std::string& hex);

// The password that the plug-in's password source derives from the key of
// 64 hexadecimal digits `keyHex` for the document identifier `id` (its bytes)
// and `label` ("user" or "owner"): the first 32 characters of
// base64url(HMAC-SHA-256(key, label 0x00 id)), the MAC computed by the openssl
// command as an independent implementation. Empty when openssl fails.
std::string DerivedPassword(const std::string& keyHex, const std::string& label,
                            const std::string& id);

// Every regular file below the folders (at any depth), in no fixed order.
std::vector<std::string> ListFiles(const std::vector<std::string>& folders);
// The same files, sorted.
std::vector<std::string> SortedFiles(const std::vector<std::string>& folders);

// Makes `configFolder`/PlimoPdf (mode 0700) and writes the plug-in's key
// file password.key there: the 64 hexadecimal digits `hex` and a newline,
// mode 0600. True when the folder was made anew and the mode set; throws
// when the file cannot be written.
bool WriteKeyFile(const std::string& configFolder, const std::string& hex);

// How many places of `text` `part` begins at, overlapping ones included
// ("aa" stands twice in "aaa").
std::size_t CountOccurrences(const std::string& text, const std::string& part);
// The lines of `text` that begin with `prefix`, in order.
std::vector<std::string> LinesStartingWith(const std::string& text, const std::string& prefix);
// The number of lines of `text` that begin with `prefix`.
std::size_t CountLines(const std::string& text, const std::string& prefix);
// The line after the first line of `text` that begins with `prefix`; empty
// when there is none.
std::string LineAfter(const std::string& text, const std::string& prefix);

// The text of a PDF file with a page for each content stream, for qpdf to
// rewrite (it has no cross-reference table): `header`, then the catalog (1),
// the page tree (2), the font /F1 (3, Helvetica) and each page with its
// content stream (4 and 5, 6 and 7, ...); `trailerKeys` (such as an /ID)
// stand in the trailer after /Size and /Root.
std::string PagesPdfText(const std::vector<std::string>& contents, const std::string& header = "%PDF-1.4\n",
                         const std::string& trailerKeys = std::string());

// Element 0 of a PDF file's /ID (its bytes), as qpdf shows the trailer
// (opened with `password` when one is given); empty when there is none.
std::string PdfFileId(const std::string& pdf, const std::string& password = std::string());

// The bytes of the PDF string that begins at `pos` of `text`, in either form
// qpdf prints: hexadecimal <...> or literal (...) with its escapes. qpdf
// prints a binary identifier as a literal when its bytes happen to look like
// text. Sets `end` (when given) past the string; empty when no string is there.
std::string PdfStringAt(const std::string& text, std::size_t pos, std::size_t* end = nullptr);

// The document catalog of a PDF file in PDF syntax, as qpdf shows it
// (opened with `password` when one is given); empty when qpdf cannot.
std::string PdfCatalog(const std::string& pdf, const std::string& password = std::string());

// What qpdf shows of a PDF file's encryption opened with `password`: its
// JSON fields V, R, P, bits and the stream, string and file methods, the
// /EncryptMetadata flag and the file's header, on one line (no password).
std::string PdfEncryptionSummary(const std::string& pdf, const std::string& password);

// Sets (or, with a null value, unsets) an environment variable for the life
// of the object and restores the previous state afterwards.
class ScopedEnv {
public:
    ScopedEnv(const std::string& name, const char* value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string mName;
    bool mHadValue = false;
    std::string mOldValue;
};

}  // namespace testsupport

#endif  // TESTSUPPORT_H
