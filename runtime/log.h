// The run's log: tagged lines ("[tag] text"), standard error until a file is opened. A log
// stream that fails a write (a full file system) gives way to standard error, with a "[log]" line
// that names the file and the reason, followed by the line that failed.
//
// Every line the program writes, to the log file or to standard error (the log there, and the
// messages for the user), goes through here under the same three rules, since lines show what
// came from outside (folder and file names, the game's own text):
// - What is not printable is escaped as \xNN: control bytes (but a newline or a tab), DEL, the
//   C1 controls and every byte that is not part of a well-formed UTF-8 character; UTF-8 text
//   stays as it is. A newline inside a line's text begins a continuation line, indented by two
//   spaces, so that only the first line of each begins with a tag.
// - A line, or a group of up to kLogRepeatGroup lines, that comes again right after itself is
//   written once; when another line comes (or at a flush) one line says how often it came:
//   "[log] the last line came N more times" ("the last K lines came N more times"). A line that
//   comes twice is written twice.
// - A stream takes at most kLogCapBytes of one run's lines: then one "[log]" line says that the
//   rest is dropped, and nothing more is written to it.
// The fatal signals' status dump (status.h) is written to the stream directly, past the cap too.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

inline constexpr uint64_t kLogCapBytes = 16ull << 20;
inline constexpr size_t kLogRepeatGroup = 8;

// Opens `path` for appending as the log (line-buffered); false if it cannot be opened.
bool log_open_file(const std::string& path);
// Opens a fresh log at `path` for this run: a new file is made beside it and renamed to `path`,
// so that nothing at `path` is followed or written through (a symlink, dangling or not, or a hard
// link); a regular file or a symlink there is first renamed to `previous` (replacing it). False,
// with nothing renamed, when something else is at `path` (a folder) or its folder cannot be
// written.
bool log_open_run_file(const std::string& path, const std::string& previous);
// Uses an already open stream (tests capture the log this way); nullptr means standard error.
// The stream starts afresh: nothing of it counted towards the cap, no line to repeat.
void log_set_stream(FILE* f);
FILE* log_stream();
// Writes one line "[tag] text" (a newline is added when the text has none).
void log_line(const char* tag, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void log_text(const char* tag, const std::string& text);
// Writes lines that carry their tags already ("[tag] text\n" each; a status dump).
void log_tagged_lines(const std::string& lines);
// A message for the user on standard error: "dunmarrow: MESSAGE".
void log_terminal(const std::string& message);
// Writes out what a repetition holds back, then flushes the streams.
void log_flush();

// `text` with what is not printable escaped as above; newlines and tabs kept.
std::string log_escaped(std::string_view text);
