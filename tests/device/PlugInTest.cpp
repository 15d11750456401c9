// The plug-in bundle created the way the framework creates it: through the plug-in stand-in
// by its type and factory identifiers, then asked for the driver interface.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "CoreFoundation/CoreFoundation.h"
#include "MacMemory.h"
#include "PlugInInterface.h"
#include "PlugInLoad.h"

namespace {

TEST(UUIDs, ParseCompareAndCarryTheirBytes) {
  CFUUIDRef upper = UUID("DF810754-DC7B-451F-8321-B4890F281416");
  CFUUIDRef lower = UUID("df810754-dc7b-451f-8321-b4890f281416");
  CFUUIDRef other = UUID(kScannerInterfaceID);
  ASSERT_TRUE(upper && lower && other);
  EXPECT_TRUE(CFEqual(upper, lower));
  EXPECT_FALSE(CFEqual(upper, other));
  CFUUIDBytes b = CFUUIDGetUUIDBytes(upper);
  // Bytes follow the text from left to right: DF opens the first group, 45 opens the third (451F)
  // after 4 + 2 bytes, and 16 ends the last.
  EXPECT_EQ(b.byte0, 0xDF);
  EXPECT_EQ(b.byte6, 0x45);
  EXPECT_EQ(b.byte15, 0x16);
  CFUUIDRef again = CFUUIDCreateFromUUIDBytes(nullptr, b);
  EXPECT_TRUE(CFEqual(again, upper));
  // In turn: a digit short, the first dash missing, a digit that is not hexadecimal, braces, and
  // nothing. The second still has 36 characters, so a check of the length alone would let it
  // through.
  for (const char* bad : {"DF810754-DC7B-451F-8321-B4890F28141", "DF810754DC7B-451F-8321-B4890F2814166",
                          "DF810754-DC7B-451F-8321-B4890F28141G", "{DF810754-DC7B-451F-8321-B4890F28141}", ""})
    EXPECT_EQ(UUID(bad), nullptr) << bad;
  EXPECT_EQ(IUnknownUUID, IUnknownUUID) << "a constant UUID is one object";
  for (CFUUIDRef u : {upper, lower, other, again}) CFRelease(u);
}

// Every test here is also a leak test. SetUp counts the live objects once the plug-in and the
// three UUIDs exist, and TearDown expects the same count and no factory instances, so a test must
// release what it creates and leave a plug-in in mPlugIn if it replaces the first one.
class PlugIn : public ::testing::Test {
 protected:
  void SetUp() override {
    mPlugIn = CreateDevicePlugIn();
    ASSERT_NE(mPlugIn, nullptr);
    mType = UUID(kScannerPlugInTypeID);
    mFactory = UUID(kScannerFactoryID);
    mInterface = UUID(kScannerInterfaceID);
    mLive = KoraCFLiveObjects();
  }
  void TearDown() override {
    // Allocation must work again even when an assertion ended a test while failures were switched
    // on.
    KoraMemSetFailAfter(-1);
    EXPECT_EQ(KoraCFPlugInInstanceCount(mFactory), 0) << "every instance was released";
    // Compared before the releases below, because the plug-in and the UUIDs are part of the count
    // taken in SetUp.
    EXPECT_EQ(KoraCFLiveObjects(), mLive) << "every object the test made was released";
    if (mPlugIn) CFRelease(mPlugIn);
    for (CFUUIDRef u : {mType, mFactory, mInterface})
      if (u) CFRelease(u);
  }

  // The caller owns the one reference the new instance starts with.
  IUnknownInstance* Create() { return static_cast<IUnknownInstance*>(CFPlugInInstanceCreate(nullptr, mFactory, mType)); }
  HRESULT Query(IUnknownInstance* unknown, CFUUIDRef iid, void** out) {
    return unknown->table->QueryInterface(unknown, CFUUIDGetUUIDBytes(iid), out);
  }
  long Instances() { return KoraCFPlugInInstanceCount(mFactory); }
  // Asks through mPlugIn, so it cannot be used while a test has released the plug-in; such a test
  // keeps the bundle reference itself.
  bool CodeLoaded() { return CFBundleIsExecutableLoaded(CFPlugInGetBundle(mPlugIn)); }

  long mLive = 0;
  CFPlugInRef mPlugIn = nullptr;
  CFUUIDRef mType = nullptr, mFactory = nullptr, mInterface = nullptr;
};

TEST_F(PlugIn, TheFactoryMakesOnlyThePlugInType) {
  EXPECT_EQ(Instances(), 0) << "the factory is registered from the bundle's Info";
  EXPECT_EQ(CFPlugInInstanceCreate(nullptr, mFactory, mInterface), nullptr) << "not a type the factory makes";
  CFUUIDRef otherFactory = UUID("00000000-0000-0000-0000-000000000001");
  EXPECT_EQ(CFPlugInInstanceCreate(nullptr, otherFactory, mType), nullptr);
  CFRelease(otherFactory);
  // Fetched by name and called directly, which goes round the checks CFPlugInInstanceCreate may
  // make and shows the factory's own answer to a wrong type.
  auto factory = reinterpret_cast<CFPlugInFactoryFunction>(
      CFBundleGetFunctionPointerForName(CFPlugInGetBundle(mPlugIn), CFSTR("MyFactoryFunction")));
  ASSERT_NE(factory, nullptr);
  EXPECT_EQ(factory(nullptr, mInterface), nullptr) << "the factory itself checks the type";
  EXPECT_EQ(Instances(), 0);
}

// Follows one object's count through 1, 2, 1 and 0. Asking an IUnknown for IUnknown gives the same
// object with one more reference, while the factory instance stands for the object and not for its
// references, so it stays at 1 until the count reaches 0.
TEST_F(PlugIn, IUnknownCountsItsReferencesAndItsFactoryInstance) {
  IUnknownInstance* unknown = Create();
  ASSERT_NE(unknown, nullptr);
  EXPECT_EQ(unknown->table, &unknown->functions);
  EXPECT_EQ(unknown->refCount, 1u);
  EXPECT_EQ(Instances(), 1);
  void* same = nullptr;
  ASSERT_EQ(Query(unknown, IUnknownUUID, &same), S_OK);
  EXPECT_EQ(same, unknown);
  EXPECT_EQ(unknown->refCount, 2u);
  EXPECT_EQ(unknown->table->Release(unknown), 1u);
  EXPECT_EQ(Instances(), 1) << "only the last release removes the instance";
  EXPECT_EQ(unknown->table->AddRef(nullptr), 0u);
  EXPECT_EQ(unknown->table->Release(nullptr), 0u);
  EXPECT_EQ(unknown->table->Release(unknown), 0u);
  EXPECT_EQ(Instances(), 0);
}

TEST_F(PlugIn, EachQueryBuildsANewDriverInterface) {
  IUnknownInstance* unknown = Create();
  ASSERT_NE(unknown, nullptr);
  // Starts as a pointer that is not null, so the check below proves that a refused query clears
  // it.
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(Query(unknown, mType, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);

  InterfaceImpl *a = nullptr, *b = nullptr;
  ASSERT_EQ(Query(unknown, mInterface, reinterpret_cast<void**>(&a)), S_OK);
  ASSERT_EQ(Query(unknown, mInterface, reinterpret_cast<void**>(&b)), S_OK);
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b);
  EXPECT_EQ(a->refCount, 1u);
  EXPECT_EQ(b->refCount, 1u);
  EXPECT_EQ(unknown->refCount, 1u) << "the interface does not count on the IUnknown";
  unknown->table->Release(unknown);
  // There were three instances, one for the IUnknown and one for each interface; releasing the
  // IUnknown leaves two.
  EXPECT_EQ(Instances(), 2) << "each interface keeps the code loaded";

  auto* shlb = static_cast<const ShlbDispatchTable*>(
      CFBundleGetDataPointerForName(CFPlugInGetBundle(mPlugIn), CFSTR("theShlbDispatchTable")));
  ASSERT_NE(shlb, nullptr);
  EXPECT_EQ(shlb->version, 0x00030000u);
  PlugInInterfaceTable* t = a->table;
  EXPECT_EQ(t, &a->functions);
  // The interface holds its own copy of the entries the library exports, so both must contain the
  // same pointers in the same order.
  EXPECT_EQ(std::memcmp(&t->entries, &shlb->entries, sizeof t->entries), 0) << "slots 3 to 31 in slot order";

  // Filled with nines so that a word the call leaves unwritten shows up in the comparison; the
  // null pointer before it must be accepted with the same result of 0.
  PlugInAPIVersion v{{9, 9, 9, 9}};
  EXPECT_EQ(t->GetAPIVersion(a, nullptr), 0);
  EXPECT_EQ(t->GetAPIVersion(a, &v), 0);
  EXPECT_EQ(std::vector<UInt32>(v.word, v.word + 4), (std::vector<UInt32>{1, 0, 1, 0}));

  EXPECT_EQ(t->Retain(a), 0);
  EXPECT_EQ(a->refCount, 2u);
  // Release takes the address of the caller's pointer and clears it, so it is given a second
  // pointer and a stays usable for the checks that follow. Retain takes the object itself, and
  // both return 0 and not the count.
  InterfaceImpl* held = a;
  EXPECT_EQ(t->Release(&held), 0);
  EXPECT_EQ(held, nullptr) << "the caller's pointer is cleared";
  EXPECT_EQ(a->refCount, 1u);
  EXPECT_EQ(Instances(), 2);
  // The table lies inside the object, so after the last release neither a nor t may be used. The
  // function itself can still be called because b keeps the code loaded.
  auto release = t->Release;
  held = a;
  release(&held);
  EXPECT_EQ(Instances(), 1);
  EXPECT_EQ(release(&held), 0) << "a cleared pointer is left alone";
  EXPECT_EQ(release(nullptr), 0);
  b->table->Release(&b);
  EXPECT_EQ(Instances(), 0);
}

TEST_F(PlugIn, OutOfMemoryIsAnErrorNotASuccess) {
  // With 0 the next allocation fails, and -1 turns the failures off again. The test does this
  // twice, once for the IUnknown and once for the interface, and expects a null result and no
  // extra factory instance both times.
  KoraMemSetFailAfter(0);
  EXPECT_EQ(Create(), nullptr);
  EXPECT_EQ(Instances(), 0);
  KoraMemSetFailAfter(-1);
  IUnknownInstance* unknown = Create();
  ASSERT_NE(unknown, nullptr);
  KoraMemSetFailAfter(0);
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(Query(unknown, mInterface, &out), E_OUTOFMEMORY);
  EXPECT_EQ(out, nullptr);
  KoraMemSetFailAfter(-1);
  // The one instance belongs to the IUnknown made while memory was available.
  EXPECT_EQ(Instances(), 1) << "no instance for the interface that was not made";
  unknown->table->Release(unknown);
  EXPECT_EQ(Instances(), 0);
}

// The framework's order: create, query, release the IUnknown, call through the interface;
// at the end release the interface, then the plug-in, and the code goes.
TEST_F(PlugIn, TheCodeStaysWhileAnInterfaceLives) {
  IUnknownInstance* unknown = Create();
  ASSERT_NE(unknown, nullptr);
  InterfaceImpl* api = nullptr;
  ASSERT_EQ(Query(unknown, mInterface, reinterpret_cast<void**>(&api)), S_OK);
  unknown->table->Release(unknown);
  EXPECT_TRUE(CodeLoaded());
  // Taken while mPlugIn is still set, since the test releases the plug-in next and goes on asking
  // about its code.
  CFBundleRef bundle = CFPlugInGetBundle(mPlugIn);
  CFRelease(mPlugIn);
  mPlugIn = nullptr;
  EXPECT_TRUE(CFBundleIsExecutableLoaded(bundle)) << "the interface's instance keeps the plug-in";
  api->table->Release(&api);
  // The unload has to wait: Release is itself plug-in code and must be able to return to its
  // caller.
  EXPECT_TRUE(CFBundleIsExecutableLoaded(bundle)) << "not unloaded under the plug-in's own release";
  CFStringRef s = CFStringCreateWithCString(nullptr, KORA_DEVICE_PLUGIN, kCFStringEncodingUTF8);
  CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, s, kCFURLPOSIXPathStyle, true);
  // This is the call from outside that lets the pending unload happen. Storing the result in
  // mPlugIn also restores the object count TearDown expects and gives it a plug-in to release.
  mPlugIn = CFPlugInCreate(nullptr, url);
  CFRelease(url);
  CFRelease(s);
  EXPECT_FALSE(CFBundleIsExecutableLoaded(bundle)) << "unloaded at the next call from outside";
  IUnknownInstance* again = Create();
  ASSERT_NE(again, nullptr) << "and loaded again on demand";
  EXPECT_TRUE(CodeLoaded());
  again->table->Release(again);
}

}  // namespace
