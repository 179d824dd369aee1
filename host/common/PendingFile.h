#pragma once

#include <functional>
#include <string>

// An output file that appears under its name only when it is complete. It is
// written beside its target, without a name of its own where the file system
// allows it, and moved into place by Commit(); until then an earlier file of
// that name stays as it was. A failed write, an exception, Ctrl-C or a kill
// leaves no partial or temporary file behind (after SIGKILL, which cannot be
// caught, only where the file system has unnamed files). A target that exists and is no
// regular file (a device such as /dev/null, a pipe) is written directly.
class PendingFile
{
public:
    // Throws HostError when the file cannot be created there.
    explicit PendingFile(const std::string& path);
    // Throws HostError, as the constructor would, when the file could not be
    // created there now; leaves nothing behind. A device or pipe is only
    // checked for permission, not opened (a pipe would wait for its reader).
    static void CheckWritable(const std::string& path);
    // Discards the file unless it was committed.
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    // Writes all bytes. Throws HostError naming the file and the reason (no
    // space left, file-size limit) on failure.
    void Write(const void* bytes, size_t count);
    // The reading and seeking some encoders do on what they wrote.
    int Descriptor() const { return descriptor; }
    // Reports a failed write: throws HostError with the first error seen
    // (`error` when none was seen before); Commit() then refuses the file.
    [[noreturn]] void Fail(int error);

    // Flushes the file to disk and puts it in place of its target. Throws
    // HostError, and leaves the target as it was, when anything failed.
    // `beforeInPlace` runs once all else that can fail has succeeded, just
    // before the file moves into place: what the command reports, so that a
    // report that cannot be given fails it too (it throws), leaving the
    // target as it was.
    void Commit(const std::function<void()>& beforeInPlace = nullptr);

private:
    // A sentence for a write that failed with `error`, naming the file.
    std::string FailureText(int error) const;
    void Discard();
    void NoteFailure(int error);

    std::string path;
    // Where the file goes: the path, or what a link there points to.
    std::string targetPath;
    std::string folder;
    // The file's temporary name beside the target while it has one.
    std::string pendingName;
    bool unnamed = false;
    bool direct = false;
    // Counted among the files an interruption would cost.
    bool counted = false;
    int descriptor = -1;
    int firstError = 0;
};
