#pragma once
// What a read (or the run over it) found odd and read past, as data: the kind, the file, the
// record, the column and the value. The sentence the operator reads is written in one place,
// describe(); tests look at the finding, not at words.

#include <cstdint>
#include <string>
#include <vector>

namespace legacy {

struct Finding {
  enum class Kind {
    // A record of a table, while it is read.
    BadNumber,       // a number column that is not a number: read as 0
    BadDate,         // a date column that is not a date: read as no date
    LostCharacters,  // text bytes without a Windows-1252 equivalent (detail: those bytes): '?'
    DeletionFlag,    // a deletion flag that is neither blank nor '*' (detail: the flag): read as live
    // A table's header, once per file and run.
    CountMismatch,   // counts: the header's count, the whole records in the file, bytes beyond, the most read
    WideColumn,      // counts: the column's width in the file, the declared width
    // A field of a line being built, and the company register.
    FieldNegative,   // written with its sign
    FieldOverflow,   // does not fit its columns: written as #
    FieldOddText,    // a text read as a number held other characters: only the digits are read
    FieldLineBreak,  // a text held CR or LF: written as a space
    DuplicateCode,   // counts: the record that held the same company code
    CodeTooLarge,    // a company code over five digits: the company's directory is not read
  };
  Kind kind;
  std::string file;
  std::uint64_t record = 0;  // physical record number from 1; 0 for the header
  std::string column;        // column (or field) name; empty when the finding is not about one
  std::string value;         // the value as the log shows it (UTF-8, controls escaped)
  std::string detail;        // raw bytes the kind names (LostCharacters, DeletionFlag)
  std::vector<std::uint64_t> counts;
  bool operator==(const Finding&) const = default;
};

// The operator's sentence for a finding (UTF-8, Portuguese), without the "Aviso: " of the log.
std::string describe(const Finding& finding);

}  // namespace legacy
