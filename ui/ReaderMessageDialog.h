// The messages shown while a document opens.
#ifndef UI_READERMESSAGEDIALOG_H
#define UI_READERMESSAGEDIALOG_H

#include "base/StringBase.h"

class Document;

// Created by DialogFactory::CreateReaderMessageDialog for one message; the
// caller deletes it through this interface. Each operation shows its message
// modally and returns when the author closes it.
class ReaderMessageDialog {
public:
    ReaderMessageDialog() = default;
    virtual ~ReaderMessageDialog() = default;
    ReaderMessageDialog(const ReaderMessageDialog&) = delete;
    ReaderMessageDialog& operator=(const ReaderMessageDialog&) = delete;

    // The document was not opened because the password source failed
    // (message 1801, with the source's `reason` when it is not empty). The
    // answer tells the caller whether to try again: 4 asks for another
    // attempt, anything else not.
    virtual int ShowMsgOpenDoc(Document& document, const vbs::StringBase<char>& reason) = 0;
    // The document's settings are newer than this plug-in knows (message
    // 1805).
    virtual void CreatedWithNewerVersion(Document& document) = 0;
};

#endif  // UI_READERMESSAGEDIALOG_H
