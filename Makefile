# Front door: `make run` and `make test` do their own set-up.
BUILD      ?= build
SANBUILD   ?= build-san
FUZZBUILD  ?= build-fuzz
TSANBUILD  ?= build-tsan
JOBS       ?= $(shell nproc)
PREFIX     ?= /usr/local
WERROR     := $(if $(CI),ON,OFF)

.PHONY: all build run test test-fast setup bench fuzz tsan install uninstall package clean

all: build

setup:
	@scripts/setup.sh

$(BUILD)/CMakeCache.txt: | setup
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVO_WERROR=$(WERROR)

build: setup $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@$(BUILD)/tavo $(ARGS)

$(SANBUILD)/CMakeCache.txt: | setup
	cmake -S . -B $(SANBUILD) -DCMAKE_BUILD_TYPE=Debug -DTAVO_SANITIZE=ON -DTAVO_WERROR=$(WERROR)

# Every test, in the normal build and again under AddressSanitizer and UBSan.
test: build $(SANBUILD)/CMakeCache.txt
	cmake --build $(SANBUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cd $(SANBUILD) && ctest --output-on-failure -j $(JOBS) -LE e2e

# The normal build's tests only, for a quick look while working.
test-fast: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: setup
	@scripts/setup.sh libbenchmark-dev
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVO_BENCH=ON
	cmake --build $(BUILD) -j $(JOBS)
	@if [ -x bench/run.sh ]; then bench/run.sh $(BUILD); else echo "no benchmarks yet"; fi

# libFuzzer targets under clang, each run for FUZZ_TIME seconds (default 60)
# or FUZZ_RUNS executions, in FUZZ_JOBS processes; FUZZ_TARGETS picks some.
# Not part of `make test`.
fuzz: setup
	@scripts/setup.sh clang libclang-rt-dev
	cmake -S . -B $(FUZZBUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DTAVO_FUZZ=ON
	cmake --build $(FUZZBUILD) -j $(JOBS) --target fuzzers
	fuzz/run.sh $(FUZZBUILD) $(FUZZ_TARGETS)

# The fleet's tests and one fleet run built with ThreadSanitizer; a report
# fails it (scripts/tsan.sh). Not part of `make test`.
tsan: setup
	cmake -S . -B $(TSANBUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVO_TSAN=ON -DTAVO_WERROR=$(WERROR)
	cmake --build $(TSANBUILD) -j $(JOBS) --target test_cli test_e2e rq540 radio-sim
	scripts/tsan.sh $(TSANBUILD)

# Stripped programs under PREFIX; DESTDIR, when given, is put before every
# path (for staging: make install DESTDIR=/tmp/stage). uninstall takes the
# same PREFIX and DESTDIR.
install: build
	DESTDIR='$(DESTDIR)' cmake --install $(BUILD) --prefix $(PREFIX) --strip

uninstall:
	DESTDIR='$(DESTDIR)' cmake -DBUILD=$(abspath $(BUILD)) -DPREFIX=$(PREFIX) -P cmake/uninstall.cmake

# build/tavo_<version>-1_<arch>.deb
package: build
	cd $(BUILD) && cpack --config CPackConfig.cmake

clean:
	rm -rf $(BUILD) $(SANBUILD) $(FUZZBUILD) $(TSANBUILD)
