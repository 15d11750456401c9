// The motor slope tables, transcribed. A ramp is n words: flat (n x v), falling by a fixed
// step, falling on a straight line rounded to the nearest word (halves upward), or stored
// word by word. Slope type 2 uses the tables of type 0; type 1 differs only where noted.
#include "SlopeTables.h"

#include <vector>

namespace {

// The three ramps stored word by word.
constexpr UInt16 kRamp2593[128] = {
    2593, 2579, 2565, 2551, 2537, 2523, 2509, 2495, 2480, 2466, 2452, 2438,
    2424, 2410, 2396, 2381, 2367, 2353, 2339, 2325, 2311, 2297, 2283, 2268,
    2254, 2240, 2226, 2212, 2198, 2184, 2169, 2155, 2141, 2127, 2113, 2099,
    2085, 2071, 2056, 2042, 2028, 2014, 2000, 1986, 1972, 1957, 1943, 1929,
    1915, 1901, 1887, 1873, 1859, 1844, 1830, 1816, 1802, 1788, 1774, 1760,
    1745, 1731, 1717, 1703, 1689, 1675, 1661, 1647, 1632, 1618, 1604, 1590,
    1576, 1562, 1548, 1533, 1519, 1505, 1491, 1477, 1463, 1449, 1435, 1420,
    1406, 1392, 1378, 1364, 1350, 1336, 1321, 1307, 1293, 1279, 1265, 1251,
    1237, 1223, 1208, 1194, 1180, 1166, 1152, 1138, 1124, 1109, 1095, 1081,
    1067, 1053, 1039, 1025, 1011, 996, 982, 968, 954, 940, 926, 912,
    897, 883, 869, 855, 841, 827, 813, 798,
};
// Stored because no formula in Expand gives it: a rounded line from 2257 to 1563 over 72 words
// would have 2228 at index 3, where the table has 2227. The declared length has to match the list,
// since missing words would become zeros.
constexpr UInt16 kRamp2257[72] = {
    2257, 2247, 2237, 2227, 2217, 2208, 2198, 2188, 2178, 2168, 2159, 2149,
    2139, 2129, 2119, 2110, 2100, 2090, 2080, 2070, 2061, 2051, 2041, 2031,
    2021, 2012, 2002, 1992, 1982, 1972, 1963, 1953, 1943, 1933, 1923, 1914,
    1904, 1894, 1884, 1874, 1865, 1855, 1845, 1835, 1825, 1816, 1806, 1796,
    1786, 1776, 1767, 1757, 1747, 1737, 1727, 1718, 1708, 1698, 1688, 1678,
    1669, 1659, 1649, 1639, 1629, 1620, 1610, 1600, 1590, 1580, 1571, 1563,
};
// The first step is 12 and the later ones 20 or 21, so neither a fixed step nor a straight line
// fits.
constexpr UInt16 kRamp2574[80] = {
    2574, 2562, 2542, 2522, 2502, 2482, 2462, 2442, 2422, 2402, 2381, 2361,
    2341, 2321, 2301, 2281, 2261, 2241, 2221, 2200, 2180, 2160, 2140, 2120,
    2100, 2080, 2060, 2039, 2019, 1999, 1979, 1959, 1939, 1919, 1899, 1879,
    1858, 1838, 1818, 1798, 1778, 1758, 1738, 1718, 1698, 1677, 1657, 1637,
    1617, 1597, 1577, 1557, 1537, 1516, 1496, 1476, 1456, 1436, 1416, 1396,
    1376, 1356, 1335, 1315, 1295, 1275, 1255, 1235, 1215, 1195, 1175, 1154,
    1134, 1114, 1094, 1074, 1054, 1034, 1014, 993,
};

enum class Form : UInt8 { None, Flat, Step, Line, Words };

// A compact recipe that Expand turns into n words. The form decides which fields count: first for
// Flat, first and step for Step, first and last for Line, words for Words. In the other forms last
// only records the final word.
struct Ramp {
  Form form;
  UInt16 n;
  UInt16 first;
  UInt16 last;
  UInt16 step;
  const UInt16* words;
};

constexpr Ramp None() { return {Form::None, 0, 0, 0, 0, nullptr}; }
constexpr Ramp Flat(UInt16 n, UInt16 v) { return {Form::Flat, n, v, v, 0, nullptr}; }
// Expand never reads b, so it has to be kept equal to a - (n - 1) x s by hand: By(44, 2519, 1960,
// 13) ends at 2519 - 43 x 13 = 1960.
constexpr Ramp By(UInt16 n, UInt16 a, UInt16 b, UInt16 s) { return {Form::Step, n, a, b, s, nullptr}; }
constexpr Ramp Line(UInt16 n, UInt16 a, UInt16 b) { return {Form::Line, n, a, b, 0, nullptr}; }
// The length comes from the array type and cannot disagree with the data. The ramp keeps only the
// address, so the array has to outlive it.
template <size_t N>
constexpr Ramp Words(const UInt16 (&w)[N]) { return {Form::Words, UInt16(N), w[0], w[N - 1], 0, w}; }

constexpr Ramp kR14 = By(128, 2576, 798, 14);
constexpr Ramp kA2593 = Words(kRamp2593);
constexpr Ramp kA2257 = Words(kRamp2257);
constexpr Ramp kA2574 = Words(kRamp2574);
// A fall of 1596 over 127 intervals is no whole step, so this needs the line form; word 1 is
// 2381.43, rounded to 2381.
constexpr Ramp kL2394 = Line(128, 2394, 798);

// Type 0, rows by connection type and bits, columns 2400, 1200, 600, 300, 150, 75, 0 dpi.
const Ramp kType0[2][4][7] = {
    {
        {Flat(10, 43049), Flat(10, 21525), Flat(10, 5753), kA2257, kA2593, kL2394, kR14},
        {Flat(10, 53092), Flat(10, 26546), Flat(10, 6770), By(44, 2519, 1960, 13), kR14, kR14, kR14},
        {Flat(10, 64767), Flat(10, 64575), Flat(10, 16314), Flat(10, 4701), Line(48, 2615, 1569), kL2394, kR14},
        {Flat(10, 64767), Flat(10, 64767), Flat(10, 29217), Flat(10, 4989), Line(48, 3205, 1923), kL2394, kR14},
    },
    {
        {Flat(10, 10600), Flat(10, 5300), By(30, 2512, 2222, 10), kA2593, kA2593, kR14, kR14},
        {Flat(10, 14253), Flat(10, 7126), By(30, 2512, 2222, 10), kR14, kR14, kR14, kR14},
        {Flat(10, 31803), Flat(10, 15903), Flat(10, 3978), By(28, 2499, 1986, 19), kA2574, kR14, kR14},
        {Flat(10, 32766), Flat(10, 21378), Flat(10, 5346), By(28, 2499, 1986, 19), kA2574, kR14, kR14},
    },
};

// Where type 1 differs from type 0.
Ramp Type1(int conn, int bits, int res) {
  // Combinations not caught by these tests fall through to type 0: USB 2.0 with 24 bits at 600 dpi
  // keeps its flat 3978.
  if (conn == 0) {
    if (bits <= 1 && res == 0) return Flat(10, 3563);
    if (bits <= 1 && res == 1) return Flat(10, 3570);
    if (bits >= 2 && res <= 2) return Flat(10, 3563);
  } else {
    if (res <= 1) return Flat(20, 3570);
    if (bits == 3 && res == 2) return Flat(10, 3563);
  }
  return kType0[conn][bits][res];
}

// 600 x 300 dpi, by connection type and bits, types 0 / 1 / 2.
const Ramp kSpecial[2][4][3] = {
    {
        {By(44, 2519, 1960, 13), By(44, 2519, 1960, 13), By(44, 2519, 1960, 13)},
        {Flat(10, 3385), Flat(10, 3385), Flat(10, 3385)},
        {Flat(10, 4989), Flat(10, 3563), Flat(10, 4989)},
        {Flat(10, 9999), Flat(10, 3563), Flat(10, 9999)},
    },
    {
        {kA2593, kA2593, kA2593},
        {By(92, 2528, 890, 18), By(92, 2528, 890, 18), By(92, 2528, 890, 18)},
        {By(28, 2499, 1986, 19), Flat(10, 3563), By(28, 2499, 1986, 19)},
        {Flat(10, 3741), Flat(10, 3741), Flat(10, 3741)},
    },
};

// Chipset slopes, slots 0-6, by type; three entries at the end stay empty.
const Ramp kSiSchip[3][7] = {
    {Flat(10, 3978), Flat(10, 5346), Flat(10, 7125), Flat(10, 9978), Flat(10, 15903), Flat(10, 21378), Flat(10, 64575)},
    {Flat(10, 3978), Flat(10, 5346), Flat(10, 7125), Flat(10, 3563), Flat(20, 3570), Flat(20, 3570), Flat(20, 3563)},
    {Flat(10, 3978), Flat(10, 5346), Flat(10, 7125), Flat(10, 9978), Flat(10, 15903), Flat(10, 21378), Flat(10, 64575)},
};

std::vector<UInt16> Expand(const Ramp& r) {
  std::vector<UInt16> w(r.n);
  for (UInt32 i = 0; i < r.n; ++i) {
    switch (r.form) {
      case Form::Flat: w[i] = r.first; break;
      case Form::Step: w[i] = UInt16(r.first - i * r.step); break;
      case Form::Line: {
        // a + (b - a) i / (n - 1), to the nearest integer with halves upward
        SInt64 num = SInt64(r.first) * (r.n - 1) + (SInt64(r.last) - r.first) * SInt64(i);
        // A Line needs n of at least 2, or den is 0. Adding den before dividing by 2 x den rounds
        // to nearest: for Line(48, 2615, 1569) at i = 1, num is 121859 and den 47, so 243765 / 94
        // gives 2593.
        SInt64 den = r.n - 1;
        w[i] = UInt16((2 * num + den) / (2 * den));
        break;
      }
      case Form::Words: w[i] = r.words[i]; break;
      case Form::None: break;
    }
  }
  return w;
}

// The expanded words live in store and the entries only point into it, so an entry is valid while
// this object lives, and a copy would still point into the original.
struct Tables {
  std::vector<std::vector<UInt16>> store;
  SlopeTableEntry normal[kSlopeTableEntries];
  SlopeTableEntry special[kSpecialSlopeTableEntries];
  SlopeTableEntry sis[kSiSchipSlopeTableEntries];

  void Fill(SlopeTableEntry& e, const Ramp& r) {
    store.push_back(Expand(r));
    e.count = r.n;
    e.words = r.n ? store.back().data() : nullptr;
  }

  Tables() {
    // One place per entry, 168 + 24 + 24 = 216, so store never reallocates while Fill hands out
    // pointers into it.
    store.reserve(kSlopeTableEntries + kSpecialSlopeTableEntries + kSiSchipSlopeTableEntries);
    // The index has to match the layout given in SlopeTables.h: USB 2.0, 24 bits, type 0, 300 dpi
    // is 84 + 42 + 0 + 3 = 129, the ramp from 2499 down to 1986.
    for (int conn = 0; conn < 2; ++conn)
      for (int bits = 0; bits < 4; ++bits)
        for (int type = 0; type < 3; ++type)
          for (int res = 0; res < 7; ++res)
            Fill(normal[conn * 84 + bits * 21 + type * 7 + res],
                 type == 1 ? Type1(conn, bits, res) : kType0[conn][bits][res]);
    for (int conn = 0; conn < 2; ++conn)
      for (int bits = 0; bits < 4; ++bits)
        for (int type = 0; type < 3; ++type) Fill(special[conn * 12 + bits * 3 + type], kSpecial[conn][bits][type]);
    // k / 7 is the type and k % 7 the slot: k = 17 is type 2, slot 3, a flat 9978. Entries 21 to
    // 23 get count 0 and a null pointer.
    for (size_t k = 0; k < kSiSchipSlopeTableEntries; ++k)
      Fill(sis[k], k < 21 ? kSiSchip[k / 7][k % 7] : None());
  }
};

// Built on the first call, once even if several threads arrive together, and shared from then on,
// so the accessors' pointers stay good until static objects are destroyed.
const Tables& TheTables() {
  static const Tables t;
  return t;
}

}  // namespace

const SlopeTableEntry* structSlopeTableData() { return TheTables().normal; }
const SlopeTableEntry* structSpecialSlopeTableData() { return TheTables().special; }
const SlopeTableEntry* structSiSchipSlopeTableData() { return TheTables().sis; }
