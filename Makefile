# Front for the two set-up commands: make run, make test (and make bench, make fuzz).
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
# make fuzz: every fuzz target for FUZZ_SECONDS, FUZZ_PARALLEL at a time (see fuzz/run).
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_PARALLEL ?= 4

.PHONY: all deps configure build run test bench fuzz deb install clean

all: build

deps:
	scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@if [ -x $(BUILD)/drawing/doodlebox ]; then \
		$(BUILD)/drawing/doodlebox $(ARGS); \
	else \
		echo "Built: the host runtime (libql, libpak) and the modules in $(BUILD)/modules:"; \
		ls $(BUILD)/modules; \
	fi

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# The peers first, so that the configure step finds the libraries the benchmarks link.
bench:
	scripts/install-deps --bench
	$(MAKE) build
	scripts/run-benchmarks $(BUILD)

fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DDOODLE_FUZZ=ON
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	fuzz/run $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_PARALLEL)

# doodlebox_VERSION_ARCH.deb in the build folder.
deb: build
	cd $(BUILD) && cpack -G DEB

# Installs into PREFIX (default /usr/local).
PREFIX ?= /usr/local
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

clean:
	rm -rf $(BUILD)
