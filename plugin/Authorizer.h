// Opening protected documents: the plug-in's authorize procedure and the
// document map that it and the host's document notifications keep.
#ifndef PLUGIN_AUTHORIZER_H
#define PLUGIN_AUTHORIZER_H

#include "plugin/DocumentMap.h"
#include "sdk/ASTypes.h"

#include <set>

class Authorizer;
class Document;

// The client data of one open, handed to the host with the authorize
// procedure and back to it. Lives for one Authorizer::OpenEncrypted.
class AuthorizeData {
public:
    // The three flags false, no document seen yet.
    explicit AuthorizeData(Authorizer& owner);
    virtual ~AuthorizeData();
    AuthorizeData(const AuthorizeData&) = delete;
    AuthorizeData& operator=(const AuthorizeData&) = delete;

    bool authorizeRan;              // the procedure ran past its first test (a password was needed)
    bool openedWithSourcePassword;  // the host granted the open to a password from the password source
    bool carriesSettings;           // the document carries a settings dictionary
    Authorizer* authorizer;         // whose procedure this is
    PDDoc document;                 // the document the procedure was called for; null before
};

// One instance, a member of PlugInImpl. Host main thread only.
class Authorizer {
public:
    // Empty document map, no-fallback flag false.
    Authorizer();
    virtual ~Authorizer();
    Authorizer(const Authorizer&) = delete;
    Authorizer& operator=(const Authorizer&) = delete;

    // ---- Opening ------------------------------------------------------------
    // Opens the file with the host's open that takes the authorize procedure
    // (repair on) and answers the document, or null when a document that
    // carries settings may not be opened. A host error of the open (the host
    // refused it) passes on as a host exception, after the map entry that
    // the procedure made for the refused document is removed. A document
    // answered as null is closed, and its entry removed unless it had one
    // before this open (a document that was open already). After an open with a password
    // from the source, the passwords are cleared from the document's security
    // data (hosts up to major version 8).
    PDDoc OpenEncrypted(ASPathName& path, ASFileSys fileSys);
    // The procedure registered with the host: Authorize of the AuthorizeData
    // that clientData points to.
    static ASBool AuthorizeS(PDDoc doc, void* clientData);
    // True when the document may be opened: it needs no password, or it
    // carries settings of a version this plug-in knows and the host grants
    // the open to the user password from the password source.
    bool Authorize(PDDoc doc, AuthorizeData& data);
    // Presents the user password from the password source until the host
    // grants (true) or denies (false) the open. When the source fails, the
    // reader is told (message 1801) and may ask for another attempt. At most
    // kMaxOpenAttempts attempts.
    bool TryOpenDocument(Document& document, PDDoc doc, AuthorizeData& data);
    // Tells the reader that the document was protected by a newer version of
    // the plug-in (message 1805).
    void ShowNewerVersionMessage(Document& document);
    // True when the host grants opening the document without a password.
    bool DocumentAlreadyAuthorized(PDDoc doc);

    // Attempts of TryOpenDocument for one open.
    static constexpr int kMaxOpenAttempts = 5;

    // ---- The host's document notifications ------------------------------------
    // For the did-open notification: enters the document into the map
    // (DocumentMap::Insert; an existing entry stays as it is).
    void DocumentOpened(PDDoc doc);
    // For the did-close notification: removes the document's entry when
    // there is one, and forgets how it was opened.
    void DocumentClosed(PDDoc doc);

    // ---- State ------------------------------------------------------------------
    DocumentMap& GetDocumentMap() { return mDocumentMap; }
    // True after an open that the host refused with a host exception, for a
    // document whose settings ask that the host's password dialog is not
    // offered.
    bool GetNoFallback() const { return mNoFallback; }
    // True for an open document that the host opened with its user password
    // from the password source, or that the plug-in protected since it
    // opened (until its did-close notification).
    bool HasSourcePassword(PDDoc doc) const;
    // The plug-in gave the open document its protection: its passwords come
    // from the password source from now on.
    void DocumentProtected(PDDoc doc);

private:
    // Removes what this object keeps of a document that went away unseen.
    void Forget(PDDoc doc);

    DocumentMap mDocumentMap;
    bool mNoFallback;
    std::set<PDDoc> mSourceOpened;  // documents whose passwords come from the source
};

#endif  // PLUGIN_AUTHORIZER_H
