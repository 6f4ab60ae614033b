// Documents of the stand-in host for the tests of the document settings,
// protecting and saving: the host set up in this process with the plug-in's
// atoms, the standard tables for test doubles, sample PDF files and opens
// with a password.
#ifndef TESTS_PLUGIN_HOSTDOCUMENTS_H
#define TESTS_PLUGIN_HOSTDOCUMENTS_H

#include "host/core/HostTables.h"
#include "sdk/PIHeaders.h"

#include <string>

namespace testhost {

// The in-process host (tables made afresh, so entries a test replaced do not
// leak into the next test) and the plug-in's atoms. Throws when the
// plug-in's setup refuses the host.
void Install();

// The host's standard table of `id`.
acrohost::HostTable& Table(HFTId id);

// Writes a small one-page PDF file with an identifier of its own (written by
// qpdf) at `path`; `marker` goes into the page's text.
void WriteSamplePdf(const std::string& path, const std::string& marker);

// Opens `path` with the host's open; `password` (may be empty) is presented
// when the file needs one. Host errors are thrown as acrohost::HostError.
PDDoc Open(const std::string& path, const std::string& password = std::string());

// Element 0 of the document's /ID, as the host gives it.
std::string PermanentId(PDDoc doc);

}  // namespace testhost

#endif  // TESTS_PLUGIN_HOSTDOCUMENTS_H
