// Helpers around host calls: the plug-in's and the host's folders, host
// texts, file names of host paths, the PDF test of the replaced open method,
// password clearing, host error texts and the plain opening of a PDF file.
#ifndef PLUGIN_ACROBATHELPER_H
#define PLUGIN_ACROBATHELPER_H

#include "base/FileString.h"
#include "base/StringBase.h"
#include "sdk/ASTypes.h"

#include <cstddef>
#include <string>

// Static functions for the host's main thread. None pushes a host exception
// frame: a host error raised inside one passes to the caller's frame. All but
// the two folder functions need the host tables (after setup).
class AcrobatHelper {
public:
    // The folder of the host's executable (absolute, no closing "/"); empty
    // when the system cannot tell it.
    static vbs::FileString GetAcrobatBundlePath();
    // The loaded plug-in library, absolute (the program itself when the
    // plug-in core is linked into it).
    static vbs::FileString GetPluginLibraryPath();
    // The folder that holds the loaded plug-in library, absolute, with a
    // closing "/".
    static vbs::FileString GetPluginBundlePath();

    // True when the object is not the null object and its Cos type is `type`.
    static ASBool CosObjIsValid(CosObj object, int type);
    // A new host text holding `text` (8-bit, host encoding). The caller
    // destroys it (ASTextDestroy).
    static ASText PIASTextFromString(const char* text);
    // The text in the host encoding; a null text, or one the host gives no
    // text for, gives the empty text.
    static vbs::StringBase<char> StringFromASText(ASText text);

    // The file name (no folder) of a host path name, at most 4095 bytes.
    static vbs::FileString GetFileNameOfASPathName(ASPathName path);
    // The file name of the document's file.
    static vbs::FileString GetFileNameOfPdDoc(PDDoc document);
    // vbs::FileString::GetDirectory of GetFileNameOfPdDoc.
    static vbs::FileString GetPathOfPdDoc(PDDoc document);

    // The file system path of a host path name (its platform path in POSIX
    // form); empty when the host gives none. A null file system means the
    // default one.
    static std::string GetPosixPath(ASPathName path, ASFileSys fileSys);
    // The PDF test: the path's extension is "pdf" in any letter case, or the
    // file's content holds "%PDF-" within its first 1024 bytes. Paths of any
    // length. False on every failure (no platform path, unreadable file, not
    // a regular file). A null file system means the default one.
    static bool IsPdfDocument(ASPathName path, ASFileSys fileSys);

    // With a host major version up to 8: zeroes the first 32 bytes of the
    // userPW and ownerPW fields of the document's current Standard security
    // data, when it has any. Nothing else changes.
    static void ClearPdfPasswords(PDDoc document);

    // The host's text for an error code (its low 32 bits), at most `longest`
    // characters; empty when the host has none.
    static vbs::StringBase<char> GetAcroErrorCodeAndText(unsigned long long code, std::size_t longest = 255);

    // Opens the PDF file at `path` with the host's plain open (default file
    // system, no authorize procedure, no repair). A file that cannot be
    // opened raises a host error.
    static PDDoc OpenPdfDocument(const vbs::FileString& path);
};

#endif  // PLUGIN_ACROBATHELPER_H
