# Two commands for a fresh Debian 12 machine:
#   make run    install what is missing, build a release build and start the board
#   make test   install what is missing, build with the sanitizers and run every test
# Installing (a release build):
#   make install [PREFIX=/usr/local] [DESTDIR=staging folder]
#               the program, its assets, a desktop entry and its icon
#   WERROR=ON   with `release` or `install`: any warning fails the build (CI)
# And for developers:
#   make bench  build the benchmarks (bench/) and run them
#   make fuzz   build the libFuzzer targets with clang (fuzz/); run one with
#               build/fuzz/fuzz/fuzz_NAME fuzz/corpus/NAME

# What building and running the board needs; `make run` installs only these.
RUN_PACKAGES := cmake ninja-build g++ ccache pkg-config \
  qt6-base-dev qt6-multimedia-dev libgl-dev qt6-translations-l10n \
  libjpeg62-turbo-dev libpng-dev zlib1g-dev libgif-dev \
  libfreetype-dev libfontconfig-dev libharfbuzz-dev fonts-ipafont-gothic fonts-ipafont-mincho \
  libfluidsynth-dev timgm6mb-soundfont \
  qt6-svg-dev libemf2svg-dev libwmf-dev \
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev \
  xdg-utils libxcb1-dev libxcb-xfixes0-dev libxcb-xtest0-dev libxcb-shm0-dev libxcb-xinput-dev libcurl4-openssl-dev \
  gstreamer1.0-plugins-good
# The tests' X server and window manager, network namespaces and yardsticks, the
# benchmarks' peers, the fuzzing toolchain and a compositing manager to try the
# see-through board under the X server; `make test`, `make bench` and `make fuzz` add these.
DEV_PACKAGES := libgtest-dev libgmock-dev xvfb openbox xdotool xclip \
  libbenchmark-dev libpixman-1-dev liblua5.4-dev libcairo2-dev \
  clang libclang-rt-14-dev libuemf-dev iproute2 xcompmgr libxcb-damage0-dev

JOBS ?= $(shell nproc)
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
export CCACHE_DIR ?= $(HOME)/.cache/tarmola-ccache
# Clones in other folders (CI) share the cache: paths are taken relative to
# the clone, and the folder a debug build ran in is left out of the key.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1
# The tests are compiled with a precompiled header, which the cache serves
# only when told that its macros and time stamps may be taken as they are.
export CCACHE_SLOPPINESS := pch_defines,time_macros
WERROR ?= OFF

.PHONY: run test bench fuzz deps dev-deps release install

# Installs those of the packages listed in its argument that are missing.
define install_missing
	@missing=$$(for p in $(1); do \
	  dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing: $$missing"; \
	  $(SUDO) apt-get update -qq && \
	  DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq $$missing; \
	fi
endef

deps:
	$(call install_missing,$(RUN_PACKAGES))

dev-deps: deps
	$(call install_missing,$(DEV_PACKAGES))

release: deps
	cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARMOLA_TESTS=OFF -DTARMOLA_WERROR=$(WERROR)
	cmake --build build/release -j $(JOBS) --target tarmola

run: release
	./build/release/src/tarmola

PREFIX ?= /usr/local
install: release
	DESTDIR="$(DESTDIR)" cmake --install build/release --prefix "$(PREFIX)"

test: dev-deps
	cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1" \
	  -DTARMOLA_SANITIZE=ON -DTARMOLA_WERROR=ON
	cmake --build build/test -j $(JOBS)
	cd build/test && ctest --output-on-failure -j $(JOBS) --timeout 300

bench: dev-deps
	cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARMOLA_TESTS=OFF -DTARMOLA_BENCH=ON
	cmake --build build/bench -j $(JOBS)
	for b in build/bench/bench/bench_*; do echo "== $$b"; $$b; done 2>&1 | tee build/bench/bench.log
	bench/goals_table.sh build/bench/bench.log

fuzz: dev-deps
	CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DTARMOLA_FUZZ=ON -DTARMOLA_SANITIZE=ON -DTARMOLA_TESTS=OFF
	cmake --build build/fuzz -j $(JOBS)
