#include "generator/line.h"

namespace generator {

std::string_view typeCode(RecordType type) {
  switch (type) {
    case RecordType::k070: return "070";
    case RecordType::k080: return "080";
    case RecordType::k090: return "090";
    case RecordType::k100: return "100";
    case RecordType::k500: return "500";
    case RecordType::k506: return "506";
    case RecordType::k520: return "520";
    case RecordType::k530: return "530";
    case RecordType::k540: return "540";
    case RecordType::k550: return "550";
  }
  return "???";
}

bool recordTypeOf(std::string_view code, RecordType& type) {
  // Every line read comes here: the number of three digits, then whether it is a type.
  if (code.size() != 3) return false;
  int n = 0;
  for (char c : code) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  // From the end: the 550 lines, nearly all of a file, are found first.
  for (std::size_t i = kRecordTypes.size(); i-- > 0;) {
    if (static_cast<int>(kRecordTypes[i]) == n) {
      type = kRecordTypes[i];
      return true;
    }
  }
  return false;
}

}  // namespace generator
