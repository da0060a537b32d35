# ポルカリ: the commands that do everything. Each target installs what is missing first.
#   make run     build the program alone and start it in pictures/, where its six pictures lie
#   make test    build and run every test: unit, widget (offscreen) and end-to-end (Xvfb + openbox,
#                and the window under mutter, kwin_x11, xfwm4, icewm, weston and mutter on Wayland)
#   make bench   print start-up, memory, CPU and tick-lag figures as ratios against references,
#                then what the program and its X server cost together (make bench-desktop alone)
#   make install build the program, then install it into $(DESTDIR)$(PREFIX) (default /usr/local)
#   make deb     build the Debian packages with dpkg-buildpackage: $(BUILD)/deb/porukari_<version>_<arch>.deb
#                and its -dbgsym package, with the .changes file lintian checks
#   make fuzz    run each libFuzzer target for FUZZ_SECONDS (default 300); fails on any finding;
#                make fuzz-corpus then minimises what they learned into fuzz/corpus
#   make soak    run the program for SOAK_MINUTES (default 30), a mood every few seconds, and
#                check it held; SOAK_SPEED=600 makes its clock run 600 times faster
#   make test SANITIZE=1   the unit and widget tests under AddressSanitizer and UBSan

BUILD ?= build
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc)

.PHONY: all setup setup-run configure build program run test bench bench-desktop clean

all: build

# scripts/setup installs everything the tests, the benchmarks and the package need; make run
# asks it only for what building and running the program need, and builds the program alone.
setup:
	@scripts/setup

setup-run:
	@scripts/setup run

CONFIGURE = cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) >/dev/null

configure: setup
	@$(CONFIGURE)

build: configure
	@ninja -C $(BUILD)

# The program alone, with only what building and running it need.
program: setup-run
	@$(CONFIGURE)
	@ninja -C $(BUILD) porukari

run: program
	cd pictures && ../$(BUILD)/porukari

# The unit, widget and end-to-end tests run in one ctest, side by side: an end-to-end test spends
# most of its time waiting for the program, so several run on each processor (four, eight at
# most). The ones that time the clock's ticks run one at a time and the others under nice (see
# tests/CMakeLists.txt), so that the load does not make the ticks late.
E2E_JOBS ?= $(shell n=$$(( $(JOBS) * 4 )); [ $$n -gt 8 ] && n=8; echo $$n)

# Every fuzz target runs this long within make test, as a smoke test.
FUZZ_SMOKE_SECONDS ?= 10

ifeq ($(SANITIZE),1)
BUILD := $(BUILD)-sanitize
CMAKE_FLAGS += -DPORUKARI_SANITIZE=ON
test: build
	cd $(BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	    ctest --output-on-failure -j $(JOBS) -LE e2e
else
# The fuzzers' build, under nice, fills the processors while the tests wait for the program. Each
# fuzzer then runs its smoke time at full speed beside the rest of the tests (under nice), but not
# beside the tests that time ticks: it takes their lock (tests/CMakeLists.txt). Its seeds come
# from the tests that keep their inputs, run first, alone (as fuzz-run does).
test: build
	@PORUKARI_FUZZ_SEEDS=$(abspath $(FUZZ_BUILD))/seeds ctest --test-dir $(BUILD) -Q -L fuzz-seeds
	@{ nice -n 19 $(MAKE) --no-print-directory fuzz-build && \
	   flock $(BUILD)/tick-timing.lock fuzz/run $(FUZZ_BUILD) $(FUZZ_SMOKE_SECONDS) $(FUZZ_TARGETS); \
	 } >$(BUILD)/fuzz-smoke.log 2>&1 & fuzz=$$!; \
	status=0; (cd $(BUILD) && ctest --output-on-failure -j $(E2E_JOBS)) || status=$$?; \
	wait $$fuzz || { status=1; echo "make test: the fuzz smoke failed:" >&2; }; \
	cat $(BUILD)/fuzz-smoke.log; exit $$status
endif

# Both parts run, one after the other, even when the first misses a target.
bench: build
	@status=0; bench/run $(BUILD)/porukari || status=1; echo; \
	bench/desktop $(BUILD)/porukari || status=1; exit $$status

bench-desktop: build
	bench/desktop $(BUILD)/porukari

# Fuzzing: its own clang build of the platform layer, instrumented throughout.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 300
FUZZ_TARGETS = fuzz_picture fuzz_profile fuzz_format

.PHONY: fuzz fuzz-build fuzz-run fuzz-corpus soak

fuzz-build: setup
	@cmake -S fuzz -B $(FUZZ_BUILD) -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
	@ninja -C $(FUZZ_BUILD)

fuzz: build fuzz-build
	@$(MAKE) --no-print-directory fuzz-run

# The tests labelled fuzz-seeds leave their inputs as the fuzzers' seeds.
fuzz-run:
	@PORUKARI_FUZZ_SEEDS=$(abspath $(FUZZ_BUILD))/seeds ctest --test-dir $(BUILD) -Q -L fuzz-seeds
	fuzz/run $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_TARGETS)

# After a long run, minimise what the fuzzers learned into the corpus kept in fuzz/corpus.
fuzz-corpus: fuzz-build
	@for target in $(FUZZ_TARGETS); do fuzz/merge $(FUZZ_BUILD) $$target || exit 1; done

# The soak: SOAK_SPEED=K runs the program's wall clock K times faster (SOAK_MINUTES=72
# SOAK_SPEED=600 is a month), SOAK_READER=0 leaves out the accessibility reader, SOAK_PROGRAM
# runs another binary (a copy that a rebuild does not replace). See tests/soak/soak.py.
SOAK_MINUTES ?= 30
SOAK_SPEED ?= 1
SOAK_READER ?= 1
SOAK_PROGRAM ?= $(BUILD)/porukari

soak: build
	SOAK_MINUTES=$(SOAK_MINUTES) SOAK_SPEED=$(SOAK_SPEED) SOAK_READER=$(SOAK_READER) \
	    SOAK_REALWAITS=$(abspath $(BUILD))/tests/librealwaits.so \
	    tests/e2e/run-under-x /usr/bin/python3 tests/soak/soak.py $(SOAK_PROGRAM)

clean:
	rm -rf $(BUILD) $(BUILD)-sanitize $(FUZZ_BUILD)

# Installation: the program, its pictures, the desktop entry, icons, metadata and manual page.
PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: install deb

install: program
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# dpkg-buildpackage builds the packages in a copy of the tree under $(BUILD)/deb.
deb: setup
	JOBS=$(JOBS) packaging/make-deb $(BUILD)/deb

# A thousand starts under load, each waiting for the window and closing it (tests/soak/starts.py).
STARTS ?= 1000

.PHONY: starts
starts: build
	STARTS=$(STARTS) tests/e2e/run-under-x /usr/bin/python3 tests/soak/starts.py $(BUILD)/porukari
