#pragma once
// What the console's read-back commands share to show a line of CTB.TXT as the line reader reads
// it: field names, columns, values as UTF-8, and where the file is.

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "generator/line_reader.h"
#include "legacy/file_io.h"

namespace cli {

// The field's name (CODEMP, VALOR, ...); "tipo" for columns 1-3; "fixo", "brancos" or "zeros" for
// a fixed field.
std::string fieldName(const generator::ReadField& field);
// "4-8", or "109" for a field of one column.
std::string columnsText(int first, int width);
// Windows-1252 bytes as UTF-8, without trailing blanks, control characters escaped as the log
// escapes them (\x1B): a text from the file never moves the terminal or ends a sentence.
std::string shownValue(std::string_view text);
// The record type of columns 1-3, or those columns in parentheses when they are none.
std::string typeText(const generator::ReadLine& line);
// A path that names a directory means the CTB.TXT in it; any other path (a file, nothing, a path
// that cannot be checked) stands as given, for the open to say what is wrong with it.
std::string integrationFilePath(const std::string& fileOrDirectory, legacy::FileIo& io);
// The file opened for reading, or nullptr after saying why on stderr.
std::unique_ptr<legacy::ReadFile> openIntegrationFile(const std::string& path, legacy::FileIo& io);
// True when the line did not end in CR LF.
bool lineEndFault(const generator::ReadLine& line);

}  // namespace cli
