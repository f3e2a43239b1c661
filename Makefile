# The two commands of the README, and the benchmarks.
#   make play   build a release tree and start the game on the bundled sample data
#   make test   build a sanitized debug tree and run every test
#   make bench  build a release tree with the benchmarks and run them

JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: play test bench deps clean

deps:
	@tools/install-deps

build/release/build.ninja: | deps
	cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DBROLKHAVEN_TESTS=OFF $(CMAKE_FLAGS)

build/debug/build.ninja: | deps
	cmake -S . -B build/debug -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBROLKHAVEN_SANITIZE=ON $(CMAKE_FLAGS)

build/bench/build.ninja: | deps
	cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DBROLKHAVEN_TESTS=OFF \
		-DBROLKHAVEN_BENCH=ON $(CMAKE_FLAGS)

play: deps build/release/build.ninja
	cmake --build build/release -j $(JOBS)
	build/release/brolkhaven $(ARGS)

test: deps build/debug/build.ninja
	cmake --build build/debug -j $(JOBS)
	cd build/debug && ctest --output-on-failure -j $(JOBS)

bench: deps build/bench/build.ninja
	cmake --build build/bench -j $(JOBS)
	@for b in build/bench/bench/*_bench; do [ -x "$$b" ] || continue; "$$b" || exit 1; done

clean:
	rm -rf build
