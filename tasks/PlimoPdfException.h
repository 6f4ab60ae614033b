// The exception of a task request that this plug-in does not serve.
#ifndef TASKS_PLIMOPDFEXCEPTION_H
#define TASKS_PLIMOPDFEXCEPTION_H

#include "base/Exception.h"

// A vbs::Exception of its own type, so that the task tells it from other
// failures; thrown only for a request from a newer tool (code 3509).
class PlimoPdfException : public vbs::Exception {
public:
    using vbs::Exception::Exception;
};

#endif  // TASKS_PLIMOPDFEXCEPTION_H
