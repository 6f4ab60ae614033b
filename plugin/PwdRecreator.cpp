#include "plugin/PwdRecreator.h"

#include "plugin/AcrobatHelper.h"
#include "plugin/PlugInImpl.h"
#include "sdk/PIHeaders.h"

PwdRecreator::PwdRecreator(PlugInImpl& impl, AVDoc avDoc)
    : mPdDoc(AVDocGetPDDoc(avDoc)), mKeeps(impl.KeepsSourcePassword(mPdDoc))
{
    if (mKeeps)
        impl.RestoreUserPwd(mPdDoc);
}

PwdRecreator::~PwdRecreator()
{
    if (!mKeeps)
        return;
    try {
        AcrobatHelper::ClearPdfPasswords(mPdDoc);
    } catch (...) {
        // A destructor lets nothing escape; the clear touches only the
        // document's own record and cannot fail on a document that exists.
    }
}
