# The two commands of the README, and the benchmarks.
#   make play   build a release tree and start the game on the bundled sample data
#   make test   build a sanitized debug tree and run every test
#   make bench  build a release tree with the benchmarks and run them
#   make fuzz   build the fuzz targets with clang and run each for FUZZ_SECONDS (part of make test)

JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

FUZZ_SECONDS ?= 60

.PHONY: play test bench fuzz deps clean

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

# Without a display the game runs headless for a fixed number of frames.
PLAY_ARGS ?= $(if $(DISPLAY)$(WAYLAND_DISPLAY),,-headless -frames 600)

play: deps build/release/build.ninja
	cmake --build build/release -j $(JOBS)
	build/release/brolkhaven $(PLAY_ARGS) $(ARGS)

test: deps build/debug/build.ninja
	cmake --build build/debug -j $(JOBS)
	cd build/debug && ctest --output-on-failure -j $(JOBS)
	$(MAKE) --no-print-directory fuzz JOBS=$(JOBS)

# The loader's fuzz target, for FUZZ_SECONDS on seeds written with resbuild.
fuzz: deps build/fuzz/build.ninja
	cmake --build build/fuzz -j $(JOBS) --target ResourceFile_fuzz ResourceFile_seeds
	tools/fuzz/run build/fuzz $(FUZZ_SECONDS)

bench: deps build/bench/build.ninja
	cmake --build build/bench -j $(JOBS)
	@for b in build/bench/bench/*_bench; do [ -x "$$b" ] || continue; "$$b" || exit 1; done

clean:
	rm -rf build
