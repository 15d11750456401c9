// Sound files are parsed field by field with bounds checks; a file that is not PCM WAVE or
// AIFF, or whose chunks do not fit, is not a movie.
#include "Movies.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

#include "KoraClock.h"

// A sound held wholly in memory with its play position. Once playing, played counts the sample
// frames consumed since the last StartMovie and does not pass frames.
struct OpaqueMovie {
  UInt32 rate = 0;
  UInt32 channels = 0;
  UInt32 bytesPerSample = 0;
  bool bigEndian = false;
  std::vector<UInt8> samples;
  UInt64 frames = 0;
  bool active = false;
  bool playing = false;
  UInt64 startMicros = 0;
  UInt64 played = 0;
  int64_t sink = 0;  // the null output: what it was given, so the samples are really read
};

namespace {

std::mutex gLock;
long gEntered = 0;
long gLive = 0;
long gLastPlayed = 0;
long gStarted = 0;
// A failure waiting for the next EnterMovies, which uses it up.
OSErr gFailEnter = noErr;
OSErr gError = noErr;

UInt32 LE32(const UInt8* p) { return UInt32(p[0]) | UInt32(p[1]) << 8 | UInt32(p[2]) << 16 | UInt32(p[3]) << 24; }
UInt16 LE16(const UInt8* p) { return UInt16(p[0] | p[1] << 8); }
UInt32 BE32(const UInt8* p) { return UInt32(p[0]) << 24 | UInt32(p[1]) << 16 | UInt32(p[2]) << 8 | p[3]; }
UInt16 BE16(const UInt8* p) { return UInt16(p[0] << 8 | p[1]); }

// The 80-bit extended sample rate of an AIFF header.
double Extended(const UInt8* p) {
  // The exponent has a bias of 16383 and the mantissa carries its integer bit at bit 63. For 44100
  // the bytes start 40 0E AC 44: the exponent is 15, and the mantissa scaled by 2^(15 - 63) gives
  // 0xAC44, which is 44100.
  int exponent = ((p[0] & 0x7F) << 8 | p[1]) - 16383;
  UInt64 mantissa = UInt64(BE32(p + 2)) << 32 | BE32(p + 6);
  double v = std::ldexp(double(mantissa), exponent - 63);
  return p[0] & 0x80 ? -v : v;
}

bool Finish(OpaqueMovie& m, UInt32 bits, const UInt8* data, size_t size) {
  // Zero rate or channels and samples that are not 1 to 4 whole bytes are refused, which also
  // keeps the division below from having a zero divisor.
  if (m.rate == 0 || m.channels == 0 || bits == 0 || bits > 32 || bits % 8) return false;
  m.bytesPerSample = bits / 8;
  size_t frameBytes = size_t(m.channels) * m.bytesPerSample;
  // A partial frame at the end is dropped: 10 bytes of 4-byte frames give 2 frames.
  m.frames = size / frameBytes;
  m.samples.assign(data, data + m.frames * frameBytes);
  return true;
}

bool ParseWave(const std::vector<UInt8>& f, OpaqueMovie& m) {
  if (f.size() < 12 || std::memcmp(f.data(), "RIFF", 4) || std::memcmp(f.data() + 8, "WAVE", 4)) return false;
  UInt32 bits = 0;
  bool haveFormat = false;
  for (size_t at = 12; at + 8 <= f.size();) {
    const UInt8* c = f.data() + at;
    size_t size = LE32(c + 4);
    // The loop condition ensures at + 8 is within the file, so this subtraction cannot wrap,
    // whereas adding a huge size to at might on a 32-bit size_t.
    if (size > f.size() - at - 8) return false;
    if (!std::memcmp(c, "fmt ", 4)) {
      if (size < 16 || LE16(c + 8) != 1) return false;  // PCM only
      m.channels = LE16(c + 10);
      m.rate = LE32(c + 12);
      bits = LE16(c + 22);
      haveFormat = true;
    } else if (!std::memcmp(c, "data", 4)) {
      // The format chunk must come before the data, and the first data chunk decides the result.
      return haveFormat && Finish(m, bits, c + 8, size);
    }
    // Chunks are padded to an even length, so a 5-byte body moves on by 8 + 5 + 1 = 14.
    // Unrecognised chunks are passed over the same way.
    at += 8 + size + (size & 1);
  }
  return false;
}

bool ParseAiff(const std::vector<UInt8>& f, OpaqueMovie& m) {
  if (f.size() < 12 || std::memcmp(f.data(), "FORM", 4) || std::memcmp(f.data() + 8, "AIFF", 4)) return false;
  m.bigEndian = true;
  UInt32 bits = 0, frames = 0;
  bool haveCommon = false;
  for (size_t at = 12; at + 8 <= f.size();) {
    const UInt8* c = f.data() + at;
    size_t size = BE32(c + 4);
    if (size > f.size() - at - 8) return false;
    if (!std::memcmp(c, "COMM", 4)) {
      if (size < 18) return false;
      m.channels = BE16(c + 8);
      frames = BE32(c + 10);
      bits = BE16(c + 14);
      double rate = Extended(c + 16);
      // Checked before the conversion to UInt32, which is undefined for values out of range. An
      // infinity from a huge exponent fails here too.
      if (!(rate >= 1 && rate <= 1e6)) return false;
      m.rate = UInt32(rate);
      haveCommon = true;
    } else if (!std::memcmp(c, "SSND", 4)) {
      if (!haveCommon || size < 8) return false;
      size_t offset = BE32(c + 8);
      if (offset > size - 8) return false;
      // Takes the smaller of what the chunk holds and what COMM declares: 100 stereo 16-bit frames
      // use 400 bytes even if 402 are present.
      size_t bytes = std::min<size_t>(size - 8 - offset, size_t(frames) * m.channels * ((bits + 7) / 8));
      return Finish(m, bits, c + 16 + offset, bytes);
    }
    at += 8 + size + (size & 1);
  }
  return false;
}

// Hands the samples that are due by now to the null output.
void Advance(OpaqueMovie& m) {
  if (!m.playing) return;
  // Counted from the start time and not from the last call, so rounding does not build up: 500000
  // microseconds at 44100 Hz make 22050 frames due.
  UInt64 due = (KoraClockMicros() - m.startMicros) * m.rate / 1000000;
  if (due > m.frames) due = m.frames;
  size_t frameBytes = size_t(m.channels) * m.bytesPerSample;
  for (UInt64 i = m.played; i < due; ++i) {
    const UInt8* s = m.samples.data() + i * frameBytes;
    // Takes the most significant byte of the first channel, which comes first in AIFF samples and
    // last in WAVE samples.
    m.sink += m.bigEndian ? s[0] : s[m.bytesPerSample - 1];
  }
  m.played = due;
}

}  // namespace

extern "C" {

OSErr EnterMovies(void) {
  std::lock_guard<std::mutex> g(gLock);
  if (gFailEnter != noErr) {
    OSErr err = gFailEnter;
    gFailEnter = noErr;
    return gError = err;
  }
  ++gEntered;
  return gError = noErr;
}

void ExitMovies(void) {
  std::lock_guard<std::mutex> g(gLock);
  // Surplus exits are ignored, so the count does not go below zero.
  if (gEntered > 0) --gEntered;
}

OSErr GetMoviesError(void) { return gError; }

OSErr OpenMovieFile(const FSSpec* fileSpec, SInt16* resRefNum, SInt8 permission) {
  if (!fileSpec || !resRefNum) return gError = paramErr;
  {
    std::lock_guard<std::mutex> g(gLock);
    if (gEntered == 0) return gError = movieToolboxUninitialized;
  }
  // A request for the current permission is opened for reading.
  return gError = FSpOpenDF(fileSpec, permission == fsCurPerm ? fsRdPerm : permission, resRefNum);
}

OSErr CloseMovieFile(SInt16 resRefNum) { return gError = FSClose(resRefNum); }

// Loads the whole file and tries it as WAVE, then as AIFF. The samples are copied, so the file may
// be closed straight afterwards. The caller owns the movie and releases it with DisposeMovie; on a
// failure after the null check, *theMovie is left null.
OSErr NewMovieFromFile(Movie* theMovie, SInt16 resRefNum, SInt16*, StringPtr, SInt16 newMovieFlags, Boolean*) {
  if (!theMovie) return gError = paramErr;
  *theMovie = nullptr;
  SInt32 size = 0;
  OSErr err = GetEOF(resRefNum, &size);
  if (err == noErr) err = SetFPos(resRefNum, fsFromStart, 0);
  if (err != noErr) return gError = err;
  std::vector<UInt8> bytes(static_cast<size_t>(size));
  SInt32 count = size;
  // An empty file skips the read and is then refused by both parsers, giving noMovieFound.
  if (size && (err = FSRead(resRefNum, &count, bytes.data())) != noErr) return gError = err;
  auto* m = new OpaqueMovie();
  if (!ParseWave(bytes, *m) && !ParseAiff(bytes, *m)) {
    delete m;
    return gError = noMovieFound;
  }
  m->active = newMovieFlags & newMovieActive;
  std::lock_guard<std::mutex> g(gLock);
  ++gLive;
  *theMovie = m;
  return gError = noErr;
}

void DisposeMovie(Movie theMovie) {
  if (!theMovie) return;
  // Consumes what is due up to now, so the frame count recorded below is current.
  Advance(*theMovie);
  std::lock_guard<std::mutex> g(gLock);
  gLastPlayed = long(theMovie->played);
  --gLive;
  delete theMovie;
}

void StartMovie(Movie theMovie) {
  if (theMovie) ++gStarted;
  // An inactive movie has been counted as started but does not play.
  if (!theMovie || !theMovie->active) return;
  theMovie->playing = true;
  // Starting rewinds to the beginning, even after StopMovie.
  theMovie->played = 0;
  theMovie->startMicros = KoraClockMicros();
}

void StopMovie(Movie theMovie) {
  if (!theMovie) return;
  // Must come before playing is cleared, because Advance does nothing for a stopped movie.
  Advance(*theMovie);
  theMovie->playing = false;
}

Boolean IsMovieDone(Movie theMovie) {
  if (!theMovie) return true;
  Advance(*theMovie);
  // A movie with no frames is done at once, and a null one counts as done.
  return theMovie->played >= theMovie->frames;
}

void MoviesTask(Movie theMovie, long) {
  if (theMovie) Advance(*theMovie);
}

// Durations are in sample frames and the time scale is the sample rate, so 88200 at 44100 means 2
// seconds.
TimeValue GetMovieDuration(Movie theMovie) { return theMovie ? TimeValue(theMovie->frames) : 0; }
TimeScale GetMovieTimeScale(Movie theMovie) { return theMovie ? TimeScale(theMovie->rate) : 0; }

long KoraMoviesEntered(void) {
  std::lock_guard<std::mutex> g(gLock);
  return gEntered;
}
long KoraMoviesLive(void) {
  std::lock_guard<std::mutex> g(gLock);
  return gLive;
}
long KoraMoviesStarted(void) { return gStarted; }

long KoraMoviesLastPlayedFrames(void) {
  std::lock_guard<std::mutex> g(gLock);
  return gLastPlayed;
}
void KoraMoviesFailNextEnter(OSErr err) {
  std::lock_guard<std::mutex> g(gLock);
  gFailEnter = err;
}

}  // extern "C"
