/*
 * Keeps one list of receivers for three document events and calls those that match when an event
 * is reported. Register stores each procedure as an untyped pointer beside its selector; DidOpen,
 * DidClose and WillPerformAction cast it back to the type that goes with their selector and hand
 * it to Send. Send walks the list and turns host errors and standard exceptions into output lines,
 * so the reporting code goes on.
 */
#include "host/av/Notifications.h"

#include "host/av/ViewerErrors.h"
#include "host/core/HostError.h"

#include <algorithm>
#include <ostream>
#include <stdexcept>

namespace acrohost {

Notifications::Notifications(std::ostream& out) : mOut(out) {}

void Notifications::Register(AVNotificationSelector nsel, ASExtension owner, void* proc, void* clientData)
{
    if (nsel != AVDocDidOpenNSEL && nsel != AVDocDidCloseNSEL && nsel != AVDocWillPerformActionNSEL)
        Raise(kErrBadParameter, "notification selector " + std::to_string(nsel));
    if (!proc)
        Raise(kErrBadParameter, "notification procedure");
    // The pointer carries no signature, so the caller must pass a procedure of the type its
    // selector is cast to later. Registering the same four values twice makes two entries, and the
    // receiver is told twice.
    mReceivers.push_back(Receiver{nsel, owner, proc, clientData});
}

bool Notifications::Unregister(AVNotificationSelector nsel, ASExtension owner, void* proc, void* clientData)
{
    auto it = std::find_if(mReceivers.begin(), mReceivers.end(), [&](const Receiver& r) {
        return r.nsel == nsel && r.owner == owner && r.proc == proc && r.clientData == clientData;
    });
    if (it == mReceivers.end())
        return false;
    // Takes out the first match only, so a receiver registered twice needs two calls.
    mReceivers.erase(it);
    return true;
}

size_t Notifications::UnregisterAllOf(ASExtension owner)
{
    const size_t before = mReceivers.size();
    mReceivers.erase(std::remove_if(mReceivers.begin(), mReceivers.end(),
                                    [&](const Receiver& r) { return r.owner == owner; }),
                     mReceivers.end());
    return before - mReceivers.size();
}

size_t Notifications::Count(AVNotificationSelector nsel) const
{
    return static_cast<size_t>(
        std::count_if(mReceivers.begin(), mReceivers.end(), [&](const Receiver& r) { return r.nsel == nsel; }));
}

template <typename Tell>
void Notifications::Send(AVNotificationSelector nsel, const char* what, Tell tell)
{
    // A copy: receivers may register or unregister while they are told.
    const std::vector<Receiver> receivers = mReceivers;
    // A receiver added during this loop waits for the next event, and one removed during it is
    // still told now.
    for (const Receiver& r : receivers) {
        if (r.nsel != nsel)
            continue;
        try {
            // Each receiver gets its own frame, which is gone before a handler below writes its
            // line.
            HostFrame frame;
            tell(r);
        } catch (const HostError& e) {
            mOut << "host error in " << what << " notification: " << ErrorReport(e) << "\n";
        } catch (const std::exception& e) {
            mOut << "exception in " << what << " notification: " << e.what() << "\n";
        }
    }
}

void Notifications::DidOpen(AVDoc doc, ASErrorCode error)
{
    Send(AVDocDidOpenNSEL, "did-open",
         [&](const Receiver& r) { reinterpret_cast<AVDocDidOpenProc>(r.proc)(doc, error, r.clientData); });
}

void Notifications::DidClose(AVDoc doc)
{
    Send(AVDocDidCloseNSEL, "did-close",
         [&](const Receiver& r) { reinterpret_cast<AVDocDidCloseProc>(r.proc)(doc, r.clientData); });
}

void Notifications::WillPerformAction(AVDoc doc, PDAction action)
{
    Send(AVDocWillPerformActionNSEL, "will-perform-action", [&](const Receiver& r) {
        reinterpret_cast<AVDocWillPerformActionProc>(r.proc)(doc, action, r.clientData);
    });
}

}  // namespace acrohost
