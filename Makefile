# Every target installs what it needs first (scripts/deps), then configures and builds.
JOBS ?= $(shell nproc)
RUN_ARGS ?=
# Seconds of fresh search per fuzz target: long in `make fuzz`, a short sweep in `make fuzz-check`.
FUZZ_SECONDS ?= 20
FUZZ_CHECK_SECONDS ?= 3

.PHONY: deps run test test-asan test-tsan bench fuzz fuzz-check format clean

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
	# Software GL draws on one thread here: the leak check stops every thread at exit, and its
	# tracer has crashed on the rasterizer's pool under load.
	LP_NUM_THREADS=0 ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir build/asan --output-on-failure -j $(JOBS) --timeout 900

# ThreadSanitizer over the cross-promotion tests, where the main thread, the network threads and
# the plug-in workers meet. Not part of CI: building the layers under it costs far more than the run.
test-tsan: deps build/tsan/build.ninja
	cmake --build build/tsan --target crosspromo_tests -j $(JOBS)
	cd build/tsan && ROVANTO_TEST_BINARY_DIR=$(CURDIR)/build/tsan \
	  TSAN_OPTIONS="suppressions=$(CURDIR)/tests/support/tsan.supp second_deadlock_stack=1" \
	  tests/crosspromo_tests

bench: deps build/release/build.ninja
	cmake --build build/release -j $(JOBS)
	@for b in build/release/bench/*_bench; do echo "== $$b"; $$b || exit 1; done

# Every target starts from its committed seeds (fuzz/corpus/<target>/, read only); what the search
# finds on top goes to build/fuzz/corpus/<target>/. A target without seeds fails the run.
fuzz: deps build/fuzz/build.ninja
	cmake --build build/fuzz -j $(JOBS)
	@scripts/fuzz-run $(FUZZ_SECONDS)

# CI: every seed replayed, then a short search per target, so that no fuzz target rots.
fuzz-check: deps build/fuzz/build.ninja
	cmake --build build/fuzz -j $(JOBS)
	@scripts/fuzz-run $(FUZZ_CHECK_SECONDS)

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf build
