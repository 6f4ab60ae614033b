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

namespace {

// Where a path leads, by identity: the file itself when it exists, else its
// nearest existing folder and the names below it. A folder reached through
// a bind mount or a symbolic link is the same folder.
struct Place {
    bool known = false;
    dev_t device = 0;
    ino_t inode = 0;
    std::vector<std::string> rest;

    bool operator==(const Place& other) const
    {
        return known == other.known && device == other.device && inode == other.inode && rest == other.rest;
    }
};

Place IdentityOfPlace(const std::string& path)
{
    Place place;
    const std::string spelt = PlaceOfPath(path);
    if (spelt.empty())
        return place;
    struct stat st;
    if (::stat(spelt.c_str(), &st) == 0) {
        place.known = true;
        place.device = st.st_dev;
        place.inode = st.st_ino;
        return place;
    }
    // Not there (yet): the nearest folder that is.
    const std::vector<std::string> names = NamesOf(spelt);
    for (std::size_t count = names.size(); count-- > 0;) {
        if (::stat(Joined(names, count).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            place.known = true;
            place.device = st.st_dev;
            place.inode = st.st_ino;
            place.rest.assign(names.begin() + static_cast<std::ptrdiff_t>(count), names.end());
            break;
        }
    }
    return place;
}

}  // namespace

bool SameFile(const std::string& first, const std::string& second)
{
    const Place a = IdentityOfPlace(first);
    return a.known && a == IdentityOfPlace(second);
}
