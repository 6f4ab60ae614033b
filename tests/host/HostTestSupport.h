// Shared set-up of the host's document tests: a freshly installed host and
// an authorize procedure that presents one password.
#ifndef TESTS_HOST_HOSTTESTSUPPORT_H
#define TESTS_HOST_HOSTTESTSUPPORT_H

#include "host/core/HostCalls.h"
#include "host/core/HostError.h"
#include "host/core/HostObjects.h"
#include "host/core/HostServices.h"
#include "host/pd/HostDoc.h"

#include <string>

namespace hostfixtures {

// Client data of PresentPassword.
struct Authorization {
    std::string password;          // presented when not empty
    int calls = 0;
    bool wasLocked = false;        // the document was locked when the procedure ran
    std::string lockedId;          // PDDocGetID(doc, 0) while locked
    bool rootReadable = false;     // the catalog was a dictionary while locked
    PDPermReqStatus status = PDPermReqPending;  // the answer to the password
};

// An authorize procedure: records what it sees and presents the password.
ASBool PresentPassword(PDDoc doc, void* clientData);

// Opens a file with PDDocOpenEx through the host's table.
PDDoc OpenWith(const std::string& path, Authorization* authorization, bool repair = true);

// The host error a callable raises; 0 when none. text receives its
// ASGetErrorString text.
template <class F>
ASErrorCode ErrorOf(F&& f, std::string* text = nullptr)
{
    try {
        acrohost::HostFrame frame;
        f();
    } catch (const acrohost::HostError& e) {
        if (text != nullptr) {
            char buffer[256] = {0};
            acrohost::call::ASGetErrorString(e.Code(), buffer, sizeof(buffer));
            *text = buffer;
        }
        return e.Code();
    }
    return 0;
}

// The permanent identifier through PDDocGetID.
std::string PermanentId(PDDoc doc);
// The first /ID element of a file's trailer as qpdf shows it (hex, lower case).
std::string FileIdHex(const std::string& path, const std::string& password);
std::string Hex(const std::string& bytes);

}  // namespace hostfixtures

#endif  // TESTS_HOST_HOSTTESTSUPPORT_H
