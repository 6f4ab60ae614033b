// Test helper: changes the process's working folder for the life of the
// object and goes back afterwards.
#ifndef TESTS_BASE_SCOPEDCURRENTFOLDER_H
#define TESTS_BASE_SCOPEDCURRENTFOLDER_H

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace testsupport {

class ScopedCurrentFolder {
public:
    // Throws std::runtime_error when the folder cannot be entered.
    explicit ScopedCurrentFolder(const std::string& folder) : mPrevious(::open(".", O_RDONLY | O_DIRECTORY))
    {
        if (mPrevious >= 0 && ::chdir(folder.c_str()) == 0)
            return;
        const std::string reason = std::strerror(errno);
        if (mPrevious >= 0)
            ::close(mPrevious);
        throw std::runtime_error("cannot enter " + folder + ": " + reason);
    }
    ~ScopedCurrentFolder()
    {
        if (::fchdir(mPrevious) != 0)
            std::abort();
        ::close(mPrevious);
    }
    ScopedCurrentFolder(const ScopedCurrentFolder&) = delete;
    ScopedCurrentFolder& operator=(const ScopedCurrentFolder&) = delete;

private:
    int mPrevious;
};

// The real path of `path` (the temporary folder may sit behind a link).
inline std::string RealPath(const std::string& path)
{
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    if (!real)
        throw std::runtime_error("no real path for " + path);
    return real.get();
}

}  // namespace testsupport

#endif  // TESTS_BASE_SCOPEDCURRENTFOLDER_H
