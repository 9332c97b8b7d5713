# Every target installs what it needs first (scripts/deps), then configures and builds.
JOBS ?= $(shell nproc)
RUN_ARGS ?=

.PHONY: deps run test test-asan bench fuzz format clean

deps:
	@scripts/deps

build/%/build.ninja: | deps
	cmake --preset $*

run: deps build/release/build.ninja
	cmake --build build/release --target rovanto -j $(JOBS)
	build/release/app/rovanto $(RUN_ARGS)

test: deps build/debug/build.ninja
	cmake --build build/debug -j $(JOBS)
	ctest --test-dir build/debug --output-on-failure -j $(JOBS) --timeout 600

test-asan: deps build/asan/build.ninja
	cmake --build build/asan -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir build/asan --output-on-failure -j $(JOBS) --timeout 900

bench: deps build/release/build.ninja
	cmake --build build/release -j $(JOBS)
	@for b in build/release/bench/*_bench; do echo "== $$b"; $$b || exit 1; done

fuzz: deps build/fuzz/build.ninja
	cmake --build build/fuzz -j $(JOBS)
	@for f in build/fuzz/fuzz/*_fuzz; do echo "== $$f"; $$f -max_total_time=$${FUZZ_SECONDS:-20} || exit 1; done

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf build
