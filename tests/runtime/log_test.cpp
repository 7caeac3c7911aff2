#include "runtime/log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "runtime/program.h"
#include "tests/support/temp_dir.h"

namespace {
namespace fs = std::filesystem;

// The log sent to a memory stream for the length of a scope.
class MemoryLog {
 public:
  MemoryLog() : f_(open_memstream(&buf_, &len_)) { log_set_stream(f_); }
  ~MemoryLog() {
    log_set_stream(nullptr);
    std::fclose(f_);
    std::free(buf_);
  }
  MemoryLog(const MemoryLog&) = delete;
  MemoryLog& operator=(const MemoryLog&) = delete;
  std::string text() {
    log_flush();
    std::fflush(f_);
    return std::string(buf_, len_);
  }

 private:
  char* buf_ = nullptr;
  size_t len_ = 0;
  FILE* f_;
};

TEST(RuntimeLogTest, LinesAreTaggedAndEndInOneNewline) {
  MemoryLog log;
  log_line("setup", "loaded %d sections at %08X", 3, 0x80300100u);
  log_line("OSReport", "already ends\n");
  log_text("mmio", std::string(3000, 'x'));  // longer than the formatting buffer
  EXPECT_EQ(log.text(), "[setup] loaded 3 sections at 80300100\n[OSReport] already ends\n[mmio] " +
                            std::string(3000, 'x') + "\n");
}

// What is not printable is escaped where lines are written, whatever wrote them; UTF-8 text
// (a user's folder name) stays readable.
TEST(RuntimeLogTest, WhatIsNotPrintableIsEscaped) {
  struct Case {
    const char* what;
    std::string text, logged;
  } cases[] = {
      {"printable ASCII", "folder /a b/c~d", "folder /a b/c~d"},
      {"a terminal's clear-screen sequence", "game\x1b[2J", "game\\x1B[2J"},
      {"a carriage return", "a\rb", "a\\x0Db"},
      {"a bell and a NUL", std::string("x\x07y\0z", 5), "x\\x07y\\x00z"},
      {"a tab is kept", "a\tb", "a\tb"},
      {"DEL", "a\x7f", "a\\x7F"},
      {"UTF-8 of two, three and four bytes", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x99\x82",
       "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x99\x82"},
      {"the last character below U+0800 and the first above U+FFFF", "\xdf\xbf\xf0\x90\x80\x80",
       "\xdf\xbf\xf0\x90\x80\x80"},
      {"a C1 control in UTF-8 (CSI)",
       "\xc2\x9b"
       "2J",
       "\\xC2\\x9B2J"},
      {"the first character past the C1 controls", "\xc2\xa0", "\xc2\xa0"},
      {"a lone continuation byte", "\x80", "\\x80"},
      {"a lead byte cut by the end", "ab\xc3", "ab\\xC3"},
      {"a lead byte before a plain byte",
       "\xc3"
       "A",
       "\\xC3A"},
      {"an overlong two-byte form", "\xc0\x80", "\\xC0\\x80"},
      {"an overlong three-byte form", "\xe0\x80\xaf", "\\xE0\\x80\\xAF"},
      {"a surrogate", "\xed\xa0\x80", "\\xED\\xA0\\x80"},
      {"past U+10FFFF", "\xf4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
      {"a byte that begins nothing", "\xff\xfe", "\\xFF\\xFE"},
  };
  for (const Case& c : cases) {
    MemoryLog log;
    log_text("dvd", c.text);
    EXPECT_EQ(log.text(), "[dvd] " + c.logged + "\n") << c.what;
    EXPECT_EQ(log_escaped(c.text), c.logged) << c.what;
  }
}

// A newline inside a line begins a continuation line, indented, so that text from outside
// cannot begin a line of its own that looks like the program's.
TEST(RuntimeLogTest, InnerLinesAreIndentedUnderTheirLine) {
  struct Case {
    std::string text, logged;
  } cases[] = {
      {"first\nsecond", "[setup] first\n  second\n"},
      {"x\n[setup] stopping after 1 frames", "[setup] x\n  [setup] stopping after 1 frames\n"},
      {"a\n\nb\n", "[setup] a\n\n  b\n"},
      {"a\n", "[setup] a\n"},
  };
  for (const Case& c : cases) {
    MemoryLog log;
    log_text("setup", c.text);
    EXPECT_EQ(log.text(), c.logged) << c.text;
  }
}

// Standard error sent to a temporary file for the length of a scope.
class StderrCapture {
 public:
  StderrCapture() : file_(std::tmpfile()), saved_(dup(2)) {
    std::fflush(stderr);
    dup2(fileno(file_), 2);
  }
  ~StderrCapture() {
    std::fflush(stderr);
    dup2(saved_, 2);
    close(saved_);
    std::fclose(file_);
  }
  StderrCapture(const StderrCapture&) = delete;
  StderrCapture& operator=(const StderrCapture&) = delete;
  std::string text() {
    std::fflush(stderr);
    std::string s;
    std::rewind(file_);
    for (int ch; (ch = std::fgetc(file_)) != EOF;) s += char(ch);
    return s;
  }

 private:
  FILE* file_;
  int saved_;
};

// The messages for the user on standard error go by the same rules, under one program name.
TEST(RuntimeLogTest, MessagesOnStandardErrorAreEscapedUnderTheProgramName) {
  log_set_stream(nullptr);
  StderrCapture err;
  log_terminal("game folder /g\x1b]0;x\x07 does not exist\nPass the folder");
  log_flush();
  EXPECT_EQ(err.text(),
            "dunmarrow: game folder /g\\x1B]0;x\\x07 does not exist\n  Pass the folder\n");
  log_set_stream(nullptr);
}

// A log file that cannot take a line (/dev/full: a full file system) gives way to standard
// error, which gets the reason, the line that failed and every line after it.
TEST(RuntimeLogTest, AFileThatFailsAWriteGivesWayToStandardError) {
  ASSERT_TRUE(log_open_file("/dev/full"));
  StderrCapture err;
  log_line("setup", "first %d", 1);
  log_line("setup", "second");
  log_flush();
  EXPECT_EQ(log_stream(), stderr);
  EXPECT_EQ(err.text(),
            "[log] cannot write /dev/full (No space left on device): the log goes on on standard "
            "error\n[setup] first 1\n[setup] second\n");
  log_set_stream(nullptr);
}

// Lines "A", "B", ... as log_text writes them under tag t; '|' stands for a flush.
std::string written(const std::string& script) {
  MemoryLog log;
  for (char ch : script) {
    if (ch == '|')
      log_flush();
    else
      log_text("t", std::string(1, ch));
  }
  return log.text();
}
std::string lines(const std::string& letters) {
  std::string out;
  for (char ch : letters) out += std::string("[t] ") + ch + "\n";
  return out;
}
std::string came(int group, int times) {
  return "[log] the last " + (group == 1 ? std::string("line") : std::to_string(group) + " lines") +
         " came " + std::to_string(times) + " more times\n";
}

// A line, or a group of lines, that comes again right after itself is written once and then
// counted, until another line comes or the log is flushed.
TEST(RuntimeLogTest, RepeatedLinesAreCounted) {
  struct Case {
    const char* what;
    std::string script, logged;
  } cases[] = {
      {"different lines", "ABCA", lines("ABCA")},
      {"a line twice is written twice", "AAB", lines("AAB")},
      {"a line three times", "AAAB", lines("A") + came(1, 2) + lines("B")},
      {"at the end of the log", "BAAAA", lines("BA") + came(1, 3)},
      {"two lines taking turns", "ABABABC", lines("AB") + came(2, 2) + lines("C")},
      {"a group once again is written again", "ABABC", lines("ABABC")},
      {"a group that breaks off inside a round", "ABABABAC",
       lines("AB") + came(2, 2) + lines("AC")},
      {"a group once again that breaks off", "ABABAC", lines("ABABAC")},
      {"the longest group",
       "ABCDEFGH"
       "ABCDEFGH"
       "ABCDEFGH"
       "Z",
       lines("ABCDEFGH") + came(8, 2) + lines("Z")},
      {"a group longer than that",
       "ABCDEFGHI"
       "ABCDEFGHI"
       "ABCDEFGHI",
       lines("ABCDEFGHI"
             "ABCDEFGHI"
             "ABCDEFGHI")},
      {"a flush says the count", "AAA|AAA", lines("A") + came(1, 2) + lines("A") + came(1, 2)},
      {"lines after a count start anew", "AAABAB", lines("A") + came(1, 2) + lines("BAB")},
  };
  for (const Case& c : cases) EXPECT_EQ(written(c.script), c.logged) << c.what;
}

// Whatever comes, the log with its counts read back gives every line in its order.
TEST(RuntimeLogTest, CountedLinesReadBackAsTheyCame) {
  std::mt19937 rng(20240611);
  for (int round = 0; round < 40; ++round) {
    // Runs of a few short patterns, so that repetitions of every length come, broken off
    // anywhere.
    std::string script;
    while (script.size() < 400) {
      std::string pattern;
      const int len = 1 + int(rng() % 10);
      for (int i = 0; i < len; ++i) pattern += char('A' + rng() % 4);
      const int times = 1 + int(rng() % 5);
      for (int i = 0; i < times; ++i) script += pattern;
      script.resize(script.size() - rng() % pattern.size());
      if (rng() % 4 == 0) script += '|';
    }
    const std::string text = written(script);
    std::vector<std::string> back;
    for (size_t at = 0; at < text.size();) {
      const size_t nl = text.find('\n', at);
      const std::string line = text.substr(at, nl - at);
      at = nl + 1;
      int group = 0, times = 0;
      if (std::sscanf(line.c_str(), "[log] the last %d lines came %d more times", &group, &times) ==
              2 ||
          (std::sscanf(line.c_str(), "[log] the last line came %d more times", &times) == 1 &&
           (group = 1))) {
        ASSERT_LE(size_t(group), back.size()) << line;
        const std::vector<std::string> last(back.end() - group, back.end());
        for (int i = 0; i < times; ++i) back.insert(back.end(), last.begin(), last.end());
      } else {
        back.push_back(line);
      }
    }
    std::vector<std::string> want;
    for (char ch : script)
      if (ch != '|') want.push_back(std::string("[t] ") + ch);
    ASSERT_EQ(back, want) << script << "\n" << text;
  }
}

// A stream takes one run's lines up to the cap; then one line says that the rest is dropped, and
// nothing more comes, on the log as on standard error.
TEST(RuntimeLogTest, OneRunsLinesStopAtTheCap) {
  const std::string dropped =
      "[log] this run's lines have reached 16 MiB: the rest of them are dropped\n";
  for (bool terminal : {false, true}) {
    std::string text;
    {
      MemoryLog log;
      StderrCapture err;
      if (terminal) log_set_stream(nullptr);
      // Distinct lines, so that none is counted as a repetition.
      const std::string pad(100, '.');
      uint64_t sent = 0;
      for (int i = 0; sent <= kLogCapBytes; ++i) {
        const std::string line = "line " + std::to_string(i) + pad;
        if (terminal)
          log_terminal(line);
        else
          log_text("t", line);
        sent += line.size();
      }
      for (int i = 0; i < 3; ++i) log_line("t", "after the cap %d", i);
      text = terminal ? err.text() : log.text();
      log_set_stream(nullptr);
    }
    ASSERT_GE(text.size(), dropped.size()) << terminal;
    EXPECT_LE(text.size(), kLogCapBytes + dropped.size()) << terminal;
    EXPECT_GT(text.size(), kLogCapBytes - 200) << terminal;
    EXPECT_EQ(text.substr(text.size() - dropped.size()), dropped) << terminal;
    EXPECT_EQ(text.find("after the cap"), std::string::npos) << terminal;
  }
}

// What is at the log's name (beside the executable, or in the temporary folder) is never followed
// or written through: the log is a new file renamed there, and the previous one is kept.
TEST(RuntimeLogTest, TheRunsLogIsANewFileAtItsName) {
  enum class There { Nothing, File, DanglingLink, LinkToAFile, HardLink, Folder };
  struct Case {
    const char* what;
    There there;
    bool opened;
  } cases[] = {
      {"nothing", There::Nothing, true},
      {"the previous run's log", There::File, true},
      {"a dangling symlink", There::DanglingLink, true},
      {"a symlink to a file elsewhere", There::LinkToAFile, true},
      {"a hard link to a file elsewhere", There::HardLink, true},
      {"a folder", There::Folder, false},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::string path = dir / "dunmarrow.log", previous = dir / "dunmarrow.old.log";
    const std::string outside = dir / "elsewhere/kept.txt";
    fs::create_directories(dir / "elsewhere");
    if (c.there == There::LinkToAFile || c.there == There::HardLink)
      write_file(outside, {'k', 'e', 'p', 't'});
    switch (c.there) {
      case There::Nothing:
        break;
      case There::File:
        write_file(path, {'o', 'l', 'd'});
        break;
      case There::DanglingLink:
      case There::LinkToAFile:
        fs::create_symlink(outside, path);
        break;
      case There::HardLink:
        fs::create_hard_link(outside, path);
        break;
      case There::Folder:
        fs::create_directory(path);
        break;
    }
    const bool opened = log_open_run_file(path, previous);
    EXPECT_EQ(opened, c.opened) << c.what;
    if (opened) {
      log_line("setup", "this run");
      log_flush();
    }
    log_set_stream(nullptr);
    if (c.there == There::LinkToAFile || c.there == There::HardLink) {
      EXPECT_EQ(read_text(outside), "kept") << c.what;
    } else {
      EXPECT_FALSE(fs::exists(outside)) << c.what << ": the link's target was created";
    }
    if (!opened) {
      EXPECT_TRUE(fs::is_directory(path)) << c.what;
      EXPECT_FALSE(fs::exists(fs::symlink_status(previous))) << c.what;
      continue;
    }
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path))) << c.what;
    EXPECT_EQ(read_text(path), "[setup] this run\n") << c.what;
    if (c.there == There::File) {
      EXPECT_EQ(read_text(previous), "old") << c.what;
    }
    if (c.there == There::Nothing) {
      EXPECT_FALSE(fs::exists(previous)) << c.what;
    }
    // Nothing else is left in the folder.
    size_t entries = 0;
    for (const fs::directory_entry& e : fs::directory_iterator(dir.path())) {
      (void)e;
      ++entries;
    }
    EXPECT_EQ(entries, c.there == There::Nothing ? 2u : 3u) << c.what;
  }
}

// The temporary folder's log, when the executable's folder cannot hold one, does not follow a
// dangling symlink either.
TEST(RuntimeLogTest, TheTemporaryFolderLogDoesNotFollowALink) {
  TempDir exe, temp;
  fs::create_directory(exe / "dunmarrow.log");
  fs::create_directories(temp / "elsewhere");
  fs::create_symlink(temp / "elsewhere/made.txt", temp / "dunmarrow.log");
  const char* saved = std::getenv("TMPDIR");
  const std::string saved_value = saved ? saved : "";
  setenv("TMPDIR", temp.path().c_str(), 1);
  const std::string opened = program_open_log(exe.path());
  log_line("setup", "in the temporary folder");
  log_set_stream(nullptr);
  if (saved)
    setenv("TMPDIR", saved_value.c_str(), 1);
  else
    unsetenv("TMPDIR");
  EXPECT_EQ(opened, temp / "dunmarrow.log");
  EXPECT_FALSE(fs::exists(temp / "elsewhere/made.txt"));
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(temp / "dunmarrow.log")));
  EXPECT_EQ(read_text(temp / "dunmarrow.log"), "[setup] in the temporary folder\n");
}
}  // namespace
