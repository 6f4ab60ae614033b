// Per-thread stacks of location names ("what the code is working on") that
// every new exception takes as its location.
#ifndef BASE_ERRORLOCATION_H
#define BASE_ERRORLOCATION_H

#include "base/StringBase.h"

#include <cstddef>

namespace vbs {

// One entry of a thread's stack. A chained entry asks that the entry just
// outside it be shown in front of it.
struct ErrorLocationEntry {
    StringBase<char> mName;
    bool mChained = false;
};

// Scope object: pushes {name, chained} on the calling thread's stack and pops
// it again on destruction. Scopes are strictly nested on one thread and are
// destroyed on the thread that created them.
class ErrorLocation {
public:
    ErrorLocation(const StringBase<char>& name, bool chained);
    ~ErrorLocation();
    ErrorLocation(const ErrorLocation&) = delete;
    ErrorLocation& operator=(const ErrorLocation&) = delete;

    // The calling thread's location text: the innermost name, preceded by
    // the names of the entries outside it as long as the entry last added
    // is chained, joined by ", ". Empty when the stack is empty.
    static StringBase<char> GetText();

private:
    bool mChained;
    std::size_t mPushed;
    bool mOnStack;
};

// Tag of the auto-init object of the location map: constructing it creates
// the map when none exists; destroying it destroys the map with all stacks,
// so that a later use creates a new one.
struct ErrorLocationInit {
    ErrorLocationInit();
    ~ErrorLocationInit();
};

}  // namespace vbs

#endif  // BASE_ERRORLOCATION_H
