# Front for the two set-up commands: make run, make test (and make bench).
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps configure build run test bench clean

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

clean:
	rm -rf $(BUILD)
