// Documents of the host (PDDoc) for other host code, such as the viewer.
// A PDDoc is a pointer to a host object that PDDocClose destroys.
#ifndef HOST_PD_HOSTDOC_H
#define HOST_PD_HOSTDOC_H

#include "sdk/PDTypes.h"

#include <functional>
#include <string>

namespace acrohost {

// Opens a file as PDDocOpenEx does (authorize procedure and client data may
// be null); raises a host error on failure.
PDDoc OpenDocument(const std::string& path, PDAuthProcEx authProc, void* clientData, bool repair);
// Closes (drops one reference to) a document, as PDDocClose does.
void CloseDocument(PDDoc doc);
// True while the handle names an open document.
bool IsDocOpen(PDDoc doc);
// The absolute path of the document's file. Raises kErrBadDoc.
std::string DocPath(PDDoc doc);
// True while the document waits for a password (inside its authorize procedure).
bool IsDocLocked(PDDoc doc);
// Called with every document just before it is destroyed; answers an id
// for RemoveDocCloseObserver.
int AddDocCloseObserver(std::function<void(PDDoc)> observer);
void RemoveDocCloseObserver(int id);
// Number of open documents.
size_t OpenDocumentCount();

}  // namespace acrohost

#endif  // HOST_PD_HOSTDOC_H
