# The two commands of the README. Both install what they need from Debian when it is missing.
SHELL := /bin/bash
JOBS ?= $(shell nproc)
# COMPILER=clang builds with Clang instead of GCC, in build folders of its own.
COMPILER ?= gcc
ifeq ($(COMPILER),clang)
  CONFIGURE := -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
  SUFFIX := -clang
else ifneq ($(COMPILER),gcc)
  $(error COMPILER is gcc or clang)
endif
RELEASE := build/release$(SUFFIX)
ASAN := build/asan$(SUFFIX)
ROOT := $(CURDIR)/$(RELEASE)/root

.PHONY: scan test bench fuzz deps clean

deps:
	@tools/setup-deps.sh $(if $(SUFFIX),--clang)

# Builds, then runs the main job through the simulated scanner.
scan: deps
	cmake -S . -B $(RELEASE) -G Ninja $(CONFIGURE) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORA_TESTS=OFF
	cmake --build $(RELEASE) -j $(JOBS)
	KORA_ROOT=$(ROOT) $(RELEASE)/tools/kora-scan/kora-scan --out $(RELEASE)/scan.png
	@echo "The scan of the glass is in $(RELEASE)/scan.png"

# Builds with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test.
test: deps
	cmake -S . -B $(ASAN) -G Ninja $(CONFIGURE) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORA_SANITIZE=ON
	cmake --build $(ASAN) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(ASAN) --output-on-failure -j $(JOBS)

# Benchmarks, in a plain optimised build.
bench: deps
	@tools/setup-deps.sh --bench $(if $(SUFFIX),--clang)
	cmake -S . -B build/bench$(SUFFIX) -G Ninja $(CONFIGURE) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORA_TESTS=OFF -DKORA_BENCH=ON
	cmake --build build/bench$(SUFFIX) -j $(JOBS)
	@if [ -x bench/run.sh ]; then bench/run.sh build/bench$(SUFFIX); fi

# Every fuzz target under libFuzzer for FUZZ_SECONDS each, two at a time, from its seeds and
# saved crash inputs (Clang, AddressSanitizer and UndefinedBehaviorSanitizer).
FUZZ_SECONDS ?= 60
fuzz:
	@tools/setup-deps.sh --fuzz
	cmake -S . -B build/fuzz -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORA_SANITIZE=ON -DKORA_FUZZ=ON
	cmake --build build/fuzz -j $(JOBS) --target kora_fuzzers
	tests/fuzz/run.sh build/fuzz $(FUZZ_SECONDS)

clean:
	rm -rf build
