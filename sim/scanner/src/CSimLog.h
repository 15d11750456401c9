// The simulator's transaction log: every transfer with its data, plus the protocol errors a
// strict controller would have refused. A failing test prints the last exchanges.
#pragma once
#include <deque>
#include <string>
#include <vector>

#include "KoraSim.h"

class CSimLog {
 public:
  static constexpr size_t kCapacity = 100000;
  static constexpr size_t kDataBytes = 1024;  // bytes of a transfer kept in its entry

  void Clear();
  // A new entry; the reference stays valid until the next Begin.
  KoraSim::Transaction& Begin(KoraSim::Kind kind, UInt64 micros);
  void ProtocolError(const std::string& what);

  std::vector<KoraSim::Transaction> Entries() const;
  std::vector<std::string> Errors() const { return mErrors; }
  std::string Format(size_t last) const;

  static void Keep(KoraSim::Transaction& t, const void* data, size_t n);

 private:
  std::deque<KoraSim::Transaction> mEntries;
  std::vector<std::string> mErrors;
  UInt32 mSerial = 0;
};
