#pragma once
// A line of CTB.TXT: its fixed width, and the record types its columns 1-3 name. What the
// layouts, the builders and the line reader all speak of.

#include <array>
#include <cstdint>
#include <string_view>

namespace generator {

inline constexpr int kLineWidth = 1200;
using Line = std::array<char, kLineWidth>;
inline std::string_view lineView(const Line& line) { return {line.data(), line.size()}; }

// The record types of CTB.TXT, each by its number; 520/530/540 share the layouts of 080/090/100.
enum class RecordType : std::uint16_t {
  k070 = 70,
  k080 = 80,
  k090 = 90,
  k100 = 100,
  k500 = 500,
  k506 = 506,
  k520 = 520,
  k530 = 530,
  k540 = 540,
  k550 = 550,
};
inline constexpr std::array kRecordTypes{RecordType::k070, RecordType::k080, RecordType::k090, RecordType::k100,
                                         RecordType::k500, RecordType::k506, RecordType::k520, RecordType::k530,
                                         RecordType::k540, RecordType::k550};
// The three digits of columns 1-3 ("080").
std::string_view typeCode(RecordType type);
// The record type of columns 1-3, or false for a text that is none.
bool recordTypeOf(std::string_view code, RecordType& type);

}  // namespace generator
