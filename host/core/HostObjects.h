// Host objects behind the handles of the host interface, for host code:
// texts, path names and the default file system, files, memory streams and
// cabinets. The handles are pointers to objects owned by the host.
#ifndef HOST_CORE_HOSTOBJECTS_H
#define HOST_CORE_HOSTOBJECTS_H

#include "sdk/ASCab.h"
#include "sdk/ASTypes.h"

#include <string>
#include <vector>

namespace acrohost {

// ---- Texts (ASText: Unicode, held as UTF-8) --------------------------------------
// A new text; the caller destroys it (DestroyText / ASTextDestroy).
ASText NewText(const std::string& utf8 = std::string());
void DestroyText(ASText text);
// The text as UTF-8; a null text gives "". Raises kErrBadText for an unknown text.
std::string TextUtf8(ASText text);
void SetTextUtf8(ASText text, const std::string& utf8);

// Converts 8-bit text in a host encoding (kASHostEncodingUTF8 or
// kASHostEncodingLatin1) to UTF-8 and back; characters the encoding lacks
// become "?". Malformed UTF-8 becomes U+FFFD.
std::string EncodedToUtf8(const std::string& text, ASHostEncoding encoding);
std::string Utf8ToEncoded(const std::string& utf8, ASHostEncoding encoding);

// ---- Path names and the file system ---------------------------------------------
// The default (and only) file system.
ASFileSys DefaultFileSys();
// A path name for a path, made absolute against the current folder ("."
// and ".." parts resolved lexically); release with ReleasePathName.
ASPathName NewPathName(const std::string& path);
void ReleasePathName(ASPathName pathName);
// The absolute path. Raises kErrBadParameter for a null or unknown path name.
std::string PathText(ASPathName pathName);

// ---- Files ---------------------------------------------------------------------
// The path of an open file (ASFile). Raises kErrBadFile for an unknown file.
std::string FilePath(ASFile file);
// Opens a file by path for host code (modes of ASFileSysOpenFile); raises
// the host error of the failure. Close with CloseHostFile.
ASFile OpenHostFile(const std::string& path, ASFileMode mode);
void CloseHostFile(ASFile file);

// ---- Cabinets ------------------------------------------------------------------
// Same as the ASCab calls.
ASCab CabNew();
void CabDestroy(ASCab cab);
ASTArraySize CabNumEntries(ASCab cab);
// The keys of a cabinet in byte order.
std::vector<std::string> CabKeys(ASCab cab);

}  // namespace acrohost

#endif  // HOST_CORE_HOSTOBJECTS_H
