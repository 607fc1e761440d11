# mo6box: the two set-up commands are `make run` and `make test`.
BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 30
JOBS       ?= $(shell nproc)
PACKAGES   := cmake g++ make liballegro4-dev libpng-dev libgtest-dev xvfb xauth xdotool libxtst-dev imagemagick clang libclang-rt-14-dev \
              emscripten chromium chromium-driver
SUDO       := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: all deps build build-asan build-fuzz run test bench fuzz soak clean install uninstall web web-run web-test browser-shot

all: build

deps:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  $(SUDO) apt-get update -q && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -q $$missing; \
	fi

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release

$(ASAN_BUILD)/CMakeCache.txt:
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DMO6_SANITIZE=ON

$(FUZZ_BUILD)/CMakeCache.txt:
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMO6_FUZZ=ON

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

build-asan: deps $(ASAN_BUILD)/CMakeCache.txt
	cmake --build $(ASAN_BUILD) -j $(JOBS)

# The sanitizer build runs the unit and headless suites; the window tests,
# which time real X servers, run in the normal build.

# Starts the emulator on the free firmware, from the directory that holds its images.
run: build
	cd $(BUILD)/roms && ../mo6box $(ARGS)

build-fuzz: deps $(FUZZ_BUILD)/CMakeCache.txt
	cmake --build $(FUZZ_BUILD) -j $(JOBS)

test: build build-asan build-fuzz web
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	$(MAKE) web-test
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS) -LE "slow|window"
	sh fuzz/run.sh $(FUZZ_BUILD)/fuzz $(FUZZ_SECONDS)

# Each libFuzzer target for FUZZ_SECONDS (default 30) over its seed corpus.
fuzz: build-fuzz
	sh fuzz/run.sh $(FUZZ_BUILD)/fuzz $(FUZZ_SECONDS)

# An hour of machine time under the sanitizers with random keys, menus, tapes
# and cartridges; prints the peak memory at frame 1000 and at the end. The
# same run in the plain build follows: its memory figures are the program's
# own, without the sanitizers' bookkeeping.
SOAK_FRAMES ?= 180000
SOAK_SEED   ?= $(shell date +%s)
soak: build build-asan
	sh tests/soak/soak.sh $(ASAN_BUILD) $(SOAK_FRAMES) $(SOAK_SEED)
	sh tests/soak/soak.sh $(BUILD) $(SOAK_FRAMES) $(SOAK_SEED)

# make install PREFIX=DIR (default /usr/local; DESTDIR for staging): the
# program, the free firmware and demo media, the manual page and a desktop
# entry. make uninstall PREFIX=DIR removes those files again, and the
# directories of ours they leave empty; nothing else is touched.
PREFIX ?= /usr/local
INSTALLED_FILES := bin/mo6box share/man/man1/mo6box.1 share/applications/mo6box.desktop \
  share/icons/hicolor/scalable/apps/mo6box.svg share/icons/hicolor/64x64/apps/mo6box.png \
  share/mime/packages/mo6box.xml \
  $(addprefix share/mo6box/roms/,b128.bin extramon.bin b01.bin prefs.bin mon_0.bin mon_1.bin) \
  $(addprefix share/mo6box/media/,demo.k7 demo.m5)

install: build
	cmake --install $(BUILD) --prefix "$(PREFIX)"

uninstall:
	@case "$(PREFIX)" in /*) ;; *) echo "PREFIX must be an absolute directory"; exit 2;; esac
	cd "$(DESTDIR)$(PREFIX)" && rm -f $(INSTALLED_FILES)
	-cd "$(DESTDIR)$(PREFIX)" && rmdir share/mo6box/roms share/mo6box/media share/mo6box 2>/dev/null
	$(update-mime)

# The prefix's caches of types and entries rebuilt without ours, as the
# install rebuilt them with them (cmake --install); a staged install leaves
# that to its package.
define update-mime
	-@if [ -z "$(DESTDIR)" ] && command -v update-mime-database >/dev/null && [ -d "$(PREFIX)/share/mime/packages" ]; then \
	  update-mime-database "$(PREFIX)/share/mime"; fi
	-@if [ -z "$(DESTDIR)" ] && command -v update-desktop-database >/dev/null && [ -d "$(PREFIX)/share/applications" ]; then \
	  update-desktop-database "$(PREFIX)/share/applications"; fi
endef

bench: build web
	cmake --build $(BUILD) --target bench

# The browser's page in $(WEB): the emulator as WebAssembly (Debian's
# emscripten, nothing fetched: no ports), the page's own files, the free
# firmware and the demo media of the desktop build. The toolchain's JavaScript
# optimizer needs the acorn parser of Debian's node-acorn, which a node that
# is not Debian's own does not look for in /usr/share/nodejs.
WEB       ?= $(BUILD)/web
WEB_BUILD ?= $(BUILD)/web-obj
WEB_PORT  ?= 8066
export NODE_PATH := /usr/share/nodejs$(if $(NODE_PATH),:$(NODE_PATH))

$(WEB_BUILD)/CMakeCache.txt:
	emcmake cmake -S . -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=Release

web: build $(WEB_BUILD)/CMakeCache.txt
	cmake --build $(WEB_BUILD) -j $(JOBS)
	mkdir -p $(WEB)/roms $(WEB)/media
	cp src/front/web/page/index.html src/front/web/page/page.js src/front/web/page/page.css src/front/web/page/sw.js \
	  $(WEB_BUILD)/mo6box.js $(WEB_BUILD)/mo6box.wasm $(WEB)/
	cp $(BUILD)/roms/*.bin $(WEB)/roms/
	cp $(BUILD)/media/demo.k7 $(BUILD)/media/demo.m5 $(WEB)/media/

# Serves the page on 127.0.0.1 only.
web-run: web
	@echo "mo6box: open http://127.0.0.1:$(WEB_PORT)/"
	python3 -m http.server $(WEB_PORT) --bind 127.0.0.1 --directory $(WEB)

# The page in Debian's headless chromium against the desktop program.
web-test: web
	node tests/web/run.mjs --web $(WEB) --mo6box $(BUILD)/mo6box --roms $(BUILD)/roms --media $(BUILD)/media
	@node tools/browser_shot.mjs --web $(WEB) --out $(BUILD)/browser.png >/dev/null && \
	  { cmp -s $(BUILD)/browser.png docs/browser.png || echo "mo6box: docs/browser.png no longer shows the page: make browser-shot"; }

# README's picture of the page, remade from the page as built.
browser-shot: web
	node tools/browser_shot.mjs --web $(WEB) --out docs/browser.png

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
