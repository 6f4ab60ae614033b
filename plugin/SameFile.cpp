#include "plugin/SameFile.h"

#include "base/FileString.h"

#include <cstdlib>
#include <memory>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The names of an absolute path, without empty names and ".".
std::vector<std::string> NamesOf(const std::string& path)
{
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string name = path.substr(start, end - start);
        if (!name.empty() && name != ".")
            names.push_back(name);
        start = end + 1;
    }
    return names;
}

std::string Joined(const std::vector<std::string>& names, std::size_t count)
{
    std::string path;
    for (std::size_t i = 0; i < count; ++i)
        path += "/" + names[i];
    return path.empty() ? std::string("/") : path;
}

// A text that the system made with malloc, freed also when copying it throws.
using SystemText = std::unique_ptr<char, decltype(&std::free)>;

std::string RealPath(const std::string& path)
{
    const SystemText real(::realpath(path.c_str(), nullptr), &std::free);
    return real ? std::string(real.get()) : std::string();
}

}  // namespace

std::string PlaceOfPath(const std::string& path)
{
    if (path.empty())
        return std::string();
    std::string absolute = path;
    if (path[0] != '/') {
        const SystemText here(::getcwd(nullptr, 0), &std::free);
        if (!here)
            return std::string();
        absolute = std::string(here.get()) + "/" + path;
    }
    const std::string real = RealPath(absolute);
    if (!real.empty())
        return real;

    // Not there (yet): the nearest folder that exists, then the rest by name.
    const std::vector<std::string> names = NamesOf(absolute);
    std::size_t existing = names.size();
    std::string place;
    while (true) {
        const std::string folder = Joined(names, existing);
        if (vbs::FileString(folder).IsFolder()) {
            place = RealPath(folder);
            if (!place.empty())
                break;
        }
        if (existing == 0)
            return std::string();
        --existing;
    }
    std::vector<std::string> result = NamesOf(place);
    for (std::size_t i = existing; i < names.size(); ++i) {
        if (names[i] == "..") {
            if (!result.empty())
                result.pop_back();
        } else {
            result.push_back(names[i]);
        }
    }
    return Joined(result, result.size());
}

bool SameFile(const std::string& first, const std::string& second)
{
    if (first.empty() || second.empty())
        return false;
    struct stat a;
    struct stat b;
    if (::stat(first.c_str(), &a) == 0 && ::stat(second.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
        a.st_ino == b.st_ino)
        return true;
    const std::string place = PlaceOfPath(first);
    return !place.empty() && place == PlaceOfPath(second);
}
