// Text files the system tests read, built here so that the fuzz targets of the same readers
// start from them too.
#pragma once
#include <string>

namespace sample_files {
// A boot script: lines ended by CR LF, LF and the end of the file, an empty line among them.
inline std::string boot_script() { return "frontend\r\n\r\nmode 8 1\nlast line"; }
// One line too long for the store, then more lines than it holds.
inline std::string boot_script_over_the_limits() {
  std::string text = std::string(200, 'x') + "\n";
  for (int i = 0; i < 70; ++i) text += "line" + std::to_string(i) + "\n";
  return text;
}
// Lines ended every way the line reader knows, an empty one and a last one without an end.
inline std::string line_file() { return "one\r\ntwo\n\rthree\nfour\rlongerline\n\nlast"; }
// Tokens of several kinds across lines, a comment line and a last token without a line end.
inline std::string token_file() { return "alpha 12 -3.5\r\n; a comment\n\tname 0x1F\nlast"; }
// Numbers, a separator, sets, characters and a percent sign on one line.
inline std::string token_formats_file() { return "7 8 9 10 11 12 13 | abc,def xyz 5%"; }
// A NUL inside the text.
inline std::string token_file_with_nul() { return std::string("ab 12\0cd 34", 11); }
// A number of 128 digits, another number, a word of 300 characters and a last word.
inline std::string long_token_file() {
  return std::string(126, '0') + "12 34 " + std::string(300, 'w') + " end";
}
// A file-set list: a comment, a full record, an empty line, one without set names and one with
// more names than a record keeps.
inline std::string file_set_list() {
  return "; demo sets\n"
         "stage1.def shared1 setA setB\r\n"
         "\n"
         "stage2.def shared2\n"
         "stage3.def s3 n1 n2 n3 n4 n5 n6\n";
}
// The data of a resource-set file (kept whole by the set).
inline std::string set_file() { return "set data"; }
}  // namespace sample_files
