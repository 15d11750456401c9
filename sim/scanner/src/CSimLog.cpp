/*
 * Keeps a bounded history of transactions and a separate list of protocol errors. Begin adds an
 * entry and returns a reference through which the caller fills in the outcome, and an error raised
 * meanwhile is tied to it by serial number. Format prints the latest entries, then the errors.
 */
#include "CSimLog.h"

#include <cstdio>

using KoraSim::Kind;
using KoraSim::Transaction;

void CSimLog::Clear() {
  mEntries.clear();
  mErrors.clear();
}

Transaction& CSimLog::Begin(Kind kind, UInt64 micros) {
  // Only entries are dropped when full, so an error may name a serial no longer listed.
  if (mEntries.size() >= kCapacity) mEntries.pop_front();
  mEntries.emplace_back();
  Transaction& t = mEntries.back();
  // Clear leaves mSerial alone, so numbers are not reused after it.
  t.serial = ++mSerial;
  t.kind = kind;
  t.micros = micros;
  return t;
}

void CSimLog::ProtocolError(const std::string& what) {
  char where[32];
  std::snprintf(where, sizeof where, "#%u: ", unsigned(mSerial));
  mErrors.push_back(where + what);
}

std::vector<Transaction> CSimLog::Entries() const { return {mEntries.begin(), mEntries.end()}; }

void CSimLog::Keep(Transaction& t, const void* data, size_t n) {
  if (!data) return;
  const UInt8* b = static_cast<const UInt8*>(data);
  t.data.assign(b, b + (n < kDataBytes ? n : kDataBytes));
}

std::string CSimLog::Format(size_t last) const {
  // Indexed by the value of Kind, so the names must stay in the enum's order.
  static const char* const kKinds[] = {"open", "close", "cmd", "read", "write"};
  std::string out;
  // With 10 entries and last = 3 this starts at 7; the test keeps the unsigned subtraction from
  // wrapping.
  size_t from = mEntries.size() > last ? mEntries.size() - last : 0;
  for (size_t i = from; i < mEntries.size(); ++i) {
    const Transaction& t = mEntries[i];
    char line[160];
    int n = std::snprintf(line, sizeof line, "#%u %s %s sel=%02X", unsigned(t.serial), kKinds[int(t.kind)],
                          t.ok ? "ok  " : "FAIL", t.selected);
    if (t.kind == Kind::Command)
      n += std::snprintf(line + n, sizeof line - size_t(n), " %02X %02X value=%04X index=%04X len=%u", t.requestType,
                         t.request, t.value, t.index, unsigned(t.length));
    else if (t.kind == Kind::Read || t.kind == Kind::Write)
      n += std::snprintf(line + n, sizeof line - size_t(n), " asked=%u moved=%u pad=%u", unsigned(t.asked),
                         unsigned(t.moved), unsigned(t.padding));
    out += line;
    // With 20 bytes kept, 16 are printed and the dots mark the rest.
    size_t shown = t.data.size() < 16 ? t.data.size() : 16;
    if (shown) out += " [";
    for (size_t k = 0; k < shown; ++k) {
      char hex[4];
      std::snprintf(hex, sizeof hex, k ? " %02X" : "%02X", t.data[k]);
      out += hex;
    }
    if (shown) out += t.data.size() > shown ? " ...]" : "]";
    out += "\n";
  }
  for (const std::string& e : mErrors) out += "protocol error " + e + "\n";
  return out;
}
