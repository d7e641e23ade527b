# Two entry points: `make run` builds and starts the program, `make test` builds and runs every test.
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 30
RELEASE_DIR := build/release
TEST_DIR := build/asan

.PHONY: deps run build test unit-tests fuzz bench cli clean

deps:
	@bash tools/install-deps.sh

build: deps
	cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build $(RELEASE_DIR) -j $(JOBS) --target tarnwick tarnwick-cli

run: build
	./$(RELEASE_DIR)/app/tarnwick

cli: build

# Every test: the suites in a build with AddressSanitizer and UndefinedBehaviorSanitizer, then a
# short run of each fuzz target.
test: unit-tests
	bash tools/fuzz.sh $(FUZZ_SECONDS)

unit-tests: deps
	cmake -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTARNWICK_SANITIZE=ON
	cmake --build $(TEST_DIR) -j $(JOBS)
	cd $(TEST_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# Longer fuzzing: make fuzz FUZZ_SECONDS=600
fuzz: deps
	bash tools/fuzz.sh $(FUZZ_SECONDS)

# Every benchmark in a release build, then the table of ratios and the 1,000,000-object open.
bench: deps
	bash tools/bench.sh

clean:
	rm -rf build
