# ポルカリ: the commands that do everything. Each target installs what is missing first.
#   make run     build and start the program in pictures/, where its six pictures lie
#   make test    build and run every test: unit, widget (offscreen) and end-to-end (Xvfb + openbox)
#   make bench   print start-up, memory, CPU and tick-lag figures as ratios against references
#   make install build, then install into $(DESTDIR)$(PREFIX) (default /usr/local)
#   make deb     build a Debian package: $(BUILD)/porukari_<version>_<arch>.deb

BUILD ?= build
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc)

.PHONY: all setup configure build run test bench clean

all: build

setup:
	@scripts/setup

configure: setup
	@cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) >/dev/null

build: configure
	@ninja -C $(BUILD)

run: build
	cd pictures && ../$(BUILD)/porukari

# Unit and widget tests run in parallel; the end-to-end tests, which time the clock's ticks,
# run a few at a time so that a loaded machine does not make them late.
E2E_JOBS ?= 3

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -LE e2e
	cd $(BUILD) && ctest --output-on-failure -j $(E2E_JOBS) -L e2e

bench: build
	bench/run $(BUILD)/porukari

clean:
	rm -rf $(BUILD)

# Installation: the program, its pictures, the desktop entry, icons, metadata and manual page.
PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: install deb

install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# The package is built apart in $(BUILD)/deb-build, for /usr and with Debian's hardening flags.
deb: setup
	JOBS=$(JOBS) packaging/make-deb $(BUILD)
