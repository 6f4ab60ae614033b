/*
 * Opens documents through the host's call table and notes, from inside the authorize procedure,
 * what a locked document already shows. OpenWith passes the Authorization record to PDDocOpenEx as
 * client data, PresentPassword fills it during that call, and the tests read it afterwards.
 */
#include "HostTestSupport.h"

#include "TestSupport.h"

#include <algorithm>
#include <cctype>

namespace hostfixtures {

using namespace acrohost::call;

ASBool PresentPassword(PDDoc doc, void* clientData)
{
    Authorization* a = static_cast<Authorization*>(clientData);
    ++a->calls;
    a->wasLocked = acrohost::IsDocLocked(doc);
    a->lockedId = PermanentId(doc);
    CosObj root = CosDocGetRoot(PDDocGetCosDoc(doc));
    a->rootReadable = CosObjGetType(root) == CosDict;
    // An empty password is refused without a permission request, so status keeps the value it had
    // before the call.
    if (a->password.empty())
        return ASFalse;
    a->status = PDDocPermRequest(doc, PDPermReqObjDoc, PDPermReqOprOpen, const_cast<char*>(a->password.c_str()));
    return a->status == PDPermReqGranted ? ASTrue : ASFalse;
}

PDDoc OpenWith(const std::string& path, Authorization* authorization, bool repair)
{
    ASPathName name = acrohost::NewPathName(path);
    // The destructor releases the path on a normal return and also when the open leaves by an
    // exception.
    struct Release {
        ASPathName name;
        ~Release() { acrohost::ReleasePathName(name); }
    } release{name};
    return PDDocOpenEx(name, ASGetDefaultFileSys(), authorization != nullptr ? &PresentPassword : nullptr,
                       authorization, repair ? ASTrue : ASFalse);
}

std::string PermanentId(PDDoc doc)
{
    ASUns8 buffer[64] = {0};
    const ASInt32 n = PDDocGetID(doc, 0, buffer, sizeof(buffer));
    // The count is capped at the buffer's 64 bytes, so a longer identifier is cut.
    return std::string(reinterpret_cast<const char*>(buffer), std::min<ASInt32>(n, sizeof(buffer)));
}

std::string Hex(const std::string& bytes)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : bytes) {
        hex += kDigits[c >> 4];
        hex += kDigits[c & 0xF];
    }
    return hex;
}

std::string FileIdHex(const std::string& path, const std::string& password)
{
    return Hex(testsupport::PdfFileId(path, password));
}

}  // namespace hostfixtures
