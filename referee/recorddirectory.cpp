// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// The record files, shared by every pupil of the machine, often a whole
// class at once:
// - readers take a shared fcntl lock on "dasmino.lock", writers an exclusive
//   one; the kernel (or the NFS lock manager) drops it when the referee dies.
//   Nobody waits for it more than a few seconds: a pupil who stops a referee
//   that holds it costs the others their record for a while, not their game;
// - a record is never written in place: each file goes to a temporary
//   beside it, is flushed, and is renamed over the old one;
// - the two renames of a save are not one step, so the first one commits the
//   save: the holder's temporary names the score's, and whoever takes the
//   lock next finishes a committed save or throws an uncommitted one away;
// - nothing that is not a plain file is opened, written, followed or put in
//   place: a symlink, directory or FIFO in place of a record is an error;
// - a record file is read only up to a few KiB.
#include "recorddirectory.h"

#include "history.h"

#include "failure.h"
#include "fileio.h"
#include "leadingnumber.h"
#include "posixio.h"
#include "protocol.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

namespace referee {

using protocol::Fd;
using protocol::retryInterrupted;
using protocol::writeAll;

namespace {

const std::string scoreName = "dasmino.txt";
const std::string holderName = "ndasmino.txt";
const std::string lockName = "dasmino.lock";
const std::string historyName = "storia.txt";
// Each account's last stores, and every teacher's change, of years: far
// more than any school makes.
constexpr std::size_t historyLimit = 8 << 20;

constexpr mode_t fileMode = 0660;

// mkdir -p, each new directory open to the referee's group only.
void makeDirectory(const std::string &path, const std::string &reported)
{
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) {
        if (!S_ISDIR(st.st_mode))
            fail(reported, ENOTDIR);
        return;
    }
    if (errno != ENOENT)
        fail(reported, errno);
    const auto slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0)
        makeDirectory(path.substr(0, slash), reported);
    if (::mkdir(path.c_str(), 0770) != 0) {
        const int error = errno;
        // Another pupil's referee may have made it a moment ago.
        if (error == EEXIST && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            return;
        fail(reported, error == EEXIST ? ENOTDIR : error);
    }
}

// The lock wait ends with SIGALRM. The timer fires again every 50 ms after
// the deadline, so a signal that lands just before fcntl starts to wait is
// followed by another one that ends the wait.
volatile sig_atomic_t lockWaitOver = 0;

void endLockWait(int)
{
    lockWaitOver = 1;
}

class LockDeadline
{
public:
    LockDeadline()
    {
        struct sigaction action = {};
        action.sa_handler = endLockWait;
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0; // no SA_RESTART: the wait must be interrupted
        ::sigaction(SIGALRM, &action, &previous);
        lockWaitOver = 0;
        struct itimerval timer = {};
        timer.it_value.tv_sec = protocol::lockWaitSeconds;
        timer.it_interval.tv_usec = 50000;
        ::setitimer(ITIMER_REAL, &timer, nullptr);
    }
    ~LockDeadline()
    {
        const struct itimerval off = {};
        ::setitimer(ITIMER_REAL, &off, nullptr);
        ::sigaction(SIGALRM, &previous, nullptr);
    }
    LockDeadline(const LockDeadline &) = delete;
    LockDeadline &operator=(const LockDeadline &) = delete;

    bool over() const { return lockWaitOver != 0; }

private:
    struct sigaction previous = {};
};

void waitForLock(int fd, bool exclusive, const std::string &path)
{
    struct flock request = {};
    request.l_type = exclusive ? F_WRLCK : F_RDLCK;
    request.l_whence = SEEK_SET;
    request.l_start = 0;
    request.l_len = 0; // the whole file
    LockDeadline deadline;
    while (::fcntl(fd, F_SETLKW, &request) != 0) {
        if (errno != EINTR)
            fail(path, errno);
        if (deadline.over())
            failBecause(path, "il record è occupato da un altro gioco da più di "
                                  + std::to_string(protocol::lockWaitSeconds) + " secondi");
    }
}

// The temporaries of a save, named after the token of the save:
//   ".dasmino.txt.nuovo-Ab12Cd"               the score, written first
//   ".ndasmino.txt.nuovo-Ab12Cd+dasmino.txt"  the holder, naming the first
// Both are complete and flushed before the score's is renamed; from that
// rename on the save is committed, and a holder's temporary whose score
// temporary is gone is the new holder file, even if its referee died.
const std::string temporaryMarker = ".nuovo-";
constexpr std::size_t tokenLength = 6;

std::string scoreTemporary(const std::string &token)
{
    return '.' + scoreName + temporaryMarker + token;
}

std::string holderTemporary(const std::string &token)
{
    return '.' + holderName + temporaryMarker + token + '+' + scoreName;
}

bool isToken(const std::string &token)
{
    if (token.size() != tokenLength)
        return false;
    for (char c : token) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
            return false;
    }
    return true;
}

std::string newToken()
{
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned char random[tokenLength];
    if (::getrandom(random, sizeof random, 0) != ssize_t(sizeof random)) {
        // getrandom does not fail for a few bytes; should it, the time will do.
        struct timespec now;
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        for (std::size_t i = 0; i < tokenLength; ++i)
            random[i] = static_cast<unsigned char>((now.tv_nsec >> (i * 5)) ^ (::getpid() >> i));
    }
    std::string token;
    for (unsigned char byte : random)
        token += alphabet[byte % (sizeof alphabet - 1)];
    return token;
}

// What a directory entry is, for the recovery of an interrupted save.
enum class Entry { Other, ScoreTemporary, HolderTemporary, StrayTemporary };

Entry classify(const std::string &name, std::string *token)
{
    const auto marker = name.find(temporaryMarker);
    if (name.empty() || name[0] != '.' || marker == std::string::npos)
        return Entry::Other;
    *token = name.substr(marker + temporaryMarker.size(), tokenLength);
    if (isToken(*token)) {
        if (name == scoreTemporary(*token))
            return Entry::ScoreTemporary;
        if (name == holderTemporary(*token))
            return Entry::HolderTemporary;
    }
    // Named like a temporary but not one we make: whatever it is, it is
    // never put in place.
    return Entry::StrayTemporary;
}

bool existsAt(int dir, const std::string &name, struct stat *st)
{
    return ::fstatat(dir, name.c_str(), st, AT_SYMLINK_NOFOLLOW) == 0;
}

// The names in the directory.
std::vector<std::string> listDirectory(int dir)
{
    std::vector<std::string> names;
    const int fd = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return names;
    DIR *stream = ::fdopendir(fd);
    if (!stream) {
        ::close(fd);
        return names;
    }
    while (const dirent *entry = ::readdir(stream))
        names.emplace_back(entry->d_name);
    ::closedir(stream);
    return names;
}

// The first temporary of the save that TOKEN names is gone, and the holder's
// temporary is a plain file: the save was committed and not finished.
bool isCommittedHolder(int dir, const std::string &name, const std::string &token)
{
    struct stat st;
    return existsAt(dir, name, &st) && S_ISREG(st.st_mode) && !existsAt(dir, scoreTemporary(token), &st)
        && errno == ENOENT;
}

} // namespace

RecordDirectory::RecordDirectory(const std::string &directoryPath) : path(withoutTrailingSlashes(directoryPath))
{
    makeDirectory(path, path);
    directory = Fd(retryInterrupted([&] { return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }));
    if (!directory.valid())
        fail(path, errno);
}

std::string RecordDirectory::pathOf(const std::string &name) const
{
    return path == "/" ? path + name : path + '/' + name;
}

RecordPair RecordDirectory::load()
{
    Fd held = lock(false);
    if (hasInterruptedSave()) {
        // A referee died between its renames: finish its save before reading,
        // so as not to show its new score beside the old name.
        held.reset();
        try {
            Fd writer = lock(true);
            finishInterruptedSaves();
        } catch (const Failure &) {
            // we read what there is
        }
        held = lock(false);
    }
    ensureFile(scoreName);
    ensureFile(holderName);
    return {readRecord(scoreName), readRecord(holderName)};
}

bool RecordDirectory::save(int score, const std::string &holder, const std::string &historyLine)
{
    Fd held = lock(true);
    finishInterruptedSaves();
    // Refuse before anything is written: a record that is not a plain file
    // is never replaced, not even the other one of the pair.
    checkReplaceable(scoreName);
    checkReplaceable(holderName);
    if (!beatsOnDisk(score))
        return false;
    replace(std::to_string(score) + "\r\n", holder + "\r\n");
    addToHistory(historyLine);
    return true;
}

bool RecordDirectory::beats(int score)
{
    Fd held = lock(false);
    return beatsOnDisk(score);
}

// A score file too long to be a record counts as none.
bool RecordDirectory::beatsOnDisk(int score)
{
    struct stat st;
    const std::string onDisk
            = existsAt(directory.get(), scoreName, &st) ? readRecordFile(scoreName).value_or(std::string()) : std::string();
    return rules::leadingNumber(onDisk) < double(score);
}

void RecordDirectory::reset(const std::string &historyLine)
{
    Fd held = lock(true);
    finishInterruptedSaves();
    checkReplaceable(scoreName);
    checkReplaceable(holderName);
    replace(std::string(), std::string());
    addToHistory(historyLine);
}

bool RecordDirectory::strike(const std::string &game, const std::string &stamp, const std::string &account)
{
    Fd held = lock(true);
    finishInterruptedSaves();
    checkReplaceable(scoreName);
    checkReplaceable(holderName);
    const Strike strike = strikeOf(historyLines(readHistory().value_or(std::string())), game);
    // The files must still be that game's: a record changed by other means
    // than the history tells is left as it is.
    const bool changes = strike.holdsRecord && readRecord(scoreName) == strike.heldScore + "\r\n"
                         && readRecord(holderName) == strike.heldHolder + "\r\n";
    RecordPair after = {readRecord(scoreName), readRecord(holderName)};
    if (changes) {
        const auto line = [](const std::string &text) { return text.empty() ? text : text + "\r\n"; };
        replace(line(strike.score), line(strike.holder));
        after = {strike.score, strike.holder};
    }
    const auto firstLine = [](const std::string &text) { return text.substr(0, text.find_first_of("\r\n")); };
    const std::string score = firstLine(after.score);
    addToHistory(stamp + '\t' + (score.empty() ? "-" : score) + '\t' + account + '\t' + firstLine(after.holder) + '\t'
                 + struckWhat + ' ' + game);
    return changes;
}

std::string RecordDirectory::history()
{
    Fd held = lock(false);
    const std::vector<std::string> lines = historyLines(readHistory().value_or(std::string()));
    std::string last;
    const std::size_t first = lines.size() > protocol::historyLength ? lines.size() - protocol::historyLength : 0;
    for (std::size_t i = first; i < lines.size(); ++i)
        last += lines[i];
    return last;
}

std::optional<std::string> RecordDirectory::readHistory()
{
    struct stat st;
    if (!existsAt(directory.get(), historyName, &st) && errno == ENOENT)
        return std::string();
    try {
        return readRecordFile(historyName, historyLimit);
    } catch (const Failure &) {
        return std::nullopt;
    }
}

// The history is the teachers': the record is already stored when it is
// written, so its failure is not the save's. It keeps each account's last
// stores and every teacher's change, and is replaced as the record files
// are. One that cannot be read is left as it is, never started afresh.
void RecordDirectory::addToHistory(const std::string &line)
{
    const int dir = directory.get();
    const std::optional<std::string> old = readHistory();
    if (!old)
        return;
    std::vector<std::string> lines = historyLines(*old);
    lines.push_back(line + '\n');
    std::string bytes;
    for (const std::string &kept : keptLines(lines))
        bytes += kept;
    // Named as our own stray temporaries are, so a crash leaves nothing the
    // next save does not remove.
    const std::string temporary = '.' + historyName + temporaryMarker + newToken();
    Fd fd(retryInterrupted(
        [&] { return ::openat(dir, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, fileMode); }));
    if (!fd.valid())
        return;
    // Not flushed: a crash may cost the history its last line, never the
    // record, and a save spends its time on the record's own flushes.
    const bool written = ::fchmod(fd.get(), fileMode) == 0 && writeAll(fd.get(), bytes) == 0;
    if (::close(fd.release()) != 0 || !written || ::renameat(dir, temporary.c_str(), dir, historyName.c_str()) != 0)
        ::unlinkat(dir, temporary.c_str(), 0);
}

// Opens and locks the lock file. Gives an empty Fd for a reader that goes on
// without one: in a directory nobody may write, no record changes meanwhile.
Fd RecordDirectory::lock(bool exclusive)
{
    const std::string lockPath = pathOf(lockName);
    Fd fd;
    try {
        fd = openRegularAt(directory.get(), lockName, lockPath, O_RDWR | O_CREAT, fileMode);
    } catch (const Failure &) {
        const int error = errno;
        const bool readOnly = error == EACCES || error == EPERM || error == EROFS;
        if (exclusive || !readOnly)
            throw;
        try {
            fd = openRegularAt(directory.get(), lockName, lockPath, O_RDONLY);
        } catch (const Failure &) {
            if (errno == ENOENT || errno == EACCES || errno == EPERM)
                return Fd();
            throw;
        }
    }
    waitForLock(fd.get(), exclusive, lockPath);
    return fd;
}

void RecordDirectory::ensureFile(const std::string &name)
{
    struct stat st;
    for (int attempt = 0;; ++attempt) {
        if (existsAt(directory.get(), name, &st)) {
            if (!S_ISREG(st.st_mode))
                failNotRegular(pathOf(name), st.st_mode);
            return; // an existing record is never touched here
        }
        if (errno != ENOENT)
            fail(pathOf(name), errno);
        Fd fd(retryInterrupted([&] {
            return ::openat(directory.get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, fileMode);
        }));
        if (!fd.valid()) {
            // Somebody else created it meanwhile: look at what it is.
            if (errno == EEXIST && attempt < 3)
                continue;
            fail(pathOf(name), errno);
        }
        if (::close(fd.release()) != 0)
            fail(pathOf(name), errno);
        return;
    }
}

std::string RecordDirectory::readRecord(const std::string &name)
{
    std::optional<std::string> bytes = readRecordFile(name);
    if (!bytes)
        failBecause(pathOf(name), "troppo lungo per essere un record");
    return *std::move(bytes);
}

std::optional<std::string> RecordDirectory::readRecordFile(const std::string &name, std::size_t limit)
{
    const std::string filePath = pathOf(name);
    Fd fd = openRegularAt(directory.get(), name, filePath, O_RDONLY);
    // One byte more than a record may hold tells a longer file, whatever its
    // size claims: it may grow while we read.
    std::string bytes(limit + 1, '\0');
    std::size_t count = 0;
    while (count < bytes.size()) {
        const ssize_t got = retryInterrupted([&] { return ::read(fd.get(), bytes.data() + count, bytes.size() - count); });
        if (got < 0)
            fail(filePath, errno);
        if (got == 0)
            break;
        count += std::size_t(got);
    }
    if (count > limit)
        return std::nullopt;
    bytes.resize(count);
    return bytes;
}

void RecordDirectory::checkReplaceable(const std::string &name)
{
    struct stat st;
    if (existsAt(directory.get(), name, &st)) {
        if (!S_ISREG(st.st_mode))
            failNotRegular(pathOf(name), st.st_mode);
    } else if (errno != ENOENT) {
        fail(pathOf(name), errno);
    }
}

void RecordDirectory::replace(const std::string &scoreBytes, const std::string &holderBytes)
{
    const int dir = directory.get();
    std::string token;
    std::vector<std::string> written; // the temporaries made so far
    auto discard = [&] {
        // The holder's first: without the score's beside it, it would read
        // as committed.
        for (auto name = written.rbegin(); name != written.rend(); ++name)
            ::unlinkat(dir, name->c_str(), 0);
    };
    auto writeTemporary = [&](const std::string &name, const std::string &bytes) {
        Fd fd(retryInterrupted(
            [&] { return ::openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, fileMode); }));
        if (!fd.valid())
            return errno;
        written.push_back(name);
        int error = ::fchmod(fd.get(), fileMode) == 0 ? 0 : errno;
        if (!error)
            error = writeAll(fd.get(), bytes);
        if (!error)
            error = syncFile(fd.get());
        // NFS may report a failed write as late as the close.
        if (::close(fd.release()) != 0 && !error)
            error = errno;
        return error;
    };

    int error = EEXIST;
    for (int attempt = 0; attempt < 20 && error == EEXIST; ++attempt) {
        token = newToken();
        error = writeTemporary(scoreTemporary(token), scoreBytes);
    }
    if (error) {
        discard();
        fail(pathOf(scoreName), error);
    }
    error = writeTemporary(holderTemporary(token), holderBytes);
    if (error) {
        discard();
        fail(pathOf(holderName), error);
    }

    // This rename commits the save.
    if (::renameat(dir, scoreTemporary(token).c_str(), dir, scoreName.c_str()) != 0) {
        error = errno;
        discard();
        fail(pathOf(scoreName), error);
    }
    // From here on the save is done even if the referee dies; a holder
    // temporary that cannot be renamed now is put in place under the next
    // lock, so it is no reason to report a failed save. The flush of the
    // directory makes the renames durable; the records are replaced
    // already, so its failure is not reported either.
    ::renameat(dir, holderTemporary(token).c_str(), dir, holderName.c_str());
    ::fsync(dir);
}

bool RecordDirectory::hasInterruptedSave()
{
    const int dir = directory.get();
    for (const std::string &name : listDirectory(dir)) {
        std::string token;
        if (classify(name, &token) == Entry::HolderTemporary && isCommittedHolder(dir, name, token))
            return true;
    }
    return false;
}

// Puts in place what a dead referee committed and removes every other
// temporary. Only under the exclusive lock: then no referee is halfway
// through a save. Only plain files carrying our own holder temporary's name
// are put in place, and only over the holder file.
void RecordDirectory::finishInterruptedSaves()
{
    const int dir = directory.get();
    bool changed = false;
    // Holder temporaries are removed before score temporaries: a holder's
    // temporary left alone without its score's would read as committed.
    std::vector<std::string> holderLeftovers;
    std::vector<std::string> otherLeftovers;
    for (const std::string &name : listDirectory(dir)) {
        std::string token;
        switch (classify(name, &token)) {
        case Entry::HolderTemporary:
            if (isCommittedHolder(dir, name, token) && ::renameat(dir, name.c_str(), dir, holderName.c_str()) == 0)
                changed = true;
            else
                holderLeftovers.push_back(name);
            break;
        case Entry::ScoreTemporary:
        case Entry::StrayTemporary:
            otherLeftovers.push_back(name);
            break;
        case Entry::Other:
            break;
        }
    }
    for (const auto *names : {&holderLeftovers, &otherLeftovers}) {
        for (const std::string &name : *names) {
            if (::unlinkat(dir, name.c_str(), 0) == 0)
                changed = true;
        }
    }
    if (changed)
        ::fsync(dir);
}

} // namespace referee
