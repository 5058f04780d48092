# The two commands of the README, and the rest of the workflow.
#   make demo    install the missing packages the demonstration needs, build it, run it
#   make test    install all missing packages, build, run every test (normal and sanitizer builds)
#   make build   build only          make bench   benchmarks
#   make fuzz    run every fuzz target for a few minutes
#   make package the Debian packages build/vecfont_VERSION_ARCH.deb and libvecfont-dev_…deb
#   make web     build the browser pages into build/web (WebAssembly, emscripten)
#   make web-serve  serve build/web on 127.0.0.1 (PORT=8000)
#   make clean   remove the build folders

JOBS   ?= $(shell nproc 2>/dev/null || echo 2)
# Fuzz targets at once: half the jobs, where they do as much work in their seconds as one
# alone does (all at once, each does a sixth less).
FUZZ_JOBS ?= $(shell echo $$(( ($(JOBS) + 1) / 2 )))
BUILD  := build
ASAN   := build-asan
FUZZB  := build-fuzz
CMAKE_GEN := -G Ninja
WEB    := $(BUILD)/web
PORT   ?= 8000

.PHONY: all deps deps-demo build build-demo build-asan build-fuzz build-web test demo bench fuzz \
  fuzz-short package clean web web-serve

all: build

deps:
	@bash scripts/install-deps.sh test

deps-demo:
	@bash scripts/install-deps.sh demo

build: deps
	@cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVECFONT_TESTS=ON \
	  -DVECFONT_BENCH=ON >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

# The demonstration alone: a first configure leaves out the tests and benchmarks (their
# packages are make test's); a build folder configured before keeps its settings.
build-demo: deps-demo
	@if [ -f $(BUILD)/CMakeCache.txt ]; then cmake -S . -B $(BUILD) >/dev/null; \
	else cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DVECFONT_TESTS=OFF -DVECFONT_BENCH=OFF >/dev/null; fi
	@cmake --build $(BUILD) -j $(JOBS) --target vecfont-demo

build-asan: deps
	@cmake -S . -B $(ASAN) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DVECFONT_SANITIZE=ON \
	  -DVECFONT_BENCH=OFF >/dev/null
	@cmake --build $(ASAN) -j $(JOBS)

build-fuzz: deps
	@CXX=clang++ cmake -S . -B $(FUZZB) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DVECFONT_FUZZ=ON -DVECFONT_TESTS=OFF -DVECFONT_BENCH=OFF -DVECFONT_WINDOW=OFF >/dev/null
	@cmake --build $(FUZZB) -j $(JOBS) --target fuzz_all

# The sanitizer run first, the normal run last so that the output ends with its summary. The
# browser pages are built beforehand with every job (the browser test, which skips without
# emscripten, would build them at -j4 otherwise).
test: build build-asan build-fuzz build-web
	@echo "== fuzzing briefly =="
	@bash scripts/fuzz.sh $(FUZZB) --total 84 --jobs $(FUZZ_JOBS)
	@echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer =="
	@cd $(ASAN) && ctest --output-on-failure -j $(JOBS)
	@echo "== tests =="
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

fuzz: build-fuzz
	@bash scripts/fuzz.sh $(FUZZB) --each 240 --jobs $(FUZZ_JOBS)

bench: build
	@bash scripts/bench.sh $(BUILD)
	@bash scripts/web-bench.sh $(BUILD)

web: deps
	@bash scripts/web-build.sh $(WEB) $(JOBS)

build-web: deps
	@if command -v emcc >/dev/null 2>&1; then bash scripts/web-build.sh $(WEB) $(JOBS) >/dev/null; fi

web-serve: web
	@echo "serving $(WEB); Ctrl+C stops"
	@node scripts/web-serve.mjs $(WEB) $(PORT)

package: build
	@cmake --build $(BUILD) --target package

demo: build-demo
	@bash scripts/demo.sh $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN) $(FUZZB)
