# Two entry points: `make run` builds and starts the program, `make test` builds and runs every test.
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 30
RELEASE_DIR := build/release
TEST_DIR := build/asan
TSAN_DIR := build/tsan

.PHONY: deps run build test format-check format unit-tests tsan-tests fuzz bench cli clean

deps:
	@bash tools/install-deps.sh

build: deps
	cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build $(RELEASE_DIR) -j $(JOBS) --target tarnwick tarnwick-cli

run: build
	./$(RELEASE_DIR)/app/tarnwick

cli: build

# Every test: the format check, the suites in a build with AddressSanitizer and
# UndefinedBehaviorSanitizer (which also compiles the benchmarks, so they keep building), the
# preview's worker thread under ThreadSanitizer, then a short run of each fuzz target.
test: format-check unit-tests tsan-tests
	bash tools/fuzz.sh $(FUZZ_SECONDS)

format-check: deps
	bash tools/check-format.sh

format: deps
	git ls-files -z -- '*.cpp' '*.h' | xargs -0 clang-format -i

unit-tests: deps
	cmake -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTARNWICK_SANITIZE=ON -DTARNWICK_BUILD_BENCH=ON
	cmake --build $(TEST_DIR) -j $(JOBS)
	cd $(TEST_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# Only the tests that drive the preview's worker thread are built with ThreadSanitizer.
tsan-tests: deps
	cmake -S . -B $(TSAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTARNWICK_TSAN=ON
	cmake --build $(TSAN_DIR) -j $(JOBS) --target PreviewTest
	cd $(TSAN_DIR) && ctest --output-on-failure -R '^PreviewTest$$'

# Longer fuzzing: make fuzz FUZZ_SECONDS=600
fuzz: deps
	bash tools/fuzz.sh $(FUZZ_SECONDS)

# Every benchmark in a release build, then the table of ratios and the 1,000,000-object open.
bench: deps
	bash tools/bench.sh

clean:
	rm -rf build
