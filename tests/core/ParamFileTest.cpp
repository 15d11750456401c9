/*
 * Feeds sound and deliberately damaged parameter files to the container readers and to the loader,
 * and checks the error code of each failure. The container tests stay in memory: Standard
 * describes an image, the builder lays it out and remembers where the fields lie, and small
 * functions overwrite one or two of them before the readers run. The loader tests write such
 * images into the session's driver folder and go through ReadParamFile or through COrvinParam and
 * StReadParamFile, which share one loaded image and one reference count.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "COrvinParam.h"
#include "CoreTestSupport.h"
#include "MacMemory.h"
#include "ParamFileBuilder.h"
#include "StReadParamFile.h"
#include "UParamFile.h"
#include "kNewPtr.h"

namespace {

// Padded with spaces to sixteen characters for the lookup; the writer is given the bare name in
// Standard, and the two still match.
const char kModel[] = "RT-51300K       ";
const char kOtherModel[] = "RT-52100K       ";
const uint32_t kStamp = 0x20250601;

typedef std::vector<uint8_t> Bytes;

// The left side is taken by value, so the appending works on a copy and an image such as good
// stays unchanged.
Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A grain-filter block with one framed sub-block of two tables, and a tone block with two
// options of the model and one entry of another model, the last thing in the file.
ParamFileBuilder Standard() {
  ParamFileBuilder b;
  // Products are numbered across the blocks: 0 is the framed one, 1 and 2 are the options 0x1000
  // and 0x1080, and 3 is the other model's. The tests below rely on this order.
  b.blocks = {
      {0x10a00, {{"RT-51300K", kStamp, 0,
                  ParamFileBuilder::Framed("VGPPSB", 0x00010001,
                                           ParamFileBuilder::Table(2, 8) + ParamFileBuilder::Table(1, 4))}}},
      {0x10500,
       {{"RT-51300K", kStamp, 0x1000, Bytes(8, 1)}, {"RT-51300K", kStamp, 0x1080, Bytes(8, 2)},
        {"RT-52100K", kStamp, 0, Bytes(4, 3)}}},
  };
  return b;
}

// Searches the tone block with the option compared. The result starts as zeros and is copied out
// even when the search fails.
uint8_t Locate(const Bytes& f, uint16_t option, const char* model = kModel, SParamSubBlock* out = nullptr) {
  SParamSubBlock sub{};
  uint8_t err = UParamFile::LocateSubBlock(f.data(), uint32_t(f.size()), 0x10500, model, true, option, &sub);
  if (out) *out = sub;
  return err;
}

TEST(ParamFileContainer, EveryReaderChecksTheImageBeforeItReadsThroughIt) {
  ParamFileBuilder b = Standard();
  // Build fills in the offsets that the damage functions read through b, so it has to run before
  // any of them.
  const Bytes good = b.Build();
  const uint32_t size = uint32_t(good.size());
  struct Case {
    const char* what;
    std::function<void(Bytes&)> damage;
    uint16_t option;
    uint8_t expected;
  };
  // The codes follow the path of the search: 209 and 210 for the file header and its size, 211 for
  // a block not found, 213 for a bad block entry or header, 214 for no matching product, 215 for a
  // sub-block out of range and 216 for a flagged product. The block offset 0xFFFFFFF0 plus a
  // header of at least 20 bytes wraps to 4 in 32 bits, so a plain sum would seem to lie inside the
  // file.
  const Case cases[] = {
      {"valid", [](Bytes&) {}, 0x1080, 0},
      {"another option of the model is passed over", [](Bytes&) {}, 0x1000, 0},
      {"no entry with the option", [](Bytes&) {}, 0x2000, 214},
      {"shorter than a header", [](Bytes& f) { f.resize(20); }, 0x1080, 209},
      {"signature", [](Bytes& f) { f[3] = 'X'; }, 0x1080, 209},
      {"version", [](Bytes& f) { ParamFileBuilder::Put32(f, 8, 0x00020000); }, 0x1080, 209},
      {"size field", [size](Bytes& f) { ParamFileBuilder::Put32(f, 12, size + 1); }, 0x1080, 210},
      {"cut short", [](Bytes& f) { f.pop_back(); }, 0x1080, 210},
      {"block missing", [&](Bytes& f) { ParamFileBuilder::Put32(f, b.BlockEntry(1), 0x10501); }, 0x1080, 211},
      {"block count past the file",
       [&](Bytes& f) {
         // The count alone would do no harm, as the search would stop at the wanted block. With
         // that block's ID changed too, it has to go on until the file ends. The product count
         // case gets the same effect by asking for option 0x2000.
         ParamFileBuilder::Put32(f, 16, 0x7FFFFFFF);
         ParamFileBuilder::Put32(f, b.BlockEntry(1), 0x10501);
       },
       0x1080, 211},
      {"block entry flagged", [&](Bytes& f) { ParamFileBuilder::Put16(f, b.BlockEntry(1) + 4, 1); }, 0x1080, 213},
      {"block offset near the end", [&](Bytes& f) { ParamFileBuilder::Put32(f, b.BlockEntry(1) + 12, size - 8); }, 0x1080, 213},
      {"block offset wraps", [&](Bytes& f) { ParamFileBuilder::Put32(f, b.BlockEntry(1) + 12, 0xFFFFFFF0); }, 0x1080, 213},
      {"block signature", [&](Bytes& f) { f[b.BlockHeader(1)] = 'X'; }, 0x1080, 213},
      {"block header id", [&](Bytes& f) { ParamFileBuilder::Put32(f, b.BlockHeader(1) + 8, 0x10a00); }, 0x1080, 213},
      {"block header size", [&](Bytes& f) { ParamFileBuilder::Put32(f, b.BlockHeader(1) + 12, 1); }, 0x1080, 213},
      {"product count past the file", [&](Bytes& f) { ParamFileBuilder::Put32(f, b.BlockHeader(1) + 16, 0x7FFFFFFF); },
       0x2000, 214},
      {"product flagged", [&](Bytes& f) { ParamFileBuilder::Put16(f, b.ProductEntry(2) + 20, 1); }, 0x1080, 216},
      {"sub-block size past the file", [&](Bytes& f) { ParamFileBuilder::Put32(f, b.ProductEntry(2) + 24, 0x7FFFFFFF); },
       0x1080, 215},
      {"sub-block offset wraps", [&](Bytes& f) { ParamFileBuilder::Put32(f, b.ProductEntry(2) + 28, 0xFFFFFFF0); },
       0x1080, 215},
  };
  for (const Case& c : cases) {
    // A copy of exactly the damaged size, so that a read past it is caught.
    Bytes f = good;
    c.damage(f);
    Bytes exact(f.begin(), f.end());
    SParamSubBlock sub;
    EXPECT_EQ(Locate(exact, c.option, kModel, &sub), c.expected) << c.what;
    if (c.expected == 0) {
      // The offset tells the model's two entries apart: product 2 carries 0x1080 and product 1
      // carries 0x1000.
      EXPECT_EQ(sub.offset, b.SubBlock(c.option == 0x1080 ? 2 : 1)) << c.what;
    }
  }
  SParamSubBlock sub;
  EXPECT_EQ(UParamFile::LocateSubBlock(nullptr, 0, 0x10500, kModel, true, 0, &sub), 208);
  // A sub-block may end exactly at the end of the file, not one byte later.
  EXPECT_EQ(Locate(good, 0, kOtherModel, &sub), 0);
  EXPECT_EQ(sub.offset + sub.size, size);
  EXPECT_EQ(sub.stamp, kStamp);
  Bytes longer = good;
  // The last sub-block has 4 bytes and ends with the file, so a size of 5 reaches one byte too
  // far.
  ParamFileBuilder::Put32(longer, b.ProductEntry(3) + 24, 5);
  EXPECT_EQ(Locate(longer, 0, kOtherModel), 215);
}

TEST(ParamFileContainer, FramedSubBlocksAndTheirTablesAreCheckedToTheTrailer) {
  ParamFileBuilder b = Standard();
  const Bytes good = b.Build();
  // Locates the framed sub-block without comparing options, then checks its frame. The location is
  // handed out before the frame is checked, since ReadTable needs it to know its limits.
  auto check = [](const Bytes& f, SParamSubBlock* sub = nullptr) -> uint8_t {
    SParamSubBlock s{};
    if (uint8_t err = UParamFile::LocateSubBlock(f.data(), uint32_t(f.size()), 0x10a00, kModel, false, 0, &s))
      return err;
    if (sub) *sub = s;
    return UParamFile::CheckFramedSubBlock(f.data(), uint32_t(f.size()), s, "VGPPSB  ", 0x00010001);
  };
  SParamSubBlock sub;
  ASSERT_EQ(check(good, &sub), 0);
  SParamTable t1, t2;
  // The first table begins 32 bytes into the sub-block, and next gives the place where the
  // following one begins. Tables can therefore only be read in order, each with its own entry
  // size.
  ASSERT_EQ(UParamFile::ReadTable(good.data(), uint32_t(good.size()), sub, sub.offset + 32, 8, false, &t1), 0);
  EXPECT_EQ(t1.count, 2u);
  ASSERT_EQ(UParamFile::ReadTable(good.data(), uint32_t(good.size()), sub, t1.next, 4, false, &t2), 0);
  EXPECT_EQ(t2.count, 1u);
  EXPECT_EQ(t2.next, sub.offset + sub.size - 16);  // the trailer follows the last table
  // The trailer must not be taken for a third table, though its bytes could be read as a count.
  EXPECT_EQ(UParamFile::ReadTable(good.data(), uint32_t(good.size()), sub, t2.next, 4, false, &t2), 215);
  Bytes wide = good;
  // In 32 bits 0x40000000 entries of 4 bytes come to 0, so a wrapped product would make the table
  // look empty and let it pass.
  ParamFileBuilder::Put32(wide, t1.next, 0x40000000);  // a count whose entries pass the trailer
  EXPECT_EQ(UParamFile::ReadTable(wide.data(), uint32_t(wide.size()), sub, t1.next, 4, false, &t2), 215);

  // The damage below is placed from both ends: version at 8 and size at 12 from the start, and the
  // 16-byte trailer counted back from the end.
  size_t s = b.SubBlock(0), end = s + sub.size;
  const std::pair<const char*, std::function<void(Bytes&)>> damaged216[] = {
      {"signature", [s](Bytes& f) { f[s] = 'X'; }},
      {"version", [s](Bytes& f) { ParamFileBuilder::Put32(f, s + 8, 0x00010002); }},
      {"trailer signature", [end](Bytes& f) { f[end - 16] = 'X'; }},
      {"trailer mark", [end](Bytes& f) { ParamFileBuilder::Put32(f, end - 8, 0); }},
      {"trailer end", [end](Bytes& f) { f[end - 1] = 'x'; }},
  };
  for (auto& [what, damage] : damaged216) {
    Bytes f = good;
    damage(f);
    EXPECT_EQ(check(f), 216) << what;
  }
  Bytes f = good;
  // A size field that disagrees with the product entry counts as a range error, 215, not as a
  // broken frame.
  ParamFileBuilder::Put32(f, s + 12, sub.size - 1);
  EXPECT_EQ(check(f), 215);
  ParamFileBuilder small;
  // Forty bytes cannot hold both the 32 before the first table and the 16 of the trailer.
  small.blocks = {{0x10a00, {{"RT-51300K", kStamp, 0, Bytes(40, 0)}}}};
  EXPECT_EQ(check(small.Build()), 216);
}

// The parameter file in the local driver folder of a test root (never through the link to the
// build's own file).
std::string ParamFilePath(const KoraTestRoot& root) {
  return root.Path() + "/Library/Preferences/Kora 60/Kora 60 Image Parameters";
}

void WriteParamFile(const KoraTestRoot& root, const Bytes& bytes) {
  // The old name is removed before the file is opened, because opening a link for writing would
  // change the file it points to.
  std::string path = ParamFilePath(root);
  ::unlink(path.c_str());
  FILE* f = std::fopen(path.c_str(), "wb");
  // A failed ASSERT leaves only this helper, which must return void for it; the calling test runs
  // on.
  ASSERT_NE(f, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

TEST(ParamFileLoader, ReadsTheWholeFileAndFailsWithItsCodes) {
  FrameworkSession session(true);
  const Bytes good = Standard().Build();
  unsigned long size = 0;
  short err = 0;
  kDisposePtr(ReadParamFile(&size, &err));  // the names it reads stay loaded
  // Counted after that first read, so the handles it left loaded belong to the baseline and a
  // later difference means a leak on a failure path.
  long handles = KoraMemLiveHandles();
  struct Case {
    const char* what;
    Bytes file;
    short error;
  };
  Bytes badSignature = good;
  badSignature[0] = 'l';
  Bytes claimsMore = good;
  // The size field at 12 claims one byte more than the file has, so the read comes up short.
  ParamFileBuilder::Put32(claimsMore, 12, uint32_t(good.size() + 1));
  const Case failures[] = {
      {"signature", badSignature, kParamFileBadSignature},
      {"header claims more than the file", claimsMore, kParamFileShortRead},
      {"shorter than a header", Bytes(good.begin(), good.begin() + 24), kParamFileBadSignature},
  };
  for (const Case& c : failures) {
    WriteParamFile(session.Root(), c.file);
    EXPECT_EQ(ReadParamFile(&size, &err), nullptr) << c.what;
    EXPECT_EQ(err, c.error) << c.what;
    EXPECT_EQ(KoraMemLiveHandles(), handles) << c.what;
  }
  WriteParamFile(session.Root(), good + Bytes(100, 7));  // longer than its header says
  // Set to a value other than 0, to show that success clears it.
  err = 1;
  char* data = ReadParamFile(&size, &err);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(err, 0);
  // The header's size decides, so the 100 extra bytes are neither counted nor handed over.
  EXPECT_EQ(size, good.size());
  EXPECT_EQ(Bytes(data, data + size), good);
  kDisposePtr(data);
  ::unlink(ParamFilePath(session.Root()).c_str());
  EXPECT_EQ(ReadParamFile(&size, &err), nullptr);
  EXPECT_EQ(err, fnfErr);

  // The session still holds its controller and puts it back before deleting it.
  CIopTestAccess::Set(nullptr);  // without a controller nothing is read and the error stays
  err = 123;
  EXPECT_EQ(ReadParamFile(&size, &err), nullptr);
  EXPECT_EQ(err, 123);
}

TEST(ParamFileLoader, TheImageIsSharedByReferenceAndFreedByTheLastUser) {
  FrameworkSession session(true);
  const Bytes good = Standard().Build();
  WriteParamFile(session.Root(), good);
  {
    COrvinParam first;
    const char* data = COrvinParam::GetData();
    ASSERT_NE(data, nullptr);
    ::unlink(ParamFilePath(session.Root()).c_str());  // the second user does not read again
    {
      StReadParamFile second;
      EXPECT_EQ(second.GetData(), data);
      EXPECT_EQ(second.GetDataSize(), good.size());
      // Both classes count on the same image, so the inner one leaving brings the count to 1 and
      // the data stays where it was.
      EXPECT_EQ(COrvinParam::GetReferences(), 2);
    }
    EXPECT_EQ(COrvinParam::GetData(), data);
  }
  // The last user clears data, size and error together, which lets the next one load afresh.
  EXPECT_EQ(COrvinParam::GetData(), nullptr);
  EXPECT_EQ(COrvinParam::GetDataSize(), 0u);
  EXPECT_EQ(COrvinParam::GetError(), 0);
  {
    COrvinParam failed;  // the file is gone now
    EXPECT_EQ(COrvinParam::GetError(), fnfErr);
    WriteParamFile(session.Root(), good);
    // The failed user still holds a reference, so this one joins it and gets the kept error,
    // although the file is back.
    StReadParamFile later;  // a failed load is not retried while it is held
    EXPECT_EQ(later.GetData(), nullptr);
    EXPECT_EQ(later.GetError(), fnfErr);
  }
  // Both earlier users are gone, so the count starts again from 0 and the file is read.
  StReadParamFile again;
  EXPECT_NE(again.GetData(), nullptr);
}

TEST(ParamFileLoader, TheShippedFileHoldsTheModelsEntry) {
  FrameworkSession session(true);
  // Nothing is written to the driver folder in this test, so the read reaches the file the build
  // provides.
  StReadParamFile param;
  ASSERT_NE(param.GetData(), nullptr) << param.GetError();
  EXPECT_EQ(UParamFile::CheckHeader(param.GetData(), param.GetDataSize()), 0);
  SParamSubBlock sub;
  EXPECT_EQ(UParamFile::LocateSubBlock(param.GetData(), param.GetDataSize(), 0x10700, kModel, true, 0x1080, &sub), 0);
}

}  // namespace
