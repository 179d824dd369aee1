#include "host/common/PendingFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "host/common/HostError.h"
#include "host/common/ProgressBar.h"
#include "host/common/TextCase.h"

namespace {

// Temporary names that an interrupting signal removes before the program
// ends. Plain arrays and sig_atomic_t flags: the handler may touch nothing else.
constexpr size_t kSlots = 4;
constexpr size_t kMaxPath = 4096;
struct InterruptSlot
{
    volatile sig_atomic_t used = 0;
    char name[kMaxPath] = {};
};
std::array<InterruptSlot, kSlots> slots;
char interruptMessage[256] = {};
volatile sig_atomic_t interruptMessageLength = 0;
// Off a terminal, where a bar's line cannot be cleared, it is ended.
volatile sig_atomic_t endBarLine = 0;
// Pending files not yet committed or discarded: only while there are some
// does an interruption cost an output.
std::atomic<int> pendingFiles{0};
static_assert(std::atomic<int>::is_always_lock_free, "read in a signal handler");
const int kInterruptSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

void OnInterrupt(int number)
{
    const int interrupted = errno;
    for (InterruptSlot& slot : slots)
    {
        if (slot.used)
            unlink(slot.name);
    }
    if (pendingFiles > 0)
    {
        const bool newLine = endBarLine && ProgressBar::LineOpen();
        if ((newLine && write(STDERR_FILENO, "\n", 1) < 0) ||
            write(STDERR_FILENO, interruptMessage, interruptMessageLength) < 0)
        {
            // Nothing more can be done about a message that cannot be shown.
        }
    }
    // End as the signal would have ended the program, so the caller sees it.
    signal(number, SIG_DFL);
    errno = interrupted;
    raise(number);
}

void InstallInterruptHandlers()
{
    static const bool installed = [] {
        for (int signal : kInterruptSignals)
        {
            // A signal the caller ignores (nohup, a background job) stays ignored.
            struct sigaction previous = {};
            if (sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN)
                continue;
            struct sigaction action = {};
            action.sa_handler = OnInterrupt;
            sigemptyset(&action.sa_mask);
            sigaction(signal, &action, nullptr);
        }
        // Past a file-size limit a write then fails with an error the host
        // reports, instead of the signal ending the program unexplained.
        signal(SIGXFSZ, SIG_IGN);
        // On a terminal the message replaces a progress bar or the echoed ^C.
        const bool terminal = isatty(STDERR_FILENO) != 0;
        const char* clearLine = terminal ? "\r\033[K" : "";
        endBarLine = terminal ? 0 : 1;
        std::snprintf(interruptMessage, sizeof interruptMessage, "%s%s", clearLine,
                      "vellumbra-host: interrupted; no output file was written or changed\n");
        interruptMessageLength = static_cast<sig_atomic_t>(std::strlen(interruptMessage));
        return true;
    }();
    (void)installed;
}

InterruptSlot* Claim(const std::string& name)
{
    if (name.size() >= kMaxPath)
        return nullptr;
    for (InterruptSlot& slot : slots)
    {
        if (slot.used)
            continue;
        std::memcpy(slot.name, name.c_str(), name.size() + 1);
        slot.used = 1;
        return &slot;
    }
    return nullptr;
}

void Release(const std::string& name)
{
    for (InterruptSlot& slot : slots)
    {
        if (slot.used && name == slot.name)
            slot.used = 0;
    }
}

mode_t NewFileMode()
{
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// The longest file name the folder's file system takes.
size_t LongestName(const std::string& folder)
{
    constexpr size_t kUsual = 255;
    const long longest = pathconf(folder.c_str(), _PC_NAME_MAX);
    return longest > 0 ? static_cast<size_t>(longest) : kUsual;
}

// "<folder>/.<name of target><suffix>": hidden, and in the target's folder so
// that renaming it onto the target stays within one file system. The
// target's name is cut where the whole would be longer than the file system
// takes.
std::string HiddenNameBeside(const std::string& folder, const std::string& target, const std::string& suffix)
{
    const size_t room = LongestName(folder) - std::min(LongestName(folder), 1 + suffix.size());
    std::string name = folder;
    name += "/.";
    name += std::filesystem::path(target).filename().string().substr(0, room);
    name += suffix;
    return name;
}

std::string ReasonFor(int error)
{
    if (error == EFBIG)
        return "the file-size limit was reached";
    if (error == ENOSPC)
        return "no space left on the disk";
    return LowerCaseFirst(std::strerror(error));
}

} // namespace

void PendingFile::CheckWritable(const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (fs::exists(status) && !fs::is_regular_file(status) && !fs::is_directory(status))
    {
        if (access(path.c_str(), W_OK) != 0)
            throw HostError("cannot write '" + path + "': " + ReasonFor(errno));
        return;
    }
    const PendingFile probe(path);
}

PendingFile::PendingFile(const std::string& requested) : path(requested)
{
    InstallInterruptHandlers();
    namespace fs = std::filesystem;
    std::error_code error;
    // Replace what a link points to, not the link.
    const std::string target = fs::is_symlink(path, error) ? fs::weakly_canonical(path, error).string() : path;
    const fs::file_status status = fs::status(target, error);
    if (fs::is_directory(status))
        throw HostError("cannot write '" + path + "': it is a folder");
    if (fs::exists(status) && !fs::is_regular_file(status))
    {
        direct = true;
        descriptor = open(target.c_str(), O_WRONLY | O_CLOEXEC);
        if (descriptor < 0)
            throw HostError(FailureText(errno));
        return;
    }
    const fs::path parent = fs::path(target).parent_path();
    folder = parent.empty() ? fs::path(".").string() : parent.string();
    // Checked now, not when the finished file would take the name.
    if (fs::path(target).filename().string().size() > LongestName(folder) || target.size() >= PATH_MAX)
        throw HostError("cannot write '" + path + "': " + ReasonFor(ENAMETOOLONG));
    const mode_t mode = fs::exists(status) ? static_cast<mode_t>(status.permissions()) : NewFileMode();

    descriptor = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    unnamed = descriptor >= 0;
    if (!unnamed)
    {
        // File systems without unnamed files: a hidden name beside the target,
        // removed again on failure or interruption.
        std::string pattern = HiddenNameBeside(folder, target, ".XXXXXX");
        descriptor = mkostemp(pattern.data(), O_CLOEXEC);
        if (descriptor < 0)
            throw HostError(FailureText(errno));
        if (Claim(pattern) == nullptr)
        {
            unlink(pattern.c_str());
            close(descriptor);
            throw HostError("cannot write '" + path + "': too many files open for writing");
        }
        pendingName = pattern;
    }
    fchmod(descriptor, mode);
    targetPath = target;
    ++pendingFiles;
    counted = true;
}

PendingFile::~PendingFile()
{
    Discard();
}

void PendingFile::Discard()
{
    if (!pendingName.empty())
    {
        unlink(pendingName.c_str());
        Release(pendingName);
        pendingName.clear();
    }
    if (descriptor >= 0)
        close(descriptor);
    descriptor = -1;
    if (counted)
        --pendingFiles;
    counted = false;
}

void PendingFile::Write(const void* bytes, size_t count)
{
    const auto* next = static_cast<const char*>(bytes);
    while (count > 0 && firstError == 0)
    {
        const ssize_t written = write(descriptor, next, count);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            Fail(written < 0 ? errno : ENOSPC);
        next += written;
        count -= static_cast<size_t>(written);
    }
    if (firstError != 0)
        Fail(firstError);
}

void PendingFile::NoteFailure(int error)
{
    if (firstError == 0)
        firstError = error;
}

void PendingFile::Fail(int error)
{
    NoteFailure(error);
    throw HostError(FailureText(firstError));
}

void PendingFile::Commit(const std::function<void()>& beforeInPlace)
{
    if (firstError == 0 && !direct && fsync(descriptor) != 0)
        NoteFailure(errno);
    if (firstError != 0)
    {
        const std::string text = FailureText(firstError);
        Discard();
        throw HostError(text);
    }
    const auto lastCheck = [&] {
        if (!beforeInPlace)
            return;
        try
        {
            beforeInPlace();
        }
        catch (...)
        {
            Discard();
            throw;
        }
    };
    if (direct)
    {
        lastCheck();
        const int result = close(descriptor);
        descriptor = -1;
        if (result != 0)
            throw HostError(FailureText(errno));
        return;
    }
    if (unnamed)
    {
        // Give the finished file a name beside the target, then move it there.
        std::string self = "/proc/self/fd/";
        self += std::to_string(descriptor);
        for (int attempt = 0; pendingName.empty(); ++attempt)
        {
            std::string suffix = ".";
            suffix += std::to_string(getpid());
            suffix += '-';
            suffix += std::to_string(attempt);
            const std::string name = HiddenNameBeside(folder, targetPath, suffix);
            if (Claim(name) == nullptr)
                break;
            if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
            {
                pendingName = name;
                break;
            }
            const int error = errno;
            Release(name);
            if (error != EEXIST || attempt > 100)
            {
                Discard();
                throw HostError(FailureText(error));
            }
        }
    }
    if (pendingName.empty())
    {
        Discard();
        throw HostError(FailureText(EMFILE));
    }
    lastCheck();
    if (rename(pendingName.c_str(), targetPath.c_str()) != 0)
    {
        const int error = errno;
        Discard();
        throw HostError(FailureText(error));
    }
    Release(pendingName);
    pendingName.clear();
    // Now in place: nothing left to discard but the descriptor.
    Discard();
}

std::string PendingFile::FailureText(int error) const
{
    return "cannot write '" + path + "': " + ReasonFor(error) +
           (direct ? "" : "; no output was written, an earlier file of that name is unchanged");
}
