# ポルカリ: the commands that do everything. Each target installs what is missing first.
#   make run     build the program alone and start it in pictures/, where its six pictures lie
#   make test    build and run every test: unit, widget (offscreen) and end-to-end (Xvfb + openbox,
#                and the window under mutter, kwin_x11, xfwm4, icewm, weston and mutter on Wayland)
#   make bench   print start-up, memory, CPU and tick-lag figures as ratios against references,
#                then what the program and its X server cost together (make bench-desktop alone)
#   make install build the program, then install it into $(DESTDIR)$(PREFIX) (default /usr/local);
#                make uninstall removes what it installed
#   make deb     build the Debian packages with dpkg-buildpackage: $(BUILD)/deb/porukari_<version>_<arch>.deb
#                and its -dbgsym package, with the .changes file lintian checks
#   make fuzz    run each libFuzzer target for FUZZ_SECONDS (default 300); fails on any finding;
#                make fuzz-corpus then minimises what they learned into fuzz/corpus
#   make soak    run the program for SOAK_MINUTES (default 30), a mood every few seconds, and
#                check it held; SOAK_SPEED=600 makes its clock run 600 times faster
#   make test SANITIZE=1   the unit and widget tests under AddressSanitizer and UBSan
#   make test-fresh        follow the README on a fresh minimal Debian 12 made with debootstrap (as root)

BUILD ?= build
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc)

.PHONY: all setup setup-run setup-deb configure build program run test test-fresh bench bench-desktop clean

all: build

# scripts/setup installs everything the tests, the benchmarks and the package need; make run
# asks it only for what building and running the program need, and builds the program alone.
setup:
	@scripts/setup

setup-run:
	@scripts/setup run

setup-deb:
	@scripts/setup deb

CONFIGURE = cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) >/dev/null

configure: setup
	@$(CONFIGURE)

build: configure
	@ninja -C $(BUILD)

# The program alone, with only what building and running it need.
program: setup-run
	@$(CONFIGURE)
	@ninja -C $(BUILD) porukari

# Without a display the program says so in one line and ends with 1; make run then says how to
# give it a virtual one.
run: program
	@cd pictures && ../$(BUILD)/porukari || { status=$$?; \
	    [ $$status -ne 1 ] || [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ] || [ -n "$$QT_QPA_PLATFORM" ] || \
	    echo "make run: for a virtual display run $$([ "$$(id -u)" -eq 0 ] || echo 'sudo ')apt-get install xvfb xauth, then xvfb-run -a make run" >&2; \
	    exit $$status; }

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
	{ (cd $(BUILD) && ctest --output-on-failure -j $(E2E_JOBS)); echo $$? >$(BUILD)/ctest.status; } 2>&1 | \
	    tee $(BUILD)/ctest.log; \
	fuzz_ok=1; wait $$fuzz || fuzz_ok=0; cat $(BUILD)/fuzz-smoke.log; echo; \
	tests/summary $(BUILD)/ctest.log "$$(cat $(BUILD)/ctest.status)" $$fuzz_ok
endif

# The README's commands on a fresh minimal Debian 12 (scripts/fresh-system): as root, with
# debootstrap; the packages it downloads stay in /var/cache/porukari-fresh for the next run.
test-fresh:
	@scripts/fresh-system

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

.PHONY: install uninstall deb

# sudo make install builds as the user who called sudo, so that the build stays theirs, and
# installs as root. cmake --install lists what it installed in install_manifest.txt (without the
# DESTDIR, and with no newline after the last file), which any later cmake --install of the build
# replaces (the tests' installs into scratch directories too): make install keeps its own list,
# DESTDIR included, and uninstall removes the files on it and the pictures' directory once empty.
INSTALLED = $(BUILD)/installed-files.txt

install:
	@if [ "$$(id -u)" -eq 0 ] && [ -n "$${SUDO_USER:-}" ] && [ "$$SUDO_USER" != root ]; then \
	    sudo -u "$$SUDO_USER" $(MAKE) --no-print-directory program; \
	else $(MAKE) --no-print-directory program; fi
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"
	@{ sed 's|^|$(DESTDIR)|' $(BUILD)/install_manifest.txt; echo; } >$(INSTALLED)

uninstall:
	@[ -f $(INSTALLED) ] || { echo "make uninstall: make install installed nothing from $(BUILD)" >&2; exit 1; }
	@while IFS= read -r f; do [ -z "$$f" ] || rm -fv "$$f" || exit 1; done <$(INSTALLED)
	@rmdir -v "$$(sed -n 's|/1\.bmp$$||p' $(INSTALLED))" 2>/dev/null || true
	@rm -f $(INSTALLED)

# dpkg-buildpackage builds the packages in a copy of the tree under $(BUILD)/deb; it needs the
# compiler, Qt and the packaging tools, not the test desktops.
deb: setup-deb
	JOBS=$(JOBS) packaging/make-deb $(BUILD)/deb

# A thousand starts under load, each waiting for the window and closing it (tests/soak/starts.py).
STARTS ?= 1000

.PHONY: starts
starts: build
	STARTS=$(STARTS) tests/e2e/run-under-x /usr/bin/python3 tests/soak/starts.py $(BUILD)/porukari
