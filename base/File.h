// The file object of the base library: a name and, while the file is in
// use, an owned implementation that does the work over the open file
// descriptor under a lock of its own.
#ifndef BASE_FILE_H
#define BASE_FILE_H

#include "base/CriticalSection.h"
#include "base/FileException.h"
#include "base/FileString.h"

#include <cstdint>

namespace vbs {

// The file code for a system error: errno 2 -> 1001, 20 -> 1002, 23 and
// 24 -> 1012, 1 -> 1013, 12 -> 1014, 17 -> 1029; any other value (0
// included) keeps `code`, the code of the failing operation (1003 opening,
// 1009 reading, 1010 writing). So errno 13 keeps `code`.
std::int64_t FileErrorCode(std::int64_t systemError, std::int64_t code);

// The worker behind a File. Errors are FileException objects built by
// ThrowError; their file name is the display form of the implementation's
// name (the absolute form of the name given to Open).
class FileImpl {
public:
    FileImpl() = default;
    virtual ~FileImpl();
    FileImpl(const FileImpl&) = delete;
    FileImpl& operator=(const FileImpl&) = delete;

    // Opens `name` with the File flags (see File); throws 1003 (or the code
    // of the system error) on failure.
    virtual void Open(const char* name, std::uint32_t flags) = 0;
    // Reads up to `length` bytes; returns the count, 0 at the end of the file.
    virtual std::uint64_t Read(void* buffer, std::uint64_t length) = 0;
    virtual void Write(const void* buffer, std::uint64_t length) = 0;
    // Open with the flags plus read, write, truncate and create: a new empty
    // file, or an existing one emptied.
    virtual void Create(const char* name, std::uint32_t flags) = 0;
    virtual std::uint64_t GetSize() = 0;
    virtual std::int64_t GetPosition() = 0;
    virtual bool IsOpen() = 0;
    virtual void Seek(std::int64_t position) = 0;
    virtual void SeekEnd() = 0;
    virtual void Flush() = 0;
    virtual void TruncateAtPosition() = 0;
    // The file's times as 32-bit times (seconds since 2000-01-01 UTC).
    virtual void GetTimes(std::uint32_t& changed, std::uint32_t& accessed, std::uint32_t& modified) = 0;
    // `unused` is not used; sets the access and modification times.
    virtual void SetTimes(const std::uint32_t& unused, const std::uint32_t& accessed,
                          const std::uint32_t& modified) = 0;
    // Throws FileException FileErrorCode(systemError, code) carrying
    // `systemError`, which the caller took from the call that failed (0 when
    // no system call failed).
    [[noreturn]] virtual void ThrowError(std::int64_t code, std::int64_t systemError) = 0;

    // The absolute name of the last open (empty before).
    const FileString& GetName() const { return mName; }

protected:
    FileString mName;
};

// The implementation over one file descriptor. Every operation but GetTimes,
// SetTimes and ThrowError holds the object's recursive lock. Reads and writes
// go straight to the descriptor (no buffer of its own), so flushing,
// syncing and truncating always act on the file that is open, also after it
// was renamed or removed by name.
class FileImplStream : public FileImpl {
public:
    FileImplStream() = default;
    // Closes the descriptor.
    ~FileImplStream() override;

    // Readable when the flags hold 0x0001 or 0x0400, writable with 0x0002 or
    // 0x0200. The mode is that of the C modes "rb", "wb", "ab", "r+b", "w+b"
    // and "a+b" (see File). No access bit at all, truncate together with
    // append, or an open implementation fail with 1003 and system error 0.
    // Throws as FileString::MakeAbsolute for a relative name without a
    // current folder.
    void Open(const char* name, std::uint32_t flags) override;
    // Not open: 1009. A failure after some bytes came returns those bytes;
    // one before any byte came is 1009 (or the mapped code).
    std::uint64_t Read(void* buffer, std::uint64_t length) override;
    // Writes in pieces of at most 1000 bytes; with 0x8000 then Flush. Not
    // open or failed: 1010 (or the mapped code).
    void Write(const void* buffer, std::uint64_t length) override;
    void Create(const char* name, std::uint32_t flags) override;
    // 0 when neither readable nor writable or not open; a size the system
    // cannot tell is 1009.
    std::uint64_t GetSize() override;
    // 0 when neither readable nor writable; -1 when not open or unknown.
    std::int64_t GetPosition() override;
    bool IsOpen() override;
    // Nothing when neither readable nor writable; not open or failed: 1009
    // when readable, else 1010.
    void Seek(std::int64_t position) override;
    void SeekEnd() override;
    // Syncs the file's data to the disk; nothing when not open; a failure is
    // 1010 (devices that cannot be synced are passed over).
    void Flush() override;
    // Cuts the open file at the current position and moves to its end. Not
    // open or failed: 1010.
    void TruncateAtPosition() override;
    // By name; the status cannot be read: 1009.
    void GetTimes(std::uint32_t& changed, std::uint32_t& accessed, std::uint32_t& modified) override;
    // By name; failure: 1010.
    void SetTimes(const std::uint32_t& unused, const std::uint32_t& accessed,
                  const std::uint32_t& modified) override;
    [[noreturn]] void ThrowError(std::int64_t code, std::int64_t systemError) override;

private:
    // Checks for Seek and SeekEnd; returns false when nothing is to move.
    bool CanMove(std::int64_t& code);

    CriticalSection mLock;
    bool mReadable = false;
    bool mWritable = false;
    std::uint32_t mFlags = 0;
    int mFd = -1;  // owned; -1 when not open
};

// A file or folder by name. Every failure is a FileException whose file name
// is this object's name, except the failures inside FileImpl::Open, which
// carry the display form of the absolute name.
class File {
public:
    // ---- Open flags (they combine) --------------------------------------
    static constexpr std::uint32_t kRead = 0x0001;
    static constexpr std::uint32_t kWrite = 0x0002;         // write access
    static constexpr std::uint32_t kTruncate = 0x0004;      // write, the file is emptied
    static constexpr std::uint32_t kAppend = 0x0008;        // write at the end
    static constexpr std::uint32_t kFolder = 0x0100;        // Create makes a folder
    static constexpr std::uint32_t kCreate = 0x0200;        // write, a missing file is created
    static constexpr std::uint32_t kReadToo = 0x0400;       // read, as kRead
    static constexpr std::uint32_t kMustNotExist = 0x1000;  // an existing file is 1029
    static constexpr std::uint32_t kMustExist = 0x2000;     // a missing file is 1001
    static constexpr std::uint32_t kWholePath = 0x4000;     // CreateFolder makes every missing level
    static constexpr std::uint32_t kSync = 0x8000;          // every write is synced to the disk

    // ---- Construction -------------------------------------------------
    // Empty name, no implementation.
    File();
    explicit File(const StringBase<char>& name);
    // Deletes the implementation (closing the file).
    virtual ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // ---- Opening ------------------------------------------------------
    // Starts from a new implementation (kept after a failure, unopened).
    // kMustExist and the name is not an existing file (FileString::IsFile):
    // 1001; kMustNotExist and it is one: 1029; an empty name: 1003 with an
    // empty file name (all three with system error 0). Then FileImpl::Open
    // with the flags, which builds the mode:
    //   read only "rb"; write, create or truncate only "wb" (an existing file
    //   is emptied); append "ab"; read with write "r+b" (the file must
    //   exist); read with truncate "w+b"; read with append "a+b"; create adds
    //   truncate when the file does not exist.
    void Open(std::uint32_t flags);
    // kMustNotExist and the name is an existing file: 1029. Then a new
    // implementation; with kFolder CreateFolder(flags) (the implementation
    // stays unopened), else FileImpl::Create: "w+b".
    void Create(std::uint32_t flags);
    // Makes the folder with mode 0777 (less the process's mask); with
    // kWholePath every missing folder of the absolute path, existing ones
    // passed over. Failure: 1004 with the system error (17 for an existing
    // folder without kWholePath).
    void CreateFolder(std::uint32_t flags);

    // ---- Reading and writing ------------------------------------------
    // Reads up to `length` bytes and returns the count. No implementation,
    // or fewer bytes than asked with `exact`: 1009.
    std::uint64_t Read(void* buffer, std::uint64_t length, bool exact);
    // No implementation: 1010.
    virtual void Write(const void* buffer, std::uint64_t length);

    // ---- State --------------------------------------------------------
    // Deletes an open implementation (closing the file); one that is not
    // open stays.
    virtual void Close();
    // Position 0 and the end; no implementation: 1009.
    virtual void Rewind();
    virtual void SeekEnd();
    // No implementation: 1009.
    std::uint64_t GetSize();
    // Syncs the file to the disk; no implementation: 1010.
    void Flush();
    // Deletes any implementation (closing the file) and forgets it.
    void ReleaseImpl();
    // The implementation, null when none; owned by this object.
    FileImpl* GetImpl() const { return mpImpl; }

    // ---- Name ---------------------------------------------------------
    // A null name empties it.
    virtual void SetName(const char* name);
    // An empty name throws 1016 with an empty file name.
    virtual const FileString& GetName() const;

    // Overwrites the file with zeros, syncs them to the disk, cuts it to
    // length 0 and closes it; the file stays, empty. Returns false when the
    // file does not exist (system error 2); every other failure is thrown.
    virtual bool Wipe();

private:
    FileString mName;
    FileImpl* mpImpl = nullptr;  // owned; null when none
};

}  // namespace vbs

#endif  // BASE_FILE_H
