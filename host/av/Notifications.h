// The viewer's notifications: receivers by selector, told in the order they
// registered.
#ifndef HOST_AV_NOTIFICATIONS_H
#define HOST_AV_NOTIFICATIONS_H

#include "sdk/AVTypes.h"

#include <iosfwd>
#include <vector>

namespace acrohost {

class Notifications {
public:
    // A host error raised by a receiver is reported on `out` (one line) and
    // the next receiver is told all the same.
    explicit Notifications(std::ostream& out);

    // Adds a receiver; raises kErrBadParameter for a selector the host does
    // not send or a null procedure.
    void Register(AVNotificationSelector nsel, ASExtension owner, void* proc, void* clientData);
    // Removes the receiver registered with the same four values; answers
    // false when there is none.
    bool Unregister(AVNotificationSelector nsel, ASExtension owner, void* proc, void* clientData);
    size_t Count(AVNotificationSelector nsel) const;
    // Removes every receiver of the owner; answers how many.
    size_t UnregisterAllOf(ASExtension owner);

    void DidOpen(AVDoc doc, ASErrorCode error);
    void DidClose(AVDoc doc);
    void WillPerformAction(AVDoc doc, PDAction action);

private:
    struct Receiver {
        AVNotificationSelector nsel;
        ASExtension owner;
        void* proc;
        void* clientData;
    };
    template <typename Tell>
    void Send(AVNotificationSelector nsel, const char* what, Tell tell);

    std::ostream& mOut;
    std::vector<Receiver> mReceivers;
};

}  // namespace acrohost

#endif  // HOST_AV_NOTIFICATIONS_H
