# Two entry points: `make run` opens the program, `make test` builds and runs every test
# (a normal build, then one with address and undefined-behaviour sanitizers, then the
# optimised release build with its unit tests, then a short run of every fuzz target
# when clang++ is installed). Every build here treats warnings as errors.
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
WERROR := -DPLEXA_WERROR=ON

.PHONY: all deps build build-asan build-release run test test-normal test-asan test-release \
	test-fuzz bench install clean

all: build

deps:
	@./scripts/install-deps

build: deps
	cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo $(WERROR) $(CMAKE_FLAGS) >/dev/null
	cmake --build build -j $(JOBS)

build-asan: deps
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DPLEXA_SANITIZE=ON $(WERROR) $(CMAKE_FLAGS) >/dev/null
	cmake --build build-asan -j $(JOBS)

# The configuration a packager builds (-O3): the optimiser sees warnings the others miss.
build-release: deps
	cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release $(WERROR) $(CMAKE_FLAGS) >/dev/null
	cmake --build build-release -j $(JOBS)

run: build
	@./scripts/run-sample

# Every test runs once: the end-to-end tests wait for what they check, never for a
# while, so a failure is a failure.
test-normal: build
	cd build && ctest --output-on-failure -j $(JOBS)

test-asan: build-asan
	cd build-asan && ctest --output-on-failure -j $(JOBS) -L unit

test-release: build-release
	cd build-release && ctest --output-on-failure -j $(JOBS) -L unit

# FUZZ_SECONDS per target; the long runs are done by hand with the same script.
FUZZ_SECONDS ?= 20
test-fuzz: deps
	FUZZ_SECONDS=$(FUZZ_SECONDS) JOBS=$(JOBS) PLEXA_WERROR=ON ./scripts/fuzz-smoke

test: test-normal test-asan test-release test-fuzz

bench: build
	@./scripts/run-bench

PREFIX ?= /usr/local
install: build
	DESTDIR=$(DESTDIR) cmake --install build --prefix $(PREFIX)

clean:
	rm -rf build build-asan build-release build-fuzz
