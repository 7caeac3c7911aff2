#include "sdk/dvd/dvd.h"

// POSIX: the drive reads the disc's files from a host folder, opened without following links.
#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "runtime/clock.h"
#include "runtime/game_folder.h"
#include "runtime/guest.h"
#include "runtime/log.h"

namespace {
// Virtual drive timing: a fixed seek plus transfer at 8 MiB/s, one read after another.
constexpr uint64_t kSeekTicks = kTimeBaseHz / 2000;  // 0.5 ms
constexpr uint64_t kBytesPerSecond = 8u << 20;
constexpr uint32_t kNameMax = 1024;  // bytes of a disc name (its terminator aside)

// A file the drive opened: the descriptor of the file the open checked, read until the guest
// closes it, so that a name swapped afterwards (for a FIFO, a link, another file) changes nothing.
struct OpenFile {
  int fd = -1;
  uint32_t file_info = 0;  // the record it was opened into
  std::string path;        // the host path, for the log
  OpenFile() = default;
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  ~OpenFile() {
    if (fd >= 0) ::close(fd);
  }
};
using OpenFilePtr = std::shared_ptr<const OpenFile>;

struct Request {
  uint32_t number = 0;
  uint64_t generation = 0;
  OpenFilePtr file;  // keeps the descriptor open until the worker has read it
  std::string path;  // the file's host path, for the log
  uint32_t file_info = 0, addr = 0, length = 0, offset = 0, callback = 0;
  // Filled by the worker.
  std::vector<uint8_t> data;
  bool failed = false;
  std::string error;  // why the host could not read the bytes ("" for a file that is shorter)
  bool done = false;
  bool canceled = false;
};
using RequestPtr = std::shared_ptr<Request>;

// The worker waits on these for the whole run: they are never destroyed (a condition variable
// destroyed at exit under a waiting thread blocks the exit).
std::mutex& g_mtx = *new std::mutex;
std::condition_variable& g_cv = *new std::condition_variable;       // work for the worker
std::condition_variable& g_done_cv = *new std::condition_variable;  // a request finished reading
std::deque<RequestPtr> g_queue;
std::vector<RequestPtr> g_inflight;  // accepted, completion not yet delivered
// The open files by number - 1 (a slot without a file is free); at most dvd::kMaxOpenFiles.
struct Slot {
  OpenFilePtr file;
  uint64_t canceled = 0;  // the order of its last cancel while no read came after it; 0: none
};
std::vector<Slot> g_files;
uint64_t g_cancels = 0;
std::string g_root_source;  // the published files root last resolved
std::string g_root;         // ... resolved ("" when it is no folder)
uint64_t g_generation = 1;
uint32_t g_next_request = 1;
uint64_t g_last_done_tick = 0;
bool g_worker_started = false;
std::set<std::string> g_refusals;  // the refusals logged since the root was set (each once)

void dvd_complete(Ctx* c, const RequestPtr& r);

// The text of an errno value (the worker thread's: strerror's buffer is shared).
std::string errno_text(int e) {
  char buf[128];
  return strerror_r(e, buf, sizeof buf);
}

// A name the drive refuses is logged once: a game that asks again (after the probe read, or at
// every screen) says nothing new.
void log_refusal(const std::string& line) {
  {
    std::lock_guard lk(g_mtx);
    if (!g_refusals.insert(line).second) return;
  }
  log_line("dvd", "%s", line.c_str());
}

void worker_main() {
  for (;;) {
    RequestPtr r;
    {
      std::unique_lock lk(g_mtx);
      g_cv.wait(lk, [] { return !g_queue.empty(); });
      r = g_queue.front();
      g_queue.pop_front();
    }
    std::vector<uint8_t> data(r->length);
    size_t got = 0;
    std::string error;
    while (got < r->length) {
      const ssize_t n =
          ::pread(r->file->fd, data.data() + got, r->length - got, off_t(r->offset) + off_t(got));
      if (n > 0) {
        got += size_t(n);
      } else if (n == 0) {
        break;  // the end of the file: a short read
      } else if (errno != EINTR) {
        error = "the read failed (" + errno_text(errno) + ")";
        break;
      }
    }
    // Let go of the file before the read counts as done: a file closed meanwhile has given back
    // its descriptor by the time the guest learns of the completion.
    r->file.reset();
    bool failed = got != r->length;
    data.resize(got);
    bool real = clock_mode() == ClockMode::Real;
    {
      std::lock_guard lk(g_mtx);
      r->data = std::move(data);
      r->failed = failed;
      r->error = std::move(error);
      r->done = true;
    }
    g_done_cv.notify_all();
    if (real) post_irq([r](Ctx* c) { dvd_complete(c, r); });
  }
}

// Drops the reads the worker has not taken yet (g_mtx held). They count as finished so that a
// completion event already scheduled for one of them does not wait for ever; their generation
// is stale, so the completion writes nothing.
void drop_queued() {
  for (const RequestPtr& r : g_queue) {
    r->done = r->canceled = true;
    r->file.reset();
  }
  g_queue.clear();
  g_done_cv.notify_all();
}

void forget_inflight(const RequestPtr& r) {
  for (size_t i = 0; i < g_inflight.size(); ++i)
    if (g_inflight[i] == r) {
      g_inflight.erase(g_inflight.begin() + long(i));
      return;
    }
}

std::string real_path(const std::string& p) {
  char buf[PATH_MAX];
  if (!::realpath(p.c_str(), buf)) return {};
  return buf;
}

// The entry of `dir` named `name` ignoring case, or "".
std::string find_nocase(const std::string& dir, const std::string& name) {
  std::string hit;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (dirent* e = ::readdir(d))
      if (::strcasecmp(e->d_name, name.c_str()) == 0) {
        hit = e->d_name;
        break;
      }
    ::closedir(d);
  }
  return hit;
}

// The open through openat2 (one call that follows no link anywhere on the path), until the
// kernel turns out to lack it (before 5.6) or a sandbox filters it.
std::atomic<bool> g_openat2{true};

// Opens `path` (absolute) with `flags`, following no link on the way: -1 with errno as the open
// left it. openat2 resolves the whole path at once; without it the path is walked one folder at
// a time.
int open_no_links(const std::string& path, int flags) {
  if (g_openat2.load(std::memory_order_relaxed)) {
    open_how how{};
    how.flags = uint64_t(flags);
    how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    const int fd = int(::syscall(SYS_openat2, AT_FDCWD, path.c_str(), &how, sizeof how));
    if (fd >= 0 || (errno != ENOSYS && errno != EPERM)) return fd;
    g_openat2.store(false, std::memory_order_relaxed);
  }
  int dir = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
  for (size_t at = 1; dir >= 0;) {
    const size_t slash = path.find('/', at);
    const bool last = slash == std::string::npos;
    const std::string part = path.substr(at, last ? slash : slash - at);
    const int next =
        ::openat(dir, part.c_str(), (last ? flags : O_PATH | O_DIRECTORY | O_CLOEXEC) | O_NOFOLLOW);
    const int err = errno;
    ::close(dir);
    errno = err;
    if (last || next < 0) return next;
    dir = next;
    at = slash + 1;
  }
  return -1;
}

// The slot of the file `file_info` holds open (g_mtx held), or nullptr.
Slot* slot_of(uint32_t file_info) {
  const uint32_t number = R32(file_info + dvd::file_info::kFile);
  if (number == 0 || number > g_files.size()) return nullptr;
  Slot& s = g_files[number - 1];
  return s.file && s.file->file_info == file_info ? &s : nullptr;
}

// A free file number (g_mtx held), or 0 when every one is taken. A record the guest gave up
// without closing it would keep its file for the run: the files whose record no longer holds
// their number (its memory reused) are freed first, and when all are taken, the one cancelled
// longest ago with no read since (the game frees a handle whose read it cancels, unclosed).
uint32_t take_number() {
  uint32_t free = 0, oldest = 0;
  for (uint32_t i = 0; i < g_files.size(); ++i) {
    Slot& s = g_files[i];
    if (s.file && R32(s.file->file_info + dvd::file_info::kFile) != i + 1) s = Slot{};
    if (!s.file && !free) free = i + 1;
    if (s.canceled && (!oldest || s.canceled < g_files[oldest - 1].canceled)) oldest = i + 1;
  }
  if (free) return free;
  if (g_files.size() < dvd::kMaxOpenFiles) {
    g_files.emplace_back();
    return uint32_t(g_files.size());
  }
  if (oldest) g_files[oldest - 1] = Slot{};
  return oldest;
}

// Delivers a finished read on the guest thread (an interrupt callback).
void dvd_complete(Ctx* c, const RequestPtr& r) {
  {
    std::lock_guard lk(g_mtx);
    forget_inflight(r);
    if (r->generation != g_generation || r->canceled) return;
  }
  uint32_t fi = r->file_info;
  if (R32(fi + dvd::file_info::kRequest) != r->number) return;  // the record has been reused
  int32_t result = int32_t(r->data.size());
  if (!r->data.empty()) {
    if (mem_valid(r->addr, uint32_t(r->data.size())))
      mem_write_block(r->addr, r->data.data(), uint32_t(r->data.size()));
    else
      r->failed = true, log_line("dvd", "read into %08X: not guest memory", r->addr);
  }
  if (r->failed) {
    if (!r->error.empty())
      log_line("dvd", "%s: %s: %u bytes at %u not read", r->path.c_str(), r->error.c_str(),
               r->length, r->offset);
    else
      log_line("dvd", "short read of %s: %d of %u bytes at %u", r->path.c_str(), result, r->length,
               r->offset);
    result = -1;
  }
  W32(fi + dvd::file_info::kTransferred, uint32_t(r->data.size()));
  W32(fi + dvd::file_info::kState, uint32_t(r->failed ? dvd::kStateFatal : dvd::kStateEnd));
  if (r->callback) {
    c->r[3] = uint32_t(result);
    c->r[4] = fi;
    dispatch(c, r->callback);
  }
}

// The published files root, resolved (g_mtx held); "" when there is none. A root that did not
// resolve is tried again at the next open.
const std::string& current_root() {
  std::string source = game_files_root();
  if (source != g_root_source || g_root.empty()) {
    bool changed = source != g_root_source;
    g_root_source = source;
    g_root = source.empty() ? std::string() : real_path(source);
    if (changed && !source.empty() && g_root.empty())
      log_line("dvd", "the disc's files folder %s is missing", source.c_str());
  }
  return g_root;
}
}  // namespace

void dvd_open_by_walking(bool on) { g_openat2.store(!on, std::memory_order_relaxed); }

void dvd_set_root(const std::string& game_folder) {
  game_files_root_publish(game_folder + "/files");
  std::lock_guard lk(g_mtx);
  g_root_source.clear();
  g_root.clear();
  current_root();
  g_files.clear();
  ++g_generation;
  drop_queued();
  g_inflight.clear();
  g_last_done_tick = 0;
  g_refusals.clear();
}

std::string dvd_shown_name(const std::string& name) {
  return name.empty() ? "(an empty name)" : name;
}

std::optional<std::string> dvd_find(const std::string& name, std::string* why) {
  const auto missing = [why](const char* reason) {
    if (why) *why = reason;
    return std::nullopt;
  };
  std::string root;
  {
    std::lock_guard lk(g_mtx);
    root = current_root();
  }
  if (root.empty()) return missing("no disc");
  std::vector<std::string> parts;
  std::string cur;
  auto flush = [&]() -> bool {
    if (cur == "..") {
      if (parts.empty()) return false;
      parts.pop_back();
    } else if (!cur.empty() && cur != ".") {
      parts.push_back(cur);
    }
    cur.clear();
    return true;
  };
  for (char ch : name) {
    if (ch == '/' || ch == '\\') {
      if (!flush()) return missing("outside the disc, not found");
    } else {
      cur.push_back(ch);
    }
  }
  if (!flush()) return missing("outside the disc, not found");
  if (parts.empty()) return missing("not found");
  std::string path = root;
  for (const std::string& p : parts) {
    std::string next = path + "/" + p;
    struct stat st;
    if (::lstat(next.c_str(), &st) != 0) {
      std::string alt = find_nocase(path, p);
      if (alt.empty()) return missing("not found");
      next = path + "/" + alt;
    }
    path = next;
  }
  std::string real = real_path(path);
  struct stat st;
  if (real.empty() || real.compare(0, root.size() + 1, root + "/") != 0)
    return missing("outside the disc, not found");
  if (::stat(real.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return missing("not a file");
  return real;
}

int dvd_open_found(const std::string& path, struct stat* st, std::string* why) {
  const auto fail = [why](const std::string& reason) {
    *why = reason;
    return -1;
  };
  const int fd = open_no_links(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    const int err = errno;
    if (err == ELOOP || err == ENOTDIR)
      return fail(
          "changed since it was looked up (a link, not followed, or a file where a folder was)");
    return fail("the open failed (" + errno_text(err) + ")");
  }
  if (::fstat(fd, st) != 0 || !S_ISREG(st->st_mode)) {
    ::close(fd);
    return fail("not a file");
  }
  const int fl = ::fcntl(fd, F_GETFL);
  if (fl < 0 || ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) != 0) {
    const int err = errno;
    ::close(fd);
    return fail("the open failed (" + errno_text(err) + ")");
  }
  return fd;
}

std::optional<std::string> dvd_resolve(const std::string& name) {
  std::string why;
  std::optional<std::string> path = dvd_find(name, &why);
  if (!path) log_refusal(dvd_shown_name(name) + ": " + why);
  return path;
}

bool dvd_read_pending(uint32_t file_info) {
  std::lock_guard lk(g_mtx);
  for (const RequestPtr& r : g_inflight)
    if (r->file_info == file_info && !r->canceled) return true;
  return false;
}

void hle_DVDInit() {
  std::lock_guard lk(g_mtx);
  ++g_generation;
  g_last_done_tick = 0;
  drop_queued();
  g_inflight.clear();
}

uint32_t hle_DVDOpen(uint32_t name, uint32_t file_info) {
  std::string n;
  for (uint32_t a = name; n.size() <= kNameMax; ++a) {
    uint8_t ch = R8(a);
    if (!ch) break;
    n.push_back(char(ch));
  }
  if (n.size() > kNameMax) {
    // Cut, it could name another file.
    log_line("dvd", "%s...: a name longer than %u bytes, not opened", n.substr(0, 64).c_str(),
             kNameMax);
    return 0;
  }
  auto path = dvd_resolve(n);
  if (!path) return 0;
  auto file = std::make_shared<OpenFile>();
  struct stat st;
  std::string why;
  file->fd = dvd_open_found(*path, &st, &why);
  if (file->fd < 0) {
    log_refusal(*path + ": " + why + ": not opened");
    return 0;
  }
  if (st.st_size > dvd::kMaxFileSize) {
    log_refusal(n + ": " + std::to_string(st.st_size) + " bytes, more than the drive reads (" +
                std::to_string(dvd::kMaxFileSize) + "): not opened");
    return 0;
  }
  file->file_info = file_info;
  file->path = *path;
  uint32_t number;
  {
    std::lock_guard lk(g_mtx);
    number = take_number();
    if (number) g_files[number - 1].file = std::move(file);
  }
  if (!number) {
    log_refusal(n + ": " + std::to_string(dvd::kMaxOpenFiles) +
                " files are open, the most the drive holds: not opened");
    return 0;
  }
  W32(file_info + dvd::file_info::kState, uint32_t(dvd::kStateEnd));
  W32(file_info + dvd::file_info::kLength, uint32_t(st.st_size));
  W32(file_info + dvd::file_info::kFile, number);
  W32(file_info + dvd::file_info::kTransferred, 0);
  return 1;
}

uint32_t hle_DVDClose(uint32_t file_info) {
  {
    // A read in flight keeps the descriptor until it has finished.
    std::lock_guard lk(g_mtx);
    if (Slot* s = slot_of(file_info)) *s = Slot{};
  }
  W32(file_info + dvd::file_info::kFile, 0);
  return 1;
}

uint32_t hle_DVDReadAsyncPrio(uint32_t file_info, uint32_t addr, uint32_t length, uint32_t offset,
                              uint32_t callback, uint32_t prio) {
  (void)prio;
  auto r = std::make_shared<Request>();
  {
    std::lock_guard lk(g_mtx);
    Slot* s = slot_of(file_info);
    if (!s) {
      log_line("dvd", "read of a file that is not open (%08X)", file_info);
      return 0;
    }
    s->canceled = 0;
    r->file = s->file;
    r->path = s->file->path;
    r->generation = g_generation;
    r->number = g_next_request++;
    r->file_info = file_info;
    r->addr = addr;
    r->length = length;
    r->offset = offset;
    r->callback = callback;
    g_inflight.push_back(r);
    g_queue.push_back(r);
    if (!g_worker_started) {
      g_worker_started = true;
      std::thread(worker_main).detach();
    }
  }
  W32(file_info + dvd::file_info::kState, uint32_t(dvd::kStateBusy));
  W32(file_info + dvd::file_info::kTransferred, 0);
  W32(file_info + dvd::file_info::kCallback, callback);
  W32(file_info + dvd::file_info::kRequest, r->number);
  g_cv.notify_one();
  if (clock_mode() == ClockMode::Virtual) {
    // The drive serves one read at a time: this one ends after the one before it.
    uint64_t now = clock_now();
    uint64_t start = g_last_done_tick > now ? g_last_done_tick : now;
    uint64_t at = start + kSeekTicks + uint64_t(length) * kTimeBaseHz / kBytesPerSecond;
    g_last_done_tick = at;
    clock_at(at, [r] {
      {
        std::unique_lock lk(g_mtx);
        g_done_cv.wait(lk, [&] { return r->done; });
      }
      post_irq([r](Ctx* c) { dvd_complete(c, r); });
    });
  }
  return 1;
}

uint32_t hle_DVDCancel(uint32_t file_info) {
  std::lock_guard lk(g_mtx);
  for (const RequestPtr& r : g_inflight)
    if (r->file_info == file_info) r->canceled = true;
  if (Slot* s = slot_of(file_info)) s->canceled = ++g_cancels;
  W32(file_info + dvd::file_info::kState, uint32_t(dvd::kStateCanceled));
  return 1;
}

uint32_t hle_dvd_drive_state_query() {
  std::lock_guard lk(g_mtx);
  for (const RequestPtr& r : g_inflight)
    if (!r->canceled) return 1;
  return 0;
}
