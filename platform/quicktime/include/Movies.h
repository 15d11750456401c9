// QuickTime stand-in: enough of the movie calls to play a sound file. A movie is read from a
// PCM sound file (WAVE or AIFF); once started it plays in real time (or virtual time, see
// KoraClock.h) into a null output, each MoviesTask consuming the samples that are due, and it
// is done when its duration has passed.
#pragma once
#include "Files.h"

struct OpaqueMovie;
typedef OpaqueMovie* Movie;
typedef SInt32 TimeValue;
typedef SInt32 TimeScale;

constexpr SInt16 newMovieActive = 1 << 0;
constexpr OSErr couldNotResolveDataRef = -2000;
constexpr OSErr invalidMovie = -2010;
constexpr OSErr movieToolboxUninitialized = -2020;
constexpr OSErr noMovieFound = -2048;

extern "C" {
KORA_EXPORT OSErr EnterMovies(void);
KORA_EXPORT void ExitMovies(void);
KORA_EXPORT OSErr GetMoviesError(void);
KORA_EXPORT OSErr OpenMovieFile(const FSSpec* fileSpec, SInt16* resRefNum, SInt8 permission);
KORA_EXPORT OSErr CloseMovieFile(SInt16 resRefNum);
KORA_EXPORT OSErr NewMovieFromFile(Movie* theMovie, SInt16 resRefNum, SInt16* resId, StringPtr resName,
                                   SInt16 newMovieFlags, Boolean* dataRefWasChanged);
KORA_EXPORT void DisposeMovie(Movie theMovie);
KORA_EXPORT void StartMovie(Movie theMovie);
KORA_EXPORT void StopMovie(Movie theMovie);
KORA_EXPORT Boolean IsMovieDone(Movie theMovie);
KORA_EXPORT void MoviesTask(Movie theMovie, long maxMilliSecToUse);
KORA_EXPORT TimeValue GetMovieDuration(Movie theMovie);
KORA_EXPORT TimeScale GetMovieTimeScale(Movie theMovie);

// Test hooks: how often the movie system is entered now, movies not disposed, the sample
// frames the last disposed movie played, the movies started so far, and a failure for the
// next EnterMovies.
KORA_EXPORT long KoraMoviesEntered(void);
KORA_EXPORT long KoraMoviesLive(void);
KORA_EXPORT long KoraMoviesLastPlayedFrames(void);
KORA_EXPORT long KoraMoviesStarted(void);
KORA_EXPORT void KoraMoviesFailNextEnter(OSErr err);
}
