#include "sdk/nand/nand.h"

// POSIX: the save memory is a host folder, its files committed by fsync and rename (statvfs: room).
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "runtime/boot_globals.h"
#include "runtime/guest.h"
#include "runtime/log.h"
#include "runtime/platform.h"
#include "runtime/runtime.h"

namespace {
namespace fs = std::filesystem;
namespace fi = nand::file_info;

constexpr uint32_t kMaxPath = 64;  // a path with its terminator, as the library takes
constexpr uint32_t kMaxTransfer = nand::kMaxFileSize;  // larger reads and writes are refused
// A write's new copy is named after its file, the writer's pid and mkostemp's six letters:
// "save.dat.partial-1234-a1B2c3" (the pid tells a reader of the folder whose it is; the sweep goes
// by its writer's lock). Earlier builds named it without the pid.
constexpr std::string_view kCopyMark = ".partial-";
constexpr size_t kCopyLetters = 6;
// A copy named without a pid counts as left behind once untouched this long: a write's copy
// lives for the length of a few calls.
constexpr time_t kUnnamedCopyAge = 60 * 60;

struct OpenFile {
  std::string path;  // the file's host path
  uint32_t mode = 0;
  // A read's file. A write's new copy, or, once a write has been committed and until the next
  // one, the file it made (its position is the next write's).
  int fd = -1;
  std::string temp;         // a write's pending new copy ("" for a read, and while none is)
  int previous = -1;        // a write's file as it was at the open, to put back
  off_t previous_size = 0;  // its length
  bool whole = false;       // the writes have replaced every byte of the previous contents
  bool committed = false;   // the file is one this open's writes made (`made`)
  struct stat made {};
  int32_t failed = nand::kOk;  // a failed write's result, which later writes and the close answer
};

std::mutex g_mtx;
std::string g_wanted;          // the root asked for ("": the environment's)
std::string g_root;            // its real path; "" until first needed, and while it cannot be used
std::string g_refused;         // the root last found unusable (said once)
std::string g_swept;           // the home folder already cleared of copies left behind
std::set<std::string> g_said;  // the folder and reason of each folder failure logged
std::vector<std::string> g_cwd;
bool g_cwd_set = false;
std::map<uint32_t, OpenFile> g_open;
uint32_t g_next_handle = 1;
int64_t g_free_bytes = -1;
int64_t g_write_room = -1;
struct CommitFault {
  int error = 0;     // the host error the step fails with; 0: none
  std::string name;  // the file name it fails for ("": every file)
};
CommitFault g_commit_faults[2];  // by NandCommitStep

// The host's write, cut short once the test's room is used up (as a full disk cuts it).
ssize_t host_write(int fd, const void* data, size_t n) {
  if (g_write_room == 0) return errno = ENOSPC, -1;
  if (g_write_room > 0) n = size_t(std::min<int64_t>(int64_t(n), g_write_room));
  const ssize_t w = ::write(fd, data, n);
  if (w > 0 && g_write_room > 0) g_write_room -= w;
  return w;
}

// True when a test made `step` of the commit of the file at `path` fail (errno is then its
// error).
bool commit_fault(NandCommitStep step, const std::string& path) {
  const CommitFault& f = g_commit_faults[int(step)];
  if (f.error == 0 || (!f.name.empty() && fs::path(path).filename() != f.name)) return false;
  errno = f.error;
  return true;
}

// The flush of a write's copy `fd` of the file at `path`, and its rename over the file.
int host_fsync(int fd, const std::string& path) {
  return commit_fault(NandCommitStep::kFlush, path) ? -1 : ::fsync(fd);
}
int host_rename(const std::string& temp, const std::string& path) {
  return commit_fault(NandCommitStep::kRename, path) ? -1 : ::rename(temp.c_str(), path.c_str());
}

// The root the environment names; `below_cwd` when none of its variables is set and the root is
// then below the current folder.
std::string env_root(bool& below_cwd) {
  below_cwd = false;
  if (const char* n = std::getenv("DUNMARROW_NAND"); n && *n) return n;
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x)
    return std::string(x) + "/dunmarrow/nand";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::string(home) + "/.local/share/dunmarrow/nand";
  below_cwd = true;
  std::error_code ec;
  const fs::path cwd = fs::current_path(ec);
  return (ec ? fs::path(".") : cwd).string() + "/.local/share/dunmarrow/nand";
}

// The root's real path, created when missing ("" when it cannot be, which is logged once). One
// below the current folder, which nobody named, is said where it is.
const std::string& root() {
  if (g_root.empty()) {
    bool below_cwd = false;
    const std::string wanted = g_wanted.empty() ? env_root(below_cwd) : g_wanted;
    std::error_code made, real_ec, kind;
    fs::create_directories(wanted, made);
    const fs::path real = fs::canonical(wanted, real_ec);
    if (!real_ec && fs::is_directory(real, kind)) {
      g_root = real.string();
      if (below_cwd)
        log_line("nand",
                 "DUNMARROW_NAND, XDG_DATA_HOME and HOME are unset: the save root is %s, below the "
                 "current folder",
                 g_root.c_str());
    } else if (g_refused != wanted) {
      g_refused = wanted;
      const std::string why = !real_ec ? "it is not a folder" : (made ? made : real_ec).message();
      log_line("nand", "the save root %s cannot be used: %s", wanted.c_str(), why.c_str());
    }
  }
  return g_root;
}

std::vector<std::string> home_parts() {
  char code[9];
  std::snprintf(code, sizeof code, "%08x", R32(boot::kGameCode));
  return {"title", "00010000", code, "data"};
}

std::string join(const std::vector<std::string>& parts) {
  std::string s;
  for (const std::string& p : parts) s += "/" + p;
  return s.empty() ? "/" : s;
}

// The host path of a list of components below the root.
std::string host_path(const std::vector<std::string>& parts) { return root() + join(parts); }

// True the first time `folder` fails for `why`: a folder that cannot be written or searched, is
// missing or is full fails every later call in it the same way (every save meets a read-only
// one), so that is said once.
bool first_time(const std::string& folder, const std::string& why) {
  return g_said.insert(folder + '\n' + why).second;
}

// Logs "what: the host's reason[; then]" for the error `e` of a call on the file `path`; an error
// that comes from the file's folder only the first time that folder gives it.
void log_failure(const std::string& what, const std::string& path, int e,
                 const std::string& then = {}) {
  const std::string why = std::strerror(e) + (then.empty() ? "" : "; " + then);
  switch (e) {
    case EACCES:
    case EPERM:
    case EROFS:
    case ENOENT:
    case ENOTDIR:
    case ENOSPC:
    case EDQUOT: {
      const std::string folder = fs::path(path).parent_path().string();
      if (first_time(folder, std::strerror(e)))
        log_line("nand", "%s: %s (said once for its folder)", what.c_str(), why.c_str());
      return;
    }
    default:
      log_line("nand", "%s: %s", what.c_str(), why.c_str());
  }
}

// The pid in the name of a write's copy, 0 for a copy named without one (by an earlier build), -1
// for a name that is not a copy's.
pid_t copy_writer(std::string_view name) {
  const auto alnum = [](char ch) {
    return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
  };
  const size_t at = name.rfind(kCopyMark);
  if (at == std::string_view::npos || at == 0) return -1;
  const std::string_view rest = name.substr(at + kCopyMark.size());
  if (rest.size() < kCopyLetters || !std::all_of(rest.end() - kCopyLetters, rest.end(), alnum))
    return -1;
  if (rest.size() == kCopyLetters) return 0;
  const std::string_view pid = rest.substr(0, rest.size() - kCopyLetters - 1);
  if (rest[pid.size()] != '-' || pid.empty() || pid.size() > 9 || pid[0] == '0' ||
      !std::all_of(pid.begin(), pid.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
    return -1;
  return pid_t(std::stol(std::string(pid)));
}

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Removes `name` in `dir` when it is a write's copy that its writer left behind: a regular file
// that no writer holds. A writer holds its copy under an exclusive lock from the moment it makes
// it until it is renamed or removed, and a process that ends lets its locks go, whatever process
// namespace it ran in (a pid says nothing across them); the shared lock taken here contends with
// it, also with a copy this process has open itself. A copy named without a pid (an earlier
// build's, which took no lock) is judged by its age too: it goes once untouched for
// kUnnamedCopyAge. True when it was removed; a removal that fails is logged.
bool remove_if_left_behind(const std::string& dir, std::string_view name) {
  const pid_t pid = copy_writer(name);
  if (pid < 0) return false;
  const std::string path = dir + "/" + std::string(name);
  struct stat named;
  if (::lstat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode)) return false;
  if (pid == 0 && std::time(nullptr) - named.st_mtime <= kUnnamedCopyAge) return false;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat opened;
  bool removed = false;
  // While the lock is this one's, no writer can take the copy: one that made it a moment ago
  // finds its lock refused and makes another.
  if (::fstat(fd, &opened) == 0 && same_file(opened, named) &&
      platform_try_lock(fd, false) == PlatformLock::kTaken) {
    if (::unlink(path.c_str()) == 0) {
      removed = true;
    } else if (const int e = errno; e != ENOENT) {
      log_failure("the unfinished copy " + path + " cannot be removed", path, e);
    }
  }
  ::close(fd);
  return removed;
}

// A write's new copy beside the file at `path`, made under its writer's lock, which it holds for
// as long as the descriptor is open: the descriptor, with the copy's host path in `temp`; -1 with
// errno set when none can be made. A file system that takes no locks gets an unlocked copy (its
// sweeps cannot take a lock either, so they leave every copy alone).
int new_copy(const std::string& path, std::string& temp) {
  for (int attempt = 0; attempt < 4; ++attempt) {
    std::string name = path + std::string(kCopyMark) + std::to_string(::getpid()) + "-XXXXXX";
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return -1;
    // A sweep that took it for a left-behind copy before the lock was taken removes it.
    struct stat mine, named;
    if (platform_try_lock(fd, true) != PlatformLock::kHeld && ::fstat(fd, &mine) == 0 &&
        ::lstat(name.c_str(), &named) == 0 && same_file(mine, named)) {
      temp = std::move(name);
      return fd;
    }
    ::close(fd);
  }
  errno = EAGAIN;
  return -1;
}

// At the first use of the title's home folder, removes the copies that writers left behind there
// (a process killed in the middle of a save leaves its copy beside the file), in one line.
void sweep_home() {
  const std::string home = host_path(home_parts());
  if (home == g_swept) return;
  g_swept = home;
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(home, ec), end; !ec && it != end; it.increment(ec))
    names.push_back(it->path().filename());
  std::sort(names.begin(), names.end());
  std::string removed;
  for (const std::string& name : names)
    if (remove_if_left_behind(home, name)) removed += (removed.empty() ? "" : ", ") + name;
  if (!removed.empty())
    log_line("nand", "removed the unfinished copies that ended writes left in %s: %s", home.c_str(),
             removed.c_str());
}

// A guest path as components below the root, absolute or relative to the current directory:
// kInvalid for an empty or too long path, kAccess for one that climbs above the root.
int32_t parse(uint32_t path, std::vector<std::string>& parts) {
  std::string s;
  for (uint32_t i = 0;; ++i) {
    if (i >= kMaxPath) return nand::kInvalid;
    const char ch = char(R8(path + i));
    if (ch == 0) break;
    s.push_back(ch);
  }
  if (s.empty()) return nand::kInvalid;
  if (!g_cwd_set) g_cwd = home_parts(), g_cwd_set = true;
  parts = s[0] == '/' ? std::vector<std::string>{} : g_cwd;
  std::string cur;
  for (size_t i = 0; i <= s.size(); ++i) {
    if (i < s.size() && s[i] != '/') {
      cur.push_back(s[i]);
      continue;
    }
    if (cur == "..") {
      if (parts.empty()) return nand::kAccess;
      parts.pop_back();
    } else if (!cur.empty() && cur != ".") {
      parts.push_back(cur);
    }
    cur.clear();
  }
  return nand::kOk;
}

// True when the host path stays inside the root after its symlinks (a missing last component is
// judged by its folder).
bool inside_root(const std::string& path) {
  std::error_code ec;
  fs::path p = fs::weakly_canonical(path, ec);
  if (ec) return false;
  const std::string s = p.string();
  return s == root() || s.compare(0, root().size() + 1, root() + "/") == 0;
}

// The host path of a guest path (and its components), or the library's result when it cannot
// be used.
struct Resolved {
  std::string path;
  std::vector<std::string> parts;
  int32_t error = nand::kOk;
};
Resolved resolve(uint32_t guest_path, const char* what) {
  Resolved r;
  if (root().empty()) return r.error = nand::kFatal, r;
  sweep_home();
  r.error = parse(guest_path, r.parts);
  if (r.error == nand::kOk && r.parts.empty()) r.error = nand::kInvalid;  // the root itself
  if (r.error != nand::kOk) {
    log_line("nand", "%s: a path that is empty, too long or above the save root", what);
    return r;
  }
  r.path = host_path(r.parts);
  if (!inside_root(r.path)) {
    log_line("nand", "%s: %s leads outside the save root", what, join(r.parts).c_str());
    r.error = nand::kAccess;
  }
  return r;
}

bool is_dir(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
int32_t from_errno(int e) {
  switch (e) {
    case ENOENT:
    case ENOTDIR:
      return nand::kNoExists;
    case EEXIST:
      return nand::kExists;
    case ENOSPC:
    case EDQUOT:
      return nand::kMaxBlocks;
    case EACCES:
    case EPERM:
    case EROFS:
      return nand::kAccess;
    case EMFILE:
    case ENFILE:
      return nand::kMaxFd;
    default:
      return nand::kUnknown;
  }
}

// The library's result for the host's error `e`, with its text in `why`.
int32_t host_error(int e, std::string& why) {
  why = std::strerror(e);
  return from_errno(e);
}

// Writes all `n` bytes to `fd`: 0, or the host's error. A write cut short is a full file system,
// for which the host sets no errno (a stale one must not decide): it is ENOSPC, as when no byte
// goes, so that one condition is said in one wording.
int write_all(int fd, const uint8_t* data, size_t n) {
  while (n > 0) {
    const ssize_t w = host_write(fd, data, n);
    if (w < 0 && errno == EINTR) continue;
    if (w < 0) return errno;
    if (size_t(w) < n) return ENOSPC;
    data += w;
    n -= size_t(w);
  }
  return 0;
}

// Copies all of the open file `from` into the new copy `fd`, which is left at its start: 0, or
// the host's error.
int copy_into(int from, int fd) {
  uint8_t buf[8192];
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(from, buf, sizeof buf, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) break;
    if (const int e = write_all(fd, buf, size_t(n)); e != 0) return e;
    at += n;
  }
  return ::lseek(fd, 0, SEEK_SET) == 0 ? 0 : errno;
}

// The folder of `path` flushed, so that a rename in it lasts (a failure here undoes nothing: the
// name already leads to the new file).
void sync_folder(const std::string& path) {
  const std::string dir = fs::path(path).parent_path().string();
  if (const int d = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); d >= 0) {
    ::fsync(d);
    ::close(d);
  }
}

// Makes a write's pending copy the file: flushed to disk, then renamed over it. 0, or the host's
// error, with the copy still pending.
int commit(OpenFile& f) {
  if (host_fsync(f.fd, f.path) != 0 || host_rename(f.temp, f.path) != 0) return errno;
  sync_folder(f.path);
  ::fstat(f.fd, &f.made);
  f.temp.clear();
  f.committed = true;
  return 0;
}

// Puts back the contents the file had at the open, when a write of this open was committed and
// a later step of it fails or the console resets: only while the file is still the one this open
// made, so that another writer's later save stays. A failure is logged.
void put_back(OpenFile& f) {
  if (!f.committed) return;
  f.committed = false;
  struct stat now;
  if (::stat(f.path.c_str(), &now) != 0 || !same_file(now, f.made)) return;
  std::string temp;
  const int fd = new_copy(f.path, temp);
  int e = fd < 0 ? errno : copy_into(f.previous, fd);
  if (e == 0 && ::fsync(fd) != 0) e = errno;
  if (e == 0 && ::rename(temp.c_str(), f.path.c_str()) != 0) e = errno;
  if (fd >= 0) ::close(fd);
  if (e == 0) {
    sync_folder(f.path);
    return;
  }
  if (fd >= 0) ::unlink(temp.c_str());
  log_failure("putting back the previous contents of " + f.path + " failed", f.path, e,
              "it holds the writes made since its open");
}

// Fails a write's file with `result`, which its later writes and its close answer: its pending
// copy is dropped and its previous contents put back. Returns `result`.
int32_t fail(OpenFile& f, int32_t result) {
  if (!f.temp.empty()) {
    ::close(f.fd);
    f.fd = -1;
    ::unlink(f.temp.c_str());
    f.temp.clear();
  }
  put_back(f);
  return f.failed = result;
}

// Ends an open file: a write's pending copy dropped, its previous contents put back if a write
// of it was committed (unless `keep` the writes), its descriptors closed.
void drop(OpenFile& f, bool keep) {
  if (!keep) fail(f, nand::kUnknown);
  if (f.fd >= 0) ::close(f.fd);
  if (f.previous >= 0) ::close(f.previous);
}

// The title's home folder on the host, created when missing ("" without a root); a home that
// cannot be made is logged.
std::string home_path() {
  if (root().empty()) return {};
  const std::string p = host_path(home_parts());
  std::error_code ec;
  fs::create_directories(p, ec);
  if (ec || !is_dir(p)) {
    const std::string why = ec ? ec.message() : "a file is in its place";
    if (first_time(p, why))
      log_line("nand", "the home folder %s cannot be made: %s", p.c_str(), why.c_str());
  }
  sweep_home();
  return p;
}

// Open files and the current directory do not outlive a reset of the console.
void close_all() {
  for (auto& [h, f] : g_open) drop(f, false);
  g_open.clear();
  g_cwd_set = false;
}
const ResetHook g_reset([] {
  std::lock_guard lk(g_mtx);
  close_all();
});

OpenFile* open_file(uint32_t info) {
  if (!mem_valid(info, fi::kSize)) return nullptr;
  auto it = g_open.find(R32(info + fi::kHandle));
  return it == g_open.end() ? nullptr : &it->second;
}
}  // namespace

// A root that cannot be used stays the one asked for (the calls answer kFatal), so that a test's
// root never falls back to the user's.
void nand_set_root(const std::string& path) {
  std::lock_guard lk(g_mtx);
  close_all();
  g_wanted = path;
  g_root.clear();
  g_refused.clear();
  g_swept.clear();
  g_said.clear();
  for (CommitFault& f : g_commit_faults) f = {};
  if (!path.empty()) root();
}

std::string nand_root() {
  std::lock_guard lk(g_mtx);
  return root();
}

std::string nand_home_path() {
  std::lock_guard lk(g_mtx);
  return home_path();
}

std::string nand_host_path(uint32_t path) {
  std::lock_guard lk(g_mtx);
  std::vector<std::string> parts;
  if (root().empty() || parse(path, parts) != nand::kOk) return {};
  return host_path(parts);
}

void nand_set_free_bytes(int64_t bytes) {
  std::lock_guard lk(g_mtx);
  g_free_bytes = bytes;
}

void nand_set_write_room(int64_t bytes) {
  std::lock_guard lk(g_mtx);
  g_write_room = bytes;
}

void nand_fail_commit(NandCommitStep step, int error, const std::string& file_name) {
  std::lock_guard lk(g_mtx);
  g_commit_faults[int(step)] = {error, file_name};
}

int32_t hle_nand_get_home_dir(uint32_t buffer) {
  std::lock_guard lk(g_mtx);
  if (home_path().empty()) return nand::kFatal;
  const std::string guest = join(home_parts());
  if (!mem_valid(buffer, nand::kHomeDirBuffer)) return nand::kInvalid;
  mem_write_block(buffer, guest.c_str(), uint32_t(guest.size() + 1));
  return nand::kOk;
}

int32_t hle_nand_change_dir(uint32_t path) {
  std::lock_guard lk(g_mtx);
  const Resolved r = resolve(path, "change directory");
  if (r.error != nand::kOk) return r.error;
  if (!is_dir(r.path)) return nand::kNoExists;
  g_cwd = r.parts;
  return nand::kOk;
}

int32_t hle_nand_create(uint32_t path, uint8_t, uint32_t) {
  std::lock_guard lk(g_mtx);
  const Resolved r = resolve(path, "create");
  if (r.error != nand::kOk) return r.error;
  const int fd = ::open(r.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    const int e = errno;
    if (e != EEXIST) log_failure("create " + r.path, r.path, e);
    return from_errno(e);
  }
  ::close(fd);
  return nand::kOk;
}

int32_t hle_nand_delete(uint32_t path) {
  std::lock_guard lk(g_mtx);
  const Resolved r = resolve(path, "delete");
  if (r.error != nand::kOk) return r.error;
  if (::unlink(r.path.c_str()) != 0) {
    const int e = errno;
    if (e != ENOENT) log_failure("delete " + r.path, r.path, e);
    return from_errno(e);
  }
  return nand::kOk;
}

// The record is written only once the file is open: a record that still holds an open file keeps
// it when the call is refused, whether the mode, the path or the file refuses it.
int32_t hle_NANDOpen(uint32_t path, uint32_t info, uint32_t mode) {
  std::lock_guard lk(g_mtx);
  if (!mem_valid(info, fi::kSize)) return nand::kInvalid;
  if (mode != nand::kModeRead && mode != nand::kModeWrite) return nand::kInvalid;
  const Resolved r = resolve(path, "open");
  if (r.error != nand::kOk) return r.error;
  struct stat st;
  if (::stat(r.path.c_str(), &st) != 0) {
    if (const int e = errno; e != ENOENT) log_failure("open " + r.path, r.path, e);
    return nand::kNoExists;
  }
  if (!S_ISREG(st.st_mode)) {
    log_line("nand", "open %s: %s", r.path.c_str(),
             S_ISDIR(st.st_mode) ? "it is a folder, not a file" : "it is not a regular file");
    return nand::kNoExists;
  }
  // A file past the largest size was not made by the library; copying it for a write could fill
  // the disk (a sparse file takes the room of its full length once copied), and cutting the copy
  // short would drop its end at the close. It is left as it is and answers as a damaged file.
  // A read takes only what it asks for, as from any other file.
  if (mode == nand::kModeWrite && uint64_t(st.st_size) > nand::kMaxFileSize) {
    log_line("nand",
             "open %s for writing: it holds %lld bytes, more than the %u a file may hold; it is "
             "left as it is",
             r.path.c_str(), static_cast<long long>(st.st_size), nand::kMaxFileSize);
    return nand::kCorrupt;
  }
  OpenFile f;
  f.path = r.path;
  f.mode = mode;
  if (mode == nand::kModeRead) {
    f.fd = ::open(r.path.c_str(), O_RDONLY | O_CLOEXEC);
    if (f.fd < 0) {
      std::string why;
      const int32_t e = host_error(errno, why);
      log_line("nand", "open %s: %s", r.path.c_str(), why.c_str());
      return e;
    }
  } else {
    struct stat was;
    f.previous = ::open(r.path.c_str(), O_RDONLY | O_CLOEXEC);
    if (f.previous < 0 || ::fstat(f.previous, &was) != 0) {
      const int e = errno;
      if (f.previous >= 0) ::close(f.previous);
      log_failure("open " + r.path + " for writing", r.path, e);
      return e == ENOENT ? nand::kUnknown : from_errno(e);  // it was there a moment ago
    }
    f.previous_size = was.st_size;
    f.fd = new_copy(r.path, f.temp);
    if (f.fd < 0) {
      const int e = errno;
      ::close(f.previous);
      log_failure("open " + r.path + " for writing: its new copy cannot be made beside it", r.path,
                  e);
      return from_errno(e);
    }
    if (const int e = copy_into(f.previous, f.fd); e != 0) {
      drop(f, false);
      log_failure("open " + r.path + " for writing: copying it failed", r.path, e);
      return from_errno(e);
    }
  }
  const uint32_t handle = g_next_handle++;
  g_open.emplace(handle, std::move(f));
  W32(info + fi::kHandle, handle);
  W32(info + fi::kMode, mode);
  return nand::kOk;
}

int32_t hle_nand_read(uint32_t info, uint32_t buffer, uint32_t length) {
  std::lock_guard lk(g_mtx);
  OpenFile* f = open_file(info);
  if (!f || f->mode != nand::kModeRead) return nand::kInvalid;
  if (length > kMaxTransfer || !mem_valid(buffer, length)) return nand::kInvalid;
  std::vector<uint8_t> data(length);
  size_t got = 0;
  while (got < length) {
    const ssize_t n = ::read(f->fd, data.data() + got, length - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      std::string why;
      const int32_t e = host_error(errno, why);
      log_line("nand", "read %s: %s", f->path.c_str(), why.c_str());
      return e;
    }
    if (n == 0) break;
    got += size_t(n);
  }
  mem_write_block(buffer, data.data(), uint32_t(got));
  return int32_t(got);
}

// All of it or a result. A write that fails (one cut short by a full disk answers kMaxBlocks)
// fails the file: its later writes and its close answer the same and it keeps its previous
// contents. The write after which the new copy holds nothing of the previous contents (its end
// reaches their end) commits it, so that its answer says whether the file is on the disk: the
// game looks at no close's result. From then on each write is committed in turn, in a new copy of
// the file the last one made; a commit that fails answers kMaxBlocks whatever the host's reason,
// which the game meets as a full disk (another result has it offer to delete the save).
int32_t hle_nand_write(uint32_t info, uint32_t buffer, uint32_t length) {
  std::lock_guard lk(g_mtx);
  OpenFile* f = open_file(info);
  if (!f || f->mode != nand::kModeWrite) return nand::kInvalid;
  if (length > kMaxTransfer || !mem_valid(buffer, length)) return nand::kInvalid;
  if (f->failed != nand::kOk) return f->failed;
  // The file's new copy is never larger than the largest size, as if the title had no blocks
  // left past it.
  const off_t at = ::lseek(f->fd, 0, SEEK_CUR);
  if (at < 0 || uint64_t(at) + length > nand::kMaxFileSize) {
    log_line("nand",
             "write %s: the file would pass the %u bytes a file may hold; it keeps its previous "
             "contents",
             f->path.c_str(), nand::kMaxFileSize);
    return fail(*f, nand::kMaxBlocks);
  }
  if (f->temp.empty()) {
    std::string temp;
    const int fd = new_copy(f->path, temp);
    int e = fd < 0 ? errno : copy_into(f->fd, fd);
    if (e == 0 && ::lseek(fd, at, SEEK_SET) != at) e = errno;
    if (e != 0) {
      if (fd >= 0) {
        ::close(fd);
        ::unlink(temp.c_str());
      }
      log_failure("write " + f->path + ": its new copy cannot be made", f->path, e,
                  "the file keeps its previous contents");
      return fail(*f, from_errno(e));
    }
    ::close(f->fd);
    f->fd = fd;
    f->temp = std::move(temp);
  }
  std::vector<uint8_t> data(length);
  mem_read_block(buffer, data.data(), length);
  if (const int e = write_all(f->fd, data.data(), length); e != 0) {
    log_failure("write " + f->path, f->path, e, "the file keeps its previous contents");
    return fail(*f, from_errno(e));
  }
  if (uint64_t(at) + length >= uint64_t(f->previous_size)) f->whole = true;
  if (f->whole) {
    if (const int e = commit(*f); e != 0) {
      log_failure("saving " + f->path + " failed", f->path, e,
                  "the file keeps its previous contents");
      return fail(*f, nand::kMaxBlocks);
    }
  }
  return int32_t(length);
}

// A write's copy still pending (its writes left some of the previous contents, or there were
// none) becomes the file here, as a write's commit does; a failed one keeps the previous file.
int32_t hle_NANDClose(uint32_t info) {
  std::lock_guard lk(g_mtx);
  OpenFile* f = open_file(info);
  if (!f) return nand::kInvalid;
  int32_t result = nand::kOk;
  if (f->mode == nand::kModeWrite) {
    result = f->failed;  // the write said why
    if (result == nand::kOk && !f->temp.empty()) {
      if (const int e = commit(*f); e != 0) {
        log_failure("saving " + f->path + " failed", f->path, e,
                    "the file keeps its previous contents");
        result = fail(*f, nand::kMaxBlocks);
      }
    }
  }
  drop(*f, true);
  g_open.erase(R32(info + fi::kHandle));
  W32(info + fi::kHandle, 0);
  return result;
}

// The title has no limits of its own here; the file system's blocks are the host's free space
// (or the test's figure), its entries are never short.
int32_t hle_nand_check_free_space(uint32_t blocks, uint32_t, uint32_t answer) {
  std::lock_guard lk(g_mtx);
  if (root().empty()) return nand::kFatal;
  if (!mem_valid(answer, 4)) return nand::kInvalid;
  int64_t free_bytes = g_free_bytes;
  if (free_bytes < 0) {
    struct statvfs st;
    if (::statvfs(root().c_str(), &st) != 0) {
      log_line("nand", "free space of %s: %s", root().c_str(), std::strerror(errno));
      return nand::kUnknown;
    }
    free_bytes = int64_t(st.f_bavail) * int64_t(st.f_frsize);
  }
  const bool short_of_blocks = free_bytes < int64_t(blocks) * nand::kBlockSize;
  W32(answer, short_of_blocks ? nand::kSystemBlocks : 0);
  return nand::kOk;
}

HLE_FN(800F7004, 4, nand::nand_create, hle_nand_create);
HLE_FN(800F70F0, 4, nand::nand_delete, hle_nand_delete);
HLE_FN(800F7260, 4, nand::nand_read, hle_nand_read);
HLE_FN(800F7340, 4, nand::nand_write, hle_nand_write);
HLE_FN(800F7AB4, 4, nand::NANDOpen, hle_NANDOpen);
HLE_FN(800F7D34, 4, nand::NANDClose, hle_NANDClose);
HLE_FN(800F8BAC, 4, nand::nand_change_dir, hle_nand_change_dir);
HLE_FN(800F8DBC, 4, nand::nand_get_home_dir, hle_nand_get_home_dir);
HLE_FN(800F9554, 4, nand::nand_check_free_space, hle_nand_check_free_space);
