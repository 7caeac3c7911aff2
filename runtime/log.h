// The run's log: tagged lines ("[tag] text"), standard error until a file is opened. A log
// stream that fails a write (a full file system) gives way to standard error, with a "[log]" line
// that names the file and the reason, followed by the line that failed.
#pragma once
#include <cstdio>
#include <string>

// Opens `path` for appending as the log (line-buffered); false if it cannot be opened.
bool log_open_file(const std::string& path);
// Opens a fresh log at `path` for this run: a regular file already there is first renamed to
// `previous` (replacing it). False, with nothing renamed, when `path` exists but is not a
// regular file or its folder cannot be written.
bool log_open_run_file(const std::string& path, const std::string& previous);
// Uses an already open stream (tests capture the log this way); nullptr means standard error.
void log_set_stream(FILE* f);
FILE* log_stream();
// Writes one line "[tag] text" (a newline is added when the text has none).
void log_line(const char* tag, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void log_text(const char* tag, const std::string& text);
void log_flush();
