// Documents of the host (PDDoc) for other host code, such as the viewer.
// A PDDoc is a pointer to a host object that PDDocClose destroys.
#ifndef HOST_PD_HOSTDOC_H
#define HOST_PD_HOSTDOC_H

#include "sdk/PDTypes.h"

#include <functional>
#include <string>

namespace acrohost {

// Opens a file as PDDocOpenEx does (authorize procedure and client data may
// be null); raises a host error on failure. A file that is already open (the
// same file, by device and inode, of an open document that is not waiting
// for its password) gives that document with one more reference; its
// authorize procedure is not called again.
PDDoc OpenDocument(const std::string& path, PDAuthProcEx authProc, void* clientData, bool repair);
// True when `path` is a regular file that holds "%PDF-" within its first
// 1024 bytes, the test every open makes.
bool IsPdfFile(const std::string& path);
// Closes (drops one reference to) a document, as PDDocClose does.
void CloseDocument(PDDoc doc);
// True while the handle names an open document.
bool IsDocOpen(PDDoc doc);
// The absolute path of the document's file. Raises kErrBadDoc.
std::string DocPath(PDDoc doc);
// The number of references to an open document. Raises kErrBadDoc.
int DocReferences(PDDoc doc);
// True while the document waits for a password (inside its authorize procedure).
bool IsDocLocked(PDDoc doc);
// Called with every document just before it is destroyed; answers an id
// for RemoveDocCloseObserver.
int AddDocCloseObserver(std::function<void(PDDoc)> observer);
void RemoveDocCloseObserver(int id);
// Number of open documents.
size_t OpenDocumentCount();

// The host errors that saves of a document raised: how many so far, and the
// last one. A caller whose save method answered only false (a plug-in's
// replacement that handled the error) learns from it what ended the save.
struct SaveErrorRecord {
    unsigned long count = 0;
    ASErrorCode code = 0;
    std::string detail;
};
// Raises kErrBadDoc.
SaveErrorRecord LastSaveError(PDDoc doc);

// ---- Behaviour of the document layer (reset by InstallHostServices) ----
// Hosts of major version 8 and older keep the password that opened a
// document in its current security data (userPW for the user password,
// ownerPW for the owner password), and a save that keeps a document's
// encryption needs a password there that opens its file (the user password
// field first). Such a save leaves the fields as they were; a save with new
// security puts the password that opens the saved file there. Off by default
// (the behaviour of later hosts: nothing is kept, nothing is needed).
void SetPasswordInSecurityData(bool keep);
bool PasswordInSecurityData();
// When on, every permission request answers PDPermReqPending, as a host that
// cannot decide yet does. Off by default.
void SetPermissionRequestsPending(bool pending);
bool PermissionRequestsPending();

}  // namespace acrohost

#endif  // HOST_PD_HOSTDOC_H
