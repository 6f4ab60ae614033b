// The system log of the process, echoed on standard error. Many machines
// (containers among them) have no system log socket, and there the C
// library drops every message; the reasons that the plug-in logs would
// reach nobody. The program defines the C library's system log entries and
// exports them (SystemLogEcho.list), so that the plug-in's calls arrive
// here: each message is written to standard error as "plimopdf: TEXT", then
// handed to the next definition (the C library's, or one preloaded before
// it).
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <string>

#include <dlfcn.h>
#include <syslog.h>
#include <unistd.h>

namespace {

using VSyslog = void (*)(int, const char*, va_list);

void Echo(const char* format, va_list arguments)
{
    va_list measure;
    va_copy(measure, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length < 0)
        return;
    std::string line = "plimopdf: ";
    const size_t start = line.size();
    line.resize(start + static_cast<size_t>(length) + 1);
    std::vsnprintf(&line[start], static_cast<size_t>(length) + 1, format, arguments);
    line.resize(start + static_cast<size_t>(length));
    if (!line.empty() && line.back() == '\n')
        line.pop_back();
    line += '\n';
    // One write, so that the line stays whole beside the host's own output.
    std::fflush(stderr);
    const char* at = line.data();
    size_t left = line.size();
    while (left > 0) {
        const ssize_t n = write(STDERR_FILENO, at, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        at += n;
        left -= static_cast<size_t>(n);
    }
}

void Forward(int priority, const char* format, va_list arguments)
{
    // %m in the message stands for errno's text: the echo must not change it.
    const int savedErrno = errno;
    va_list copy;
    va_copy(copy, arguments);
    Echo(format, copy);
    va_end(copy);
    static const VSyslog next = reinterpret_cast<VSyslog>(dlsym(RTLD_NEXT, "vsyslog"));
    errno = savedErrno;
    if (next)
        next(priority, format, arguments);
}

}  // namespace

extern "C" {

void vsyslog(int priority, const char* format, va_list arguments)
{
    Forward(priority, format, arguments);
}

void syslog(int priority, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    Forward(priority, format, arguments);
    va_end(arguments);
}

// The entries that calls compiled with _FORTIFY_SOURCE use.
void __syslog_chk(int priority, int, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    Forward(priority, format, arguments);
    va_end(arguments);
}

void __vsyslog_chk(int priority, int, const char* format, va_list arguments)
{
    Forward(priority, format, arguments);
}

}  // extern "C"
