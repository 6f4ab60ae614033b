// Puts a protected document's user password into its security data for the
// length of one host save (host major versions up to 8).
#ifndef PLUGIN_PWDRECREATOR_H
#define PLUGIN_PWDRECREATOR_H

#include "sdk/ASTypes.h"
#include "sdk/AVTypes.h"

class PlugInImpl;

// For a document of PlugInImpl::KeepsSourcePassword (host major versions up
// to 8, a document that the plug-in opened with its source password), the
// constructor restores the user password of the view's document
// (PlugInImpl::RestoreUserPwd) and the destructor clears both password fields
// again (AcrobatHelper::ClearPdfPasswords), also when an exception leaves the
// scope. For other documents both do nothing.
class PwdRecreator {
public:
    PwdRecreator(PlugInImpl& impl, AVDoc avDoc);
    virtual ~PwdRecreator();
    PwdRecreator(const PwdRecreator&) = delete;
    PwdRecreator& operator=(const PwdRecreator&) = delete;

    PDDoc GetPdDoc() const { return mPdDoc; }

private:
    PDDoc mPdDoc;
    bool mKeeps;  // the document's passwords are restored and cleared
};

#endif  // PLUGIN_PWDRECREATOR_H
