# The two commands of the README, and the benchmarks.
#   make play   build a release tree and start the game on the bundled sample data, in its front end
#   make data   build the sample data only, into build/release/data
#   make test   build a sanitized debug tree and run every test
#   make bench  build a release tree with the benchmarks, run them and print their ratios' table
#   make fuzz   build the fuzz targets with clang and run them for about FUZZ_SECONDS in all (part of make test)
#   make unreached  build the game alone and list what it never calls (the reach check, part of make test)

JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

FUZZ_SECONDS ?= 60

.PHONY: play data test bench fuzz unreached deps clean

deps:
	@tools/install-deps

build/release/build.ninja: | deps
	cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DBROLKHAVEN_TESTS=OFF $(CMAKE_FLAGS)

build/debug/build.ninja: | deps
	cmake -S . -B build/debug -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBROLKHAVEN_SANITIZE=ON $(CMAKE_FLAGS)

build/fuzz/build.ninja: | deps
	CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DBROLKHAVEN_SANITIZE=ON -DBROLKHAVEN_TESTS=OFF -DBROLKHAVEN_FUZZ=ON $(CMAKE_FLAGS)

build/bench/build.ninja: | deps
	cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DBROLKHAVEN_TESTS=OFF \
		-DBROLKHAVEN_BENCH=ON $(CMAKE_FLAGS)

# `make play` starts the game from the sample data's folder, build/release/data, in the front end;
# `make play PLAY_LEVEL=levels/sample` starts in that level instead. Without a display the game
# runs headless for PLAY_FRAMES frames (paced at 60 a second: the legal screen, the loading and
# some seconds of the menu or the level) and leaves its last frame in PLAY_CAPTURE, whose path the
# program prints.
PLAY_LEVEL ?=
PLAY_FRAMES ?= 1200
PLAY_CAPTURE ?= $(CURDIR)/build/release/play-capture.tga
PLAY_HEADLESS := $(if $(DISPLAY)$(WAYLAND_DISPLAY),,yes)
PLAY_ARGS ?= $(if $(PLAY_HEADLESS),-headless -frames $(PLAY_FRAMES) -capture $(PLAY_CAPTURE))

data: deps build/release/build.ninja
	cmake --build build/release -j $(JOBS) --target sample_data

play: deps build/release/build.ninja
	cmake --build build/release -j $(JOBS)
	cd build/release/data && ../brolkhaven $(PLAY_ARGS) $(ARGS) $(PLAY_LEVEL)

test: deps build/debug/build.ninja
	cmake --build build/debug -j $(JOBS)
	cd build/debug && ctest --output-on-failure -j $(JOBS)
	$(MAKE) --no-print-directory fuzz JOBS=$(JOBS)
	$(MAKE) --no-print-directory unreached JOBS=$(JOBS)

# The fuzz targets (the loader's and one per resource type), together for about FUZZ_SECONDS on
# seeds written with resbuild from the sample's manifests and small fixtures.
fuzz: deps build/fuzz/build.ninja
	cmake --build build/fuzz -j $(JOBS) --target fuzz_all
	tools/fuzz/run build/fuzz $(FUZZ_SECONDS) $(JOBS)

# The reach check: the game built alone in build/unreached, one section per function and no
# inlining; each function of its own sources that the linker leaves out fails the check in the folders
# of tools/unreached/folders.txt unless tools/unreached/kept.txt keeps it with a reason.
unreached: deps
	tools/unreached/check -j $(JOBS) build/unreached

# Each benchmark appends its ratios and their goals to BENCH_RATIOS; the run ends with their table.
# A benchmark that fails does not stop the others: the table shows what ran, then the run fails.
# BENCH_ARGS goes to every benchmark. Each run is repeated five times, a program's runs taking
# turns in random order, and its best repetition counts: a path and its floor then meet the same
# moments of load on a shared machine, and one such moment does not decide a ratio.
BENCH_RATIOS := build/bench/ratios.txt
BENCH_ARGS ?= --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true

bench: deps build/bench/build.ninja
	cmake --build build/bench -j $(JOBS)
	@rm -f $(BENCH_RATIOS); failed=; \
	for b in build/bench/bench/*_bench; do [ -x "$$b" ] || continue; \
		BROLKHAVEN_BENCH_RATIOS=$(CURDIR)/$(BENCH_RATIOS) "$$b" $(BENCH_ARGS) || failed="$$failed $${b##*/}"; done; \
	tools/bench-table $(BENCH_RATIOS) || failed="$$failed (no table)"; \
	if [ -n "$$failed" ]; then echo "bench: failed:$$failed"; exit 1; fi

clean:
	rm -rf build
