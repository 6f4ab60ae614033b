#include "TestSupport.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

TempDir::TempDir()
{
    const char* base = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset; otherwise the folder would land directly under "/".
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/plimotest.XXXXXX";
    // mkdtemp overwrites the X characters in place, so it needs a writable, null-terminated buffer
    // and not the string's c_str().
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data()))
        throw std::runtime_error(std::string("mkdtemp failed: ") + std::strerror(errno));
    mPath = buf.data();
}

TempDir::~TempDir()
{
    RemoveTree(mPath);
}

std::string TempDir::File(const std::string& name) const
{
    return mPath + "/" + name;
}

namespace {

// Drains both pipes together until each reaches its end. Reading one to the end first could
// deadlock: the child would block on the other pipe once that was full, and never close the first.
void ReadBoth(int outFd, int errFd, std::string& out, std::string& err)
{
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    int open = 2;
    char buf[65536];
    while (open > 0) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            // POLLHUP can arrive without POLLIN when the writer has gone; read must still be
            // called then, to see the end of the stream.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                (i == 0 ? out : err).append(buf, static_cast<size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                // poll ignores entries with a negative descriptor, so a finished pipe no longer
                // wakes the loop. The caller still owns and closes the real descriptor.
                fds[i].fd = -1;
                --open;
            }
        }
    }
}

}  // namespace

// Forks, points the child's streams at two pipes and collects both until they close. An empty argv
// starts nothing and leaves exitCode at -1.
CommandResult RunCommand(const std::vector<std::string>& argv)
{
    CommandResult result;
    if (argv.empty())
        return result;
    int outPipe[2], errPipe[2];
    // Close-on-exec keeps the pipe ends out of the new program; the copies that dup2 makes on 1
    // and 2 don't inherit the flag and stay open.
    if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        int devnull = open("/dev/null", O_RDONLY);
        dup2(devnull, 0);
        dup2(outPipe[1], 1);
        dup2(errPipe[1], 2);
        std::vector<char*> args;
        for (const auto& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        // Reached only when execvp fails; 127 is also the shell's status for a command not found.
        // _exit skips the exit handlers and stdio buffers copied from the parent.
        _exit(127);
    }
    // The parent must drop its write ends before reading, or the pipes would never report their
    // end and ReadBoth would wait forever.
    close(outPipe[1]);
    close(errPipe[1]);
    ReadBoth(outPipe[0], errPipe[0], result.out, result.err);
    close(outPipe[0]);
    close(errPipe[0]);
    // Waiting comes after draining, since a child blocked on a full pipe could not exit. A child
    // killed by signal 9 gives 137.
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result.exitCode = 128 + WTERMSIG(status);
    return result;
}

std::vector<std::string> FolderNames(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool HaveProgram(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        // An empty PATH entry stands for the current folder.
        std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0)
            return true;
    }
    return false;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    // Inserting an empty file's buffer sets failbit on `ss`, which is harmless here: str() still
    // returns an empty string.
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        throw std::runtime_error("cannot write " + path);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("short write to " + path);
}

bool FileExists(const std::string& path)
{
    struct stat st;
    // lstat doesn't follow links, so a dangling symbolic link counts as existing.
    return lstat(path.c_str(), &st) == 0;
}

void RemoveTree(const std::string& path)
{
    // The error code overload reports failures without throwing, which matters because the TempDir
    // destructor calls this.
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

std::string BytesFromHex(const std::string& hex)
{
    std::string out;
    // Testing i + 1 drops an unpaired last digit and avoids underflow on empty input. std::stoi
    // throws on a pair that doesn't start with a number, so the callers here filter for
    // hexadecimal digits first.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

std::string DerivedPassword(const std::string& keyHex, const std::string& label,
                            const std::string& id)
{
    TempDir dir;
    const std::string input = dir.File("message.bin");
    // The zero byte needs the counted string constructor; appending "\0" as a C string would add
    // nothing.
    WriteFile(input, label + std::string(1, '\0') + id);
    const CommandResult mac = RunCommand({"openssl", "mac", "-digest", "SHA256", "-macopt",
                                          "hexkey:" + keyHex, "-in", input, "HMAC"});
    if (mac.exitCode != 0)
        return std::string();
    std::string hex;
    for (char c : mac.out)
        if (std::isxdigit(static_cast<unsigned char>(c)))
            hex += c;
    const std::string bytes = BytesFromHex(hex);
    if (bytes.size() < 24)
        return std::string();
    static const char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    // Each three bytes form a 24-bit number that is cut into four 6-bit indexes, so 24 bytes give
    // 32 characters without padding. For example FF 00 01 gives 63, 48, 0, 1, which is "_wAB".
    for (std::size_t i = 0; i < 24; i += 3) {
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                           (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                           static_cast<unsigned char>(bytes[i + 2]);
        for (int shift = 18; shift >= 0; shift -= 6)
            out += kAlphabet[(v >> shift) & 63];
    }
    return out;
}

std::vector<std::string> ListFiles(const std::vector<std::string>& folders)
{
    std::vector<std::string> files;
    for (const std::string& folder : folders) {
        // A folder that cannot be opened sets `ec` and adds nothing; an error during the walk ends
        // only this folder, as the next starts with a new code.
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            if (it->is_regular_file(ec))
                files.push_back(it->path().string());
        }
    }
    return files;
}

std::vector<std::string> SortedFiles(const std::vector<std::string>& folders)
{
    std::vector<std::string> files = ListFiles(folders);
    std::sort(files.begin(), files.end());
    return files;
}

bool WriteKeyFile(const std::string& configFolder, const std::string& hex)
{
    const std::string folder = configFolder + "/PlimoPdf";
    const std::string key = folder + "/password.key";
    const bool made = ::mkdir(folder.c_str(), 0700) == 0;
    WriteFile(key, hex + "\n");
    const bool modeSet = ::chmod(key.c_str(), 0600) == 0;
    return made && modeSet;
}

std::size_t CountOccurrences(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

std::vector<std::string> LinesStartingWith(const std::string& text, const std::string& prefix)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, prefix.size(), prefix) == 0)
            lines.push_back(line);
    }
    return lines;
}

std::size_t CountLines(const std::string& text, const std::string& prefix)
{
    return LinesStartingWith(text, prefix).size();
}

std::string LineAfter(const std::string& text, const std::string& prefix)
{
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, prefix.size(), prefix) == 0) {
            std::getline(in, line);
            return in ? line : std::string();
        }
    }
    return std::string();
}

std::string PagesPdfText(const std::vector<std::string>& contents, const std::string& header,
                         const std::string& trailerKeys)
{
    std::string kids;
    std::string objects;
    for (std::size_t i = 0; i < contents.size(); ++i) {
        const std::size_t page = 4 + 2 * i;
        kids += std::to_string(page) + " 0 R ";
        objects += std::to_string(page) + " 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " +
                   std::to_string(page + 1) + " 0 R /Resources << /Font << /F1 3 0 R >> >> >> endobj\n" +
                   std::to_string(page + 1) + " 0 obj << /Length " + std::to_string(contents[i].size()) +
                   " >> stream\n" + contents[i] + "\nendstream endobj\n";
    }
    return header + "1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n2 0 obj << /Type /Pages /Kids [" + kids +
           "] /Count " + std::to_string(contents.size()) +
           " >> endobj\n3 0 obj << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> endobj\n" + objects +
           "trailer << /Size " + std::to_string(4 + 2 * contents.size()) + " /Root 1 0 R" + trailerKeys +
           " >>\n%%EOF\n";
}

// On failure `end` is left untouched, so a caller can tell an empty string from no string by
// presetting it.
std::string PdfStringAt(const std::string& text, std::size_t pos, std::size_t* end)
{
    std::string bytes;
    std::size_t i = pos;
    if (i < text.size() && text[i] == '<') {
        const std::size_t close = text.find('>', i + 1);
        if (close == std::string::npos)
            return std::string();
        std::string hex;
        for (std::size_t k = i + 1; k < close; ++k)
            if (std::isxdigit(static_cast<unsigned char>(text[k])))
                hex += text[k];
        // PDF takes a missing last digit as 0, so <7> is the byte 0x70.
        if (hex.size() % 2)
            hex += '0';
        bytes = BytesFromHex(hex);
        i = close + 1;
    } else if (i < text.size() && text[i] == '(') {
        // Unescaped parentheses may nest: in (a(b)c) the depth goes 1, 2, 1, 0, and only the last
        // ")" ends the string. Escaped ones skip the count.
        int depth = 1;
        for (++i; i < text.size(); ++i) {
            const char c = text[i];
            if (c == '\\' && i + 1 < text.size()) {
                const char e = text[++i];
                if (e >= '0' && e <= '7') {
                    int value = 0;
                    // Takes at most three octal digits, so \3771 is the byte 0xFF followed by the
                    // character "1".
                    for (int n = 0; n < 3 && i < text.size() && text[i] >= '0' && text[i] <= '7'; ++n, ++i)
                        value = value * 8 + (text[i] - '0');
                    // The digit loop stops one past the last digit; stepping back lets the outer
                    // ++i land on the next unread character.
                    --i;
                    bytes += static_cast<char>(value & 0xFF);
                    continue;
                }
                switch (e) {
                case 'n': bytes += '\n'; break;
                case 'r': bytes += '\r'; break;
                case 't': bytes += '\t'; break;
                case 'b': bytes += '\b'; break;
                case 'f': bytes += '\f'; break;
                case '\n': break;  // a line continuation
                default: bytes += e; break;
                }
                continue;
            }
            if (c == '(')
                ++depth;
            else if (c == ')' && --depth == 0)
                break;
            bytes += c;
        }
        if (depth != 0)
            return std::string();
        ++i;
    } else {
        return std::string();
    }
    if (end)
        *end = i;
    return bytes;
}

std::string PdfFileId(const std::string& pdf, const std::string& password)
{
    std::vector<std::string> argv = {"qpdf", "--show-object=trailer"};
    if (!password.empty())
        argv.push_back("--password=" + password);
    argv.push_back(pdf);
    const std::string trailer = RunCommand(argv).out;
    std::size_t at = trailer.find("/ID");
    if (at == std::string::npos)
        return std::string();
    at = trailer.find('[', at);
    if (at == std::string::npos)
        return std::string();
    at = trailer.find_first_not_of(" \t\r\n", at + 1);
    return at == std::string::npos ? std::string() : PdfStringAt(trailer, at);
}

std::string PdfCatalog(const std::string& pdf, const std::string& password)
{
    std::vector<std::string> argv = {"qpdf", "--show-object=trailer"};
    if (!password.empty())
        argv.push_back("--password=" + password);
    argv.push_back(pdf);
    const std::string trailer = RunCommand(argv).out;
    const std::size_t root = trailer.find("/Root ");
    if (root == std::string::npos)
        return std::string();
    const std::size_t first = root + 6;
    // Only the object number is kept: "/Root 1 0 R" turns the option into --show-object=1. The
    // password and file arguments stay for the second run.
    argv[1] = "--show-object=" + trailer.substr(first, trailer.find(' ', first) - first);
    return RunCommand(argv).out;
}

std::string PdfEncryptionSummary(const std::string& pdf, const std::string& password)
{
    const CommandResult json = RunCommand({"qpdf", "--json", "--json-key=encrypt", "--password=" + password, pdf});
    std::string summary = ReadFile(pdf).substr(0, 8);
    for (const char* name : {"V", "R", "P", "bits", "streammethod", "stringmethod", "filemethod"}) {
        const std::string key = std::string("\"") + name + "\": ";
        const std::size_t at = json.out.find(key);
        const std::size_t from = at == std::string::npos ? json.out.size() : at + key.size();
        summary += std::string(" ") + name + "=" + json.out.substr(from, json.out.find_first_of(",\n", from) - from);
    }
    // The metadata flag, from the encryption dictionary itself.
    const std::string trailer = RunCommand({"qpdf", "--show-object=trailer", "--password=" + password, pdf}).out;
    const std::size_t encrypt = trailer.find("/Encrypt ");
    std::string dictionary;
    if (encrypt != std::string::npos) {
        const std::size_t first = encrypt + 9;
        dictionary = RunCommand({"qpdf", "--show-object=" + trailer.substr(first, trailer.find(' ', first) - first),
                                 "--password=" + password, pdf})
                         .out;
    }
    summary += dictionary.find("/EncryptMetadata false") != std::string::npos ? " metadata=plain" : " metadata=encrypted";
    return summary;
}

ScopedEnv::ScopedEnv(const std::string& name, const char* value) : mName(name)
{
    if (const char* old = std::getenv(name.c_str())) {
        // Keeps "unset" apart from "set to an empty string", so that the destructor can restore
        // either. The value is copied because setenv may invalidate getenv's pointer.
        mHadValue = true;
        mOldValue = old;
    }
    if (value)
        setenv(name.c_str(), value, 1);
    else
        unsetenv(name.c_str());
}

ScopedEnv::~ScopedEnv()
{
    if (mHadValue)
        setenv(mName.c_str(), mOldValue.c_str(), 1);
    else
        unsetenv(mName.c_str());
}

}  // namespace testsupport
